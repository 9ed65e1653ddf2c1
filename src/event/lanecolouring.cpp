#include "event/lanecolouring.h"

#include <utility>
#include <vector>

namespace zvt::lanecolouring {
namespace {
// Seats as edges between heats and drivers; a lane is an edge's colour.
class Colouring {
public:
    Colouring(int heats, int drivers, int lanes)
        : m_lanes(lanes), m_heatOn(size_t(heats) * lanes, -1), m_driverOn(size_t(drivers) * lanes, -1)
    {
    }

    // The driver of the heat on this lane, -1 for none; the heat of the driver on it.
    int &heatSeat(int heat, int lane) { return m_heatOn[size_t(heat) * m_lanes + lane]; }
    int &driverSeat(int driver, int lane) { return m_driverOn[size_t(driver) * m_lanes + lane]; }

    int freeLaneOfHeat(int heat)
    {
        for (int c = 0; c < m_lanes; ++c)
            if (heatSeat(heat, c) < 0)
                return c;
        return -1;
    }

    int freeLaneOfDriver(int driver)
    {
        for (int c = 0; c < m_lanes; ++c)
            if (driverSeat(driver, c) < 0)
                return c;
        return -1;
    }

    // Swaps lanes a and b along the path of seats from `heat` that uses a,
    // then b, then a...: afterwards a is free in the heat. The path cannot
    // reach the driver whose seat is being coloured (it ends at a heat on a
    // lane a that driver lacks), so that driver keeps a free.
    void swapPath(int heat, int a, int b)
    {
        struct Seat { int heat, driver, lane; };
        std::vector<Seat> path;
        int h = heat;
        int lane = a;
        while (true) {
            const int d = heatSeat(h, lane);
            if (d < 0)
                break;
            path.push_back({h, d, lane});
            lane = lane == a ? b : a;
            const int next = driverSeat(d, lane);
            if (next < 0)
                break;
            path.push_back({next, d, lane});
            h = next;
            lane = lane == a ? b : a;
        }
        for (const Seat &s : path) {
            heatSeat(s.heat, s.lane) = -1;
            driverSeat(s.driver, s.lane) = -1;
        }
        for (const Seat &s : path) {
            const int other = s.lane == a ? b : a;
            heatSeat(s.heat, other) = s.driver;
            driverSeat(s.driver, other) = s.heat;
        }
    }

private:
    int m_lanes;
    std::vector<int> m_heatOn;
    std::vector<int> m_driverOn;
};
}

bool colour(const QVector<QVector<int>> &heats, int drivers, int lanes, QVector<QVector<int>> *lanesOut)
{
    Colouring c(int(heats.size()), drivers, lanes);
    for (int h = 0; h < heats.size(); ++h) {
        for (int d : heats.at(h)) {
            if (d < 0 || d >= drivers)
                return false;
            const int a = c.freeLaneOfDriver(d);
            const int b = c.freeLaneOfHeat(h);
            if (a < 0 || b < 0)
                return false;
            if (c.heatSeat(h, a) >= 0)
                c.swapPath(h, a, b);
            c.heatSeat(h, a) = d;
            c.driverSeat(d, a) = h;
        }
    }
    QVector<QVector<int>> out(heats.size());
    for (int h = 0; h < heats.size(); ++h)
        for (int d : heats.at(h))
            for (int lane = 0; lane < lanes; ++lane)
                if (c.heatSeat(h, lane) == d)
                    out[h].append(lane + 1);
    *lanesOut = out;
    return true;
}
}
