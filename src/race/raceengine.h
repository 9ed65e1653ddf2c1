#pragma once
#include "culink/cufeed.h"
#include "race/boardrow.h"
#include "race/carcorrection.h"
#include "race/raceevents.h"
#include "race/racesettings.h"
#include "race/resumepoint.h"
#include "race/standings.h"

#include <QString>
#include <array>

namespace zvt {

// The race engine: turns the laps the CU poller hands over (the first CU
// port's, in whole values) into counted laps, totals, best laps and
// standings, applies the knock-out rules and the end modes, and sets the
// fuel gauges. It holds the six board rows and the standings table; views
// read them and hear of changes through the race events.
class RaceEngine {
public:
    // Race state held with the board.
    struct State {
        QString modeWord;       // "TRAINING", "SINGLE RACE", "SERIAL RACE"
        RaceMode mode = RaceMode::None; // of the mode word
        bool training() const { return mode == RaceMode::Training; }
        QString sollrunden;     // target laps as handed over
        int targetLaps = 0;     // its number; 0 or less (or not a number): no limit
        qint64 restzeit = 0;    // remaining race seconds as the race clock shows them
        qint64 raceTimeMs = 0;  // the race time as typed; 0: only restzeit counts
        int leaderLaps = 0;
        QString aktlap;         // the lap counter shown
        int aktlapValue = 0;    // its number
    };

    RaceEngine();
    // Where the engine tells what happens; none: nobody hears.
    void setEvents(RaceEvents *events) { m_events = events; }
    // Where the laps come from (the race control's poller's feed, or a
    // test's); none: a pass takes nothing.
    void setFeed(CuFeed *feed) { m_feed = feed; }

    State &state() { return m_state; }
    const State &state() const { return m_state; }
    const RaceSettings &settings() const { return m_settings; }

    // Race start, board part: lap counter from the target laps, leader laps
    // 0, rows and standings reset from driver slots 0-5 of the driver list,
    // or from `grid` when one is given (an event's heat: its drivers on
    // their rows and controllers).
    void startRace(const QString &modeWord, const QString &sollrunden, const RaceSettings &settings,
                   const QVector<RaceEntry> *grid = nullptr);
    // The drivers of the race just started.
    QVector<RaceEntry> entries() const;
    // A cut-off race, board part: rows, standings, counter and clocks as they
    // were at point.raceMs, which is the race time from now on. The drivers
    // are the race's own, not the driver list's. Nothing is told but the
    // rows' changes; no sound plays.
    void resumeRace(const ResumePoint &point, const QString &sollrunden);

    // One engine pass (`processlaps`). True when the race is over.
    bool processlaps();
    // Sorts the standings and writes every row's position.
    void rankcars();

    // The running lap clocks and the race time run (the race runs) or stand
    // (a pause, a hold). They are worked out from the clock when asked.
    void setClocksRunning(bool running);
    bool clocksRunning() const { return m_clocksRunning; }
    // A row's running lap clock; -1 when it has none.
    qint64 lapClockMs(int r) const;
    // The row's lap clock as the board shows it, "" when it has none.
    QString lapClockText(int r) const;
    // Race time since the start, pauses and holds excluded.
    qint64 raceMs() const;
    // Milliseconds until a pass has something to do without news from the
    // CU: a knock-out car's lap clock passing the maximum. -1: nothing will.
    qint64 msUntilDeadline() const;

    // The race director decides: the decision completed (id, car, race
    // time, defaults) and applied at once, the rows and places corrected;
    // empty with *error when it cannot be made (no driver in the row, no
    // such lap, nothing to undo).
    std::optional<Decision> decide(Decision d, QString *error = nullptr);
    // Every decision of this race, undos included, in the order made.
    const QVector<Decision> &decisions() const { return m_decisions; }
    // A row's laps as the CU counted them (before any decision).
    const QVector<LapCount> &countedLaps(int r) const { return m_counted.at(size_t(r)); }
    // Laps the rules flagged, open for the director, oldest first.
    const QVector<LapSuspicion> &suspicions() const { return m_suspicions; }
    // The director accepts flag `index` (the correction it suggests is
    // made: a phantom lap struck, a missed lap added; a car off the track
    // is only noted) or dismisses it; it is closed either way.
    bool resolveSuspicion(int index, bool accept, QString *error = nullptr);
    // The car crossed the line while the CU's start light counted down: a
    // jump start, penalised as the jump start rule says (nothing where it is
    // off).
    void crossedBeforeLightsOut(int car);
    // The director's rules (the other settings stay as the race started).
    void setDirectionRules(const RaceSettings &rules);

    // The race is over: a stop-and-go not served adds its time. Before the
    // standings are taken.
    void closeDecisions();

    const BoardRow &row(int r) const { return m_rows.at(size_t(r)); } // 1..6
    const Standings &posgrid() const { return m_posgrid; }
    // The standings in place order.
    QVector<StandingLine> standings() const;

    static constexpr int rowCount = 6;

private:
    void resetRow(int r);
    void loadDriver(int r, const QString &line);
    void seatDriver(int r, const QString &driver, const QString &carName, const QString &id, const QString &flag);
    void resetRaceState(const QString &modeWord, const QString &sollrunden, const RaceSettings &settings);
    void setLapCounter();
    void firstCrossing(int r);
    void countedLap(int r, const CuLap &lap);
    void tellLap(int r, const CuLap &lap, const CuFeed &feed);
    // Whether the race is over after row r's crossing.
    bool overAfterCrossing(int r);
    bool timeIsUp() const;
    bool anyStartedCarRunning() const;
    bool everyDriverOut() const;
    void setOut(int r, RaceEvents::OutReason why);
    void showfuel(int r, int level);
    void changed(int r);
    qint64 now() const;
    void tellLeaderAndFastest();
    // Row r's values from its counted laps and the decisions in force.
    // newLap: only a lap was counted since (no decision): the lap list
    // grows by the newest corrected lap instead of being written anew.
    void applyDecisions(int r, bool newLap = false);
    // A flag of a rule: made into a decision where its rule is on, else
    // kept open for the director.
    void flag(const LapSuspicion &s);
    void markFlagged(int r);
    // A decision of row r's (a rule's, or the director's on a flag).
    bool decideFor(Decision::Kind kind, int r, int lap, const QString &reason, Decision::By by, qint64 ms = 0,
                   QString *error = nullptr);
    void checkJumpStart(int r);
    void penaliseJumpStart(int r);
    bool outOfRace(const BoardRow &row) const { return row.out || row.disqualified; }

    std::array<BoardRow, rowCount + 1> m_rows{};
    Standings m_posgrid;
    State m_state;
    RaceSettings m_settings;
    RaceEvents *m_events = nullptr;
    CuFeed *m_feed = nullptr;
    quint64 m_seenRevision = ~quint64(0);
    bool m_clocksRunning = true;
    qint64 m_stoppedAt = 0;     // when the clocks stood still
    qint64 m_startMs = 0;
    qint64 m_stoppedTotal = 0;  // race time spent standing
    int m_leaderRow = 0;
    qint64 m_fastestMs = -1; // the race's fastest lap; -1: none yet (a lap may take 0 ms)
    // Each row's laps as counted, its own best of them (-1: none), and the
    // lap a knock-out put it out with (0: none).
    std::array<QVector<LapCount>, rowCount + 1> m_counted{};
    std::array<qint64, rowCount + 1> m_countedBestMs{};
    std::array<int, rowCount + 1> m_eliminatedLap{};
    std::array<bool, rowCount + 1> m_directed{}; // a decision was ever made for the row
    std::array<CorrectedCar, rowCount + 1> m_corrected{}; // a directed row as its decisions leave it
    QVector<Decision> m_decisions;
    LapSuspicionWatch m_watch;
    QVector<LapSuspicion> m_suspicions;
    std::optional<LapSuspicion> m_newFlag; // of the lap just counted, told after it
    bool m_decisionsClosed = false;
};
}
