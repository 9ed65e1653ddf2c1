/*
 * Follows race time from the race events and decides when a positions call is due, while keeping
 * the car order from counted laps. runs anchors race time to the clock, and stands freezes it. due
 * compares the derived race time with the next whole period and moves that mark on when it fires.
 */
#include "speech/positionscall.h"

namespace zvt {

void PositionsCall::setEveryMinutes(int minutes, qint64 nowMs)
{
    const qint64 period = qint64(qMax(0, minutes)) * 60000;
    if (period == m_periodMs)
        return;
    m_periodMs = period;
    aimAtNextPeriod(nowMs);
}

void PositionsCall::startRace(qint64 raceMs, qint64 nowMs)
{
    m_order.clear();
    runs(raceMs, nowMs);
    aimAtNextPeriod(nowMs);
}

void PositionsCall::runs(qint64 raceMs, qint64 nowMs)
{
    m_raceMs = raceMs;
    m_clockMs = nowMs;
    m_running = true;
}

void PositionsCall::stands(qint64 raceMs)
{
    m_raceMs = raceMs;
    m_running = false;
}

void PositionsCall::aimAtNextPeriod(qint64 nowMs)
{
    // Example: with a period of 120000 and a race time of 250000, the next call is at 360000.
    m_nextMs = m_periodMs > 0 ? (raceMs(nowMs) / m_periodMs + 1) * m_periodMs : 0;
}

void PositionsCall::placeCar(int row, int place)
{
    m_order.removeAll(row);
    m_order.insert(qBound(0, place - 1, int(m_order.size())), row);
}

bool PositionsCall::due(qint64 nowMs)
{
    if (m_periodMs <= 0 || !m_running || raceMs(nowMs) < m_nextMs)
        return false;
    aimAtNextPeriod(nowMs);
    return true;
}
}
