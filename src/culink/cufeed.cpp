/*
 * Holds the newest untaken lap and the newest fuel level for each CU port and car, both 1..8. The
 * 9-wide arrays leave row and column 0 unused. m_revision goes up on each change a reader must
 * see.
 */
#include "culink/cufeed.h"

namespace zvt {

std::array<std::array<int, 9>, 9> CuFeed::filledFuel()
{
    std::array<std::array<int, 9>, 9> f{};
    for (auto &row : f)
        row.fill(-1);
    return f;
}

void CuFeed::putLap(const CuLap &lap)
{
    if (!valid(lap.port, lap.car))
        return;
    m_laps[size_t(lap.port)][size_t(lap.car)] = lap;
    ++m_revision;
}

std::optional<CuLap> CuFeed::takeLap(int port, int car)
{
    if (!valid(port, car))
        return std::nullopt;
    std::optional<CuLap> lap;
    // Swapping leaves the slot empty, so each lap is taken once; taking does not bump the
    // revision.
    lap.swap(m_laps[size_t(port)][size_t(car)]);
    return lap;
}

bool CuFeed::hasLap(int port, int car) const
{
    return valid(port, car) && m_laps[size_t(port)][size_t(car)].has_value();
}

void CuFeed::putFuel(int port, int car, int level)
{
    if (!valid(port, car))
        return;
    int &f = m_fuel[size_t(port)][size_t(car)];
    if (f == level)
        return;
    f = level;
    ++m_revision;
}

int CuFeed::fuel(int port, int car) const
{
    return valid(port, car) ? m_fuel[size_t(port)][size_t(car)] : -1;
}

void CuFeed::clear()
{
    for (auto &row : m_laps)
        row.fill(std::nullopt);
    m_fuel = filledFuel();
    ++m_revision;
}
}
