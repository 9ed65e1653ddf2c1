#pragma once
#include "race/boardrow.h"
#include "race/racesettings.h"
#include "race/standings.h"

#include <QString>
#include <array>

namespace zvt {

// The race engine: turns the lap times the CU poller leaves in `Dtime`
// (row 1) into counted laps, totals, best laps and standings, applies the
// knock-out rules and the end modes, and redraws fuel gauges from `Dtank`.
// It holds the six board rows and the standings table; views read them
// and hear of changes through the listener.
class RaceEngine {
public:
    class Listener {
    public:
        virtual ~Listener() = default;
        virtual void rowChanged(int row) = 0;          // any cell of the row
        virtual void lapCounted(int row, int car) = 0; // a counted lap (not the first crossing)
        virtual void fuelShown(int row, int level) = 0;
        virtual void standingsChanged() = 0;
    };

    // Race state held with the board.
    struct State {
        QString modeWord;       // "TRAINING", "SINGLE RACE", "SERIAL RACE"
        QString sollrunden;     // target laps as handed over
        int targetLaps = 0;     // its number; 0 or less (or not a number): no limit
        qint64 restzeit = 0;    // remaining race seconds
        int leaderLaps = 0;
        QString aktlap;         // the lap counter shown
        int aktlapValue = 0;    // its number
    };

    RaceEngine();
    void setListener(Listener *l) { m_listener = l; }

    State &state() { return m_state; }
    const State &state() const { return m_state; }
    const RaceSettings &settings() const { return m_settings; }

    // Race start, board part: lap counter from the target laps, leader laps
    // 0, rows and standings reset from driver slots 0-5 of the driver list.
    void startRace(const QString &modeWord, const QString &sollrunden, const RaceSettings &settings);

    // One engine pass (`processlaps`). True when the race is over.
    bool processlaps();
    // Sorts the standings and writes every row's position.
    void rankcars();
    // Running lap clocks := now - lap start stamp.
    void updatelapclocks();

    const BoardRow &row(int r) const { return m_rows.at(size_t(r)); } // 1..6
    const Standings &posgrid() const { return m_posgrid; }

    static constexpr int rowCount = 6;

private:
    void resetRow(int r);
    void loadDriver(int r, const QString &line);
    void firstCrossing(int r);
    void countedLap(int r, qint64 lapMs);
    int endStateAfterCrossing(int r);
    bool anyStartedCarRunning() const;
    void showfuel(int r, int level);
    void changed(int r);

    std::array<BoardRow, rowCount + 1> m_rows{};
    Standings m_posgrid;
    State m_state;
    RaceSettings m_settings;
    Listener *m_listener = nullptr;
    quint64 m_seenRevision = 0;
};
}
