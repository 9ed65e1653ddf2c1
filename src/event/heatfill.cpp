#include "event/heatfill.h"
#include "event/heatsizes.h"

#include <algorithm>
#include <array>
#include <limits>
#include <vector>

namespace zvt::heatfill {
namespace {
// Weights of a seat in the heat being made: "must" outweighs everything
// else together, "fresh" (not in the heat before) outweighs the heats
// still to drive, which outweigh the random tie-break.
constexpr qint64 kMust = qint64(1) << 40;
constexpr qint64 kFresh = qint64(1) << 24;
constexpr qint64 kPerHeat = 1024;
constexpr int kMaxLanes = 6;

// One heat as a matching of drivers to lanes of the largest weight with
// exactly `size` seats: successive best augmenting paths (each keeps the
// drivers and lanes already in the heat, moving drivers to other lanes
// they still need), which leaves the best heat of each size on the way.
class HeatMatching {
public:
    HeatMatching(const std::vector<int> &counts, int drivers, int lanes)
        : m_counts(counts), m_lanes(lanes), m_laneOf(size_t(drivers), -1), m_driverOn(size_t(lanes), -1)
    {
    }

    bool wants(int driver, int lane) const { return m_counts[size_t(driver) * m_lanes + lane] > 0; }

    // Adds one seat along the best path; false when none is left.
    bool grow(const std::vector<qint64> &driverWeight, const std::vector<qint64> &laneWeight)
    {
        // From each lane, the best free lane reached by moving the drivers
        // on the way along to lanes they also need.
        std::array<int, kMaxLanes> bestEnd;
        bestEnd.fill(-1);
        for (int start = 0; start < m_lanes; ++start) {
            const Reach r = reach(start);
            for (int k = 0; k < r.count; ++k) {
                const int lane = r.lanes[size_t(k)];
                int &end = bestEnd[size_t(start)];
                if (m_driverOn[size_t(lane)] < 0 && (end < 0 || laneWeight[size_t(lane)] > laneWeight[size_t(end)]))
                    end = lane;
            }
        }
        qint64 best = std::numeric_limits<qint64>::min();
        int newDriver = -1;
        int startLane = -1;
        for (int d = 0; d < int(m_laneOf.size()); ++d) {
            if (m_laneOf[size_t(d)] >= 0 || driverWeight[size_t(d)] < 0)
                continue;
            for (int lane = 0; lane < m_lanes; ++lane) {
                const int end = bestEnd[size_t(lane)];
                if (end < 0 || !wants(d, lane))
                    continue;
                const qint64 gain = driverWeight[size_t(d)] + laneWeight[size_t(end)];
                if (gain > best) {
                    best = gain;
                    newDriver = d;
                    startLane = lane;
                }
            }
        }
        if (newDriver < 0)
            return false;
        const Reach r = reach(startLane);
        int lane = bestEnd[size_t(startLane)];
        // Walk back from the free lane: each driver on the way moves on one lane.
        while (lane != startLane) {
            const int prev = r.from[size_t(lane)];
            const int mover = m_driverOn[size_t(prev)];
            m_driverOn[size_t(lane)] = mover;
            m_laneOf[size_t(mover)] = lane;
            lane = prev;
        }
        m_driverOn[size_t(startLane)] = newDriver;
        m_laneOf[size_t(newDriver)] = startLane;
        return true;
    }

    const std::vector<int> &laneOf() const { return m_laneOf; }

private:
    // Lanes reached from `start` (itself included, `count` of them);
    // from[l]: the lane before, -1 for a lane not reached.
    struct Reach {
        std::array<int, kMaxLanes> lanes;
        std::array<int, kMaxLanes> from;
        int count = 0;
    };
    Reach reach(int start) const
    {
        Reach r;
        r.from.fill(-1);
        r.lanes[0] = start;
        r.from[size_t(start)] = start;
        r.count = 1;
        for (int i = 0; i < r.count; ++i) {
            const int d = m_driverOn[size_t(r.lanes[size_t(i)])];
            if (d < 0)
                continue;
            for (int next = 0; next < m_lanes; ++next) {
                if (r.from[size_t(next)] >= 0 || !wants(d, next))
                    continue;
                r.from[size_t(next)] = r.lanes[size_t(i)];
                r.lanes[size_t(r.count++)] = next;
            }
        }
        return r;
    }

    const std::vector<int> &m_counts;
    int m_lanes;
    std::vector<int> m_laneOf;
    std::vector<int> m_driverOn;
};
}

QVector<QVector<HeatSeat>> fill(const QVector<ToDrive> &toDrive, int lanes, const QVector<int> &before,
                                QRandomGenerator &rng)
{
    const int n = int(toDrive.size());
    std::vector<int> counts(size_t(n) * lanes, 0);
    std::vector<int> need(size_t(n), 0);
    std::vector<int> demand(size_t(lanes), 0);
    std::vector<char> inHeatBefore(size_t(n), 0);
    for (int i = 0; i < n; ++i) {
        for (int l = 0; l < lanes; ++l) {
            const int c = std::max(0, toDrive.at(i).lanes.value(l));
            counts[size_t(i) * lanes + l] = c;
            need[size_t(i)] += c;
            demand[size_t(l)] += c;
        }
        inHeatBefore[size_t(i)] = before.contains(toDrive.at(i).driverId) ? 1 : 0;
    }
    int heats = 0;
    int seats = 0;
    for (int c : need) {
        heats = std::max(heats, c);
        seats += c;
    }
    for (int c : demand)
        heats = std::max(heats, c);
    const QVector<int> sizes = heatsizes::ordered(seats, heats);

    QVector<QVector<HeatSeat>> out;
    out.reserve(heats);
    std::vector<qint64> driverWeight(static_cast<size_t>(n));
    std::vector<qint64> laneWeight(static_cast<size_t>(lanes));
    for (int h = 0; h < heats; ++h) {
        const int left = heats - h;
        for (int i = 0; i < n; ++i) {
            const int c = need[size_t(i)];
            driverWeight[size_t(i)] = c == 0 ? -1
                : (c == left ? kMust : 0) + (inHeatBefore[size_t(i)] ? 0 : kFresh) + c * kPerHeat
                    + qint64(rng.bounded(quint32(kPerHeat)));
        }
        for (int l = 0; l < lanes; ++l)
            laneWeight[size_t(l)] = (demand[size_t(l)] == left ? kMust : 0) + demand[size_t(l)] * kPerHeat;
        HeatMatching heat(counts, n, lanes);
        for (int s = 0; s < sizes.at(h); ++s)
            if (!heat.grow(driverWeight, laneWeight))
                break;
        QVector<HeatSeat> seatsOfHeat;
        for (int i = 0; i < n; ++i) {
            const int lane = heat.laneOf()[size_t(i)];
            inHeatBefore[size_t(i)] = lane >= 0 ? 1 : 0;
            if (lane < 0)
                continue;
            --counts[size_t(i) * lanes + lane];
            --need[size_t(i)];
            --demand[size_t(lane)];
            seatsOfHeat.append({toDrive.at(i).driverId, lane + 1});
        }
        std::sort(seatsOfHeat.begin(), seatsOfHeat.end(),
                  [](const HeatSeat &a, const HeatSeat &b) { return a.lane < b.lane; });
        out.append(seatsOfHeat);
    }
    return out;
}
}
