#pragma once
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
    bool personalBest = false;      // the car's best lap of this race so far
    bool out = false;               // the car is out with this lap (finished or eliminated)
};

// One line of the standings, best place first.
struct StandingLine {
    int place = 0;
    int row = 0;
    QString driver;
    QString carName;
    int laps = 0;
    qint64 totalMs = 0;
    qint64 bestMs = 0;    // 0 for no best lap
    int bestLap = 0;
    bool out = false;
};

// The race as it happens, for whoever shows, keeps or tells it: the board,
// the result ceremony, the status line, and the program's further listeners.
// Emitted by the race core in the order things happen; a listener must not
// block (the engine pass and the poll wait for it).
class RaceEvents : public QObject {
    Q_OBJECT
public:
    enum class Hold { CuOut, LinkLost, CuStopped };
    enum class OutReason { Finished, TooSlow, TooFast, NoCrossing };

signals:
    void raceStarted(const zvt::RaceStart &start);
    void lapCounted(const zvt::LapCount &lap);
    void leaderChanged(int row);
    // A new fastest lap of the race.
    void fastestLap(int row, qint64 lapMs, int lap);
    void carOut(int row, zvt::RaceEvents::OutReason why);
    // The user paused the race, or the CU link holds it.
    void paused();
    void resumed();
    void holdBegan(zvt::RaceEvents::Hold why);
    void holdEnded();
    void raceEnded(const QVector<zvt::StandingLine> &standings);
    // The race was left before its end (ABORT, RACE MENU).
    void raceAbandoned();

    // For views: a board row, the race clock or the lap counter changed.
    void rowChanged(int row);
    void raceClockChanged();
    void lapCounterChanged();
};
}
