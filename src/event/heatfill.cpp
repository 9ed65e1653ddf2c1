#include "event/heatfill.h"
#include "event/heatsizes.h"

#include <algorithm>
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
        : m_lanes(lanes), m_wanted(size_t(drivers), 0), m_laneOf(size_t(drivers), -1), m_driverOn(size_t(lanes), -1)
    {
        for (int d = 0; d < drivers; ++d)
            for (int l = 0; l < lanes; ++l)
                if (counts[size_t(d) * lanes + l] > 0)
                    m_wanted[size_t(d)] |= 1u << l;
    }

    bool wants(int driver, int lane) const { return (m_wanted[size_t(driver)] >> lane) & 1u; }

    // Adds one seat along the best path; false when none is left. (Plain
    // arrays: this runs for every seat planned, in unoptimised test builds too.)
    bool grow(const std::vector<qint64> &driverWeights, const std::vector<qint64> &laneWeights)
    {
        const qint64 *driverWeight = driverWeights.data();
        const qint64 *laneWeight = laneWeights.data();
        // From each lane, the best free lane reached by moving the drivers
        // on the way along to lanes they also need.
        int bestEnd[kMaxLanes];
        for (int start = 0; start < m_lanes; ++start) {
            const Reach r = reach(start);
            int end = -1;
            for (int k = 0; k < r.count; ++k) {
                const int lane = r.lanes[k];
                if (m_driverOn[size_t(lane)] < 0 && (end < 0 || laneWeight[lane] > laneWeight[end]))
                    end = lane;
            }
            bestEnd[start] = end;
        }
        // The lane to start from for the lanes a driver wants, worked out
        // once for each set of lanes (-2: not yet).
        int startOf[1 << kMaxLanes];
        for (int set = 0; set < (1 << m_lanes); ++set)
            startOf[set] = -2;
        const unsigned *wanted = m_wanted.data();
        const int *laneOf = m_laneOf.data();
        qint64 best = std::numeric_limits<qint64>::min();
        int newDriver = -1;
        int startLane = -1;
        for (int d = 0; d < int(m_laneOf.size()); ++d) {
            if (laneOf[d] >= 0 || driverWeight[d] < 0)
                continue;
            int &lane = startOf[wanted[d]];
            if (lane == -2) {
                lane = -1;
                for (int l = 0; l < m_lanes; ++l)
                    if (((wanted[d] >> l) & 1u) && bestEnd[l] >= 0
                        && (lane < 0 || laneWeight[bestEnd[l]] > laneWeight[bestEnd[lane]]))
                        lane = l;
            }
            if (lane < 0)
                continue;
            const qint64 gain = driverWeight[d] + laneWeight[bestEnd[lane]];
            if (gain > best) {
                best = gain;
                newDriver = d;
                startLane = lane;
            }
        }
        if (newDriver < 0)
            return false;
        const Reach r = reach(startLane);
        int lane = bestEnd[startLane];
        // Walk back from the free lane: each driver on the way moves on one lane.
        while (lane != startLane) {
            const int prev = r.from[lane];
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
        int lanes[kMaxLanes];
        int from[kMaxLanes];
        int count = 0;
    };
    Reach reach(int start) const
    {
        Reach r;
        for (int l = 0; l < kMaxLanes; ++l)
            r.from[l] = -1;
        r.lanes[0] = start;
        r.from[start] = start;
        r.count = 1;
        for (int i = 0; i < r.count; ++i) {
            const int d = m_driverOn[size_t(r.lanes[i])];
            if (d < 0)
                continue;
            for (int next = 0; next < m_lanes; ++next) {
                if (r.from[next] >= 0 || !wants(d, next))
                    continue;
                r.from[next] = r.lanes[i];
                r.lanes[r.count++] = next;
            }
        }
        return r;
    }

    int m_lanes;
    std::vector<unsigned> m_wanted; // per driver, a bit per lane he still needs
    std::vector<int> m_laneOf;
    std::vector<int> m_driverOn;
};
}

QVector<QVector<HeatSeat>> fill(const QVector<ToDrive> &toDrive, int lanes, const QVector<int> &before,
                                QRandomGenerator &rng)
{
    if (lanes < 1 || lanes > kMaxLanes)
        return {};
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
