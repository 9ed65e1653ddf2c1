#pragma once
#include "race/decision.h"
#include "race/lapsuspicion.h"
#include "race/racesettings.h"

#include <QObject>
#include <QString>
#include <QVector>

namespace zvt {

// A driver on the grid at the race start.
struct RaceEntry {
    int row = 0;          // board row 1..6
    int car = 0;          // controller number 1..8, 0 for none
    QString driver;
    QString carName;
    QString id;           // controller label as shown
    QString flagPath;     // empty for none
};

struct RaceStart {
    int modeEntry = 0;    // race menu entry: 1 training, 3 single, 4 serial
    QString modeWord;     // "TRAINING", "SINGLE RACE", "SERIAL RACE"
    int targetLaps = 0;   // 0: no lap limit
    QString lapsText;     // the laps as typed (the counter shows it before the first lap)
    qint64 raceTimeMs = 0;
    RaceSettings settings;
    QVector<RaceEntry> entries;
};

// A counted lap (the first crossing only starts a car and is not one).
struct LapCount {
    int row = 0;
    int car = 0;
    int lap = 0;          // the car's lap number, 1 for its first lap
    qint64 lapMs = 0;
    qint64 cuTimerMs = 0;
    qint64 raceMs = 0;    // race time when the engine counted it, pauses excluded
    qint64 totalMs = 0;   // the car's laps so far, added up
    int fuel = -1;        // the car's fuel 0..15; -1 before the CU reported any
    int place = 0;        // after this lap
    bool afterPause = false;
    bool afterClockRestart = false; // never a best lap
    bool afterResume = false;       // spans a resumed race's gap: never a best lap, never knocks a car out
    bool personalBest = false;      // the car's best lap of this race so far
    bool out = false;               // the car is out with this lap (finished or eliminated)
    bool estimated = false;         // split by the race director: a guessed time, never a best lap
};

// A car as the race director's decisions leave it, told when a decision
// changes it and after each lap of a car with decisions in force.
struct CorrectedCar {
    int row = 0;
    int laps = 0;         // as ranked: corrected, lap penalties off
    qint64 totalMs = 0;   // as ranked: corrected, time penalties on
    qint64 lastMs = 0;
    qint64 bestMs = 0;
    int bestLap = 0;      // 0: no best lap
    QString mark;         // "DSQ", "+10 s -1 L", ...; empty for none
    bool disqualified = false;
};

// One line of the standings, best place first.
struct StandingLine {
    int place = 0;
    int row = 0;
    QString driver;
    QString carName;
    int laps = 0;
    qint64 totalMs = 0;
    qint64 bestMs = 0;    // with bestLap 0: no best lap (a best lap may take 0 ms)
    int bestLap = 0;
    bool out = false;
    QString mark;         // the race director's penalties ("+10 s", "DSQ"); empty for none
    bool disqualified = false;
};

// The race as it happens, for whoever shows, keeps or tells it: the board,
// the result ceremony, the status line, and the program's further listeners.
// Emitted by the race core in the order things happen; a listener must not
// block (the engine pass and the poll wait for it).
struct ResumePoint;

class RaceEvents : public QObject {
    Q_OBJECT
    Q_MOC_INCLUDE("race/resumepoint.h")
public:
    enum class Hold { CuOut, LinkLost, CuStopped };
    enum class OutReason { Finished, TooSlow, TooFast, NoCrossing };
    // A kept record a lap beat: the driver's best lap ever, or the best lap
    // of all (which is the driver's too).
    enum class Record { Driver, AllTime };

signals:
    void raceStarted(const zvt::RaceStart &start);
    // A car crossed the line for the first time: it runs from here; its
    // next crossing is its first lap.
    void carStarted(int row, int car, qint64 cuTimerMs, qint64 raceMs);
    void lapCounted(const zvt::LapCount &lap);
    void leaderChanged(int row);
    // A new fastest lap of the race.
    void fastestLap(int row, qint64 lapMs, int lap);
    void carOut(int row, zvt::RaceEvents::OutReason why, qint64 raceMs);
    // The user paused the race, or the CU link holds it.
    void paused(qint64 raceMs);
    void resumed(qint64 raceMs);
    void holdBegan(zvt::RaceEvents::Hold why, qint64 raceMs);
    void holdEnded(qint64 raceMs);
    void raceEnded(const QVector<zvt::StandingLine> &standings, qint64 raceMs);
    // The race was left before its end (ABORT, RACE MENU).
    void raceAbandoned(qint64 raceMs);
    // The program closes during the race: it is cut off, not over, and may
    // be resumed at the next start.
    void raceCutOff(qint64 raceMs);
    // A cut-off race goes on where it was (see RaceController::resumeRace):
    // every row, the counter and the clock are as they were at raceMs, as
    // point tells them (its laps, first crossings and cars out).
    void raceResumed(const zvt::RaceStart &start, qint64 raceMs, const zvt::ResumePoint &point);

    // The race director (or a rule) decided: every decision, undos
    // included, in the order made, with its id.
    void decided(const zvt::Decision &decision);
    void carCorrected(const zvt::CorrectedCar &car);
    // A rule found a lap suspicious (flagged for the director, nothing
    // changed), or the flags open changed (one accepted or dismissed).
    void lapFlagged(const zvt::LapSuspicion &flag);
    void flagsChanged();

    // A counted lap beat a record of the races kept before this one (told a
    // moment after its lapCounted, by the archive's record watch, not by the
    // race core); previousMs is the record it beat.
    void recordLap(int row, qint64 lapMs, zvt::RaceEvents::Record kind, qint64 previousMs);

    // For views: a board row, the race clock or the lap counter changed.
    void rowChanged(int row);
    void raceClockChanged();
    void lapCounterChanged();
};
}
