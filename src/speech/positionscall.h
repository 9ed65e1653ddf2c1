#pragma once
#include <QVector>
#include <QtGlobal>

namespace zvt {

// When the positions are due and who holds them: every few minutes of race
// time (the race's time followed from its events: it stands while the race
// is paused or held), the order of the cars as their laps tell it (each
// counted lap puts its car at its place; the cars it passed move down).
class PositionsCall {
public:
    // 0: never. The next call comes at the next whole period of race time.
    void setEveryMinutes(int minutes, qint64 nowMs);
    // A new race, or one going on from raceMs (resumed after a cut).
    void startRace(qint64 raceMs, qint64 nowMs);
    // The race time runs from raceMs at nowMs (the start, the end of a pause
    // or hold, each counted lap) or stands at raceMs (a pause, a hold).
    void runs(qint64 raceMs, qint64 nowMs);
    void stands(qint64 raceMs);
    void endRace() { m_running = false; m_order.clear(); }

    void placeCar(int row, int place);
    // True once each time the race time has passed the next whole period.
    bool due(qint64 nowMs);
    // The board rows of the first places, best first (cars with a lap only).
    QVector<int> leaders(int count) const { return m_order.mid(0, count); }
    qint64 raceMs(qint64 nowMs) const { return m_raceMs + (m_running ? nowMs - m_clockMs : 0); }

private:
    void aimAtNextPeriod(qint64 nowMs);

    qint64 m_periodMs = 0;
    qint64 m_nextMs = 0;
    qint64 m_raceMs = 0;
    qint64 m_clockMs = 0;
    bool m_running = false;
    QVector<int> m_order;
};
}
