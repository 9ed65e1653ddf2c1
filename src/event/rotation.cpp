#include "event/rotation.h"
#include "event/eventrandom.h"
#include "event/heatfill.h"
#include "event/heatrepair.h"
#include "event/heatsizes.h"
#include "event/lanechoice.h"
#include "event/lanecolouring.h"

#include <algorithm>
#include <numeric>

namespace zvt::rotation {
namespace {
// Tries of the mixing fill before the cyclic order is taken instead.
constexpr int kMixedTries = 2;
// Exchanges tried per heat to take out back to back seats the fill left.
constexpr int kRepairMoves = 5;

QVector<int> sizesOf(const QVector<QVector<HeatSeat>> &heats)
{
    QVector<int> sizes;
    for (const auto &h : heats)
        sizes.append(int(h.size()));
    return sizes;
}

// The drivers in a shuffled cyclic order, cut into heats of the planned
// sizes: two heats in a row are a stretch of that order, so they share a
// driver only where together they are longer than the field, and then only
// as many as they must. Lanes by colouring (no driver has more heats than
// there are lanes).
QVector<QVector<HeatSeat>> cyclic(const QVector<int> &driverIds, int lanes, int rounds, QRandomGenerator &rng)
{
    const int n = int(driverIds.size());
    QVector<int> order(n);
    std::iota(order.begin(), order.end(), 0);
    eventrandom::shuffle(order, rng);
    const int seats = n * rounds;
    const int perHeat = std::min(lanes, n);
    const QVector<int> sizes = heatsizes::ordered(seats, (seats + perHeat - 1) / perHeat);
    QVector<QVector<int>> members;
    int at = 0;
    for (int size : sizes) {
        QVector<int> heat;
        for (int k = 0; k < size; ++k)
            heat.append(order.at((at + k) % n));
        at += size;
        members.append(heat);
    }
    QVector<QVector<int>> laneOf;
    if (!lanecolouring::colour(members, n, lanes, &laneOf))
        return {};
    QVector<QVector<HeatSeat>> heats;
    for (int h = 0; h < members.size(); ++h) {
        QVector<HeatSeat> seats;
        for (int k = 0; k < members.at(h).size(); ++k)
            seats.append({driverIds.at(members.at(h).at(k)), laneOf.at(h).at(k)});
        std::sort(seats.begin(), seats.end(), [](const HeatSeat &a, const HeatSeat &b) { return a.lane < b.lane; });
        heats.append(seats);
    }
    return heats;
}
}

QVector<QVector<HeatSeat>> plan(const QVector<int> &driverIds, int lanes, int rounds, QRandomGenerator &rng)
{
    const int n = int(driverIds.size());
    // The fill mixes the drivers (each meets many others); it usually shares
    // no more drivers between heats in a row than it must. When a few tries
    // do not get there, the cyclic order does, always.
    const int perHeat = std::min(lanes, n);
    const int fewest = (n * rounds + perHeat - 1) / perHeat;
    const QVector<QVector<int>> none(n, QVector<int>(lanes, 0));
    for (int t = 0; t < kMixedTries; ++t) {
        const QVector<QVector<int>> laneCounts = lanechoice::choose(none, QVector<int>(n, rounds), lanes, rng);
        QVector<heatfill::ToDrive> toDrive;
        for (int i = 0; i < n; ++i)
            toDrive.append({driverIds.at(i), laneCounts.at(i)});
        QVector<QVector<HeatSeat>> heats = heatfill::fill(toDrive, lanes, {}, rng);
        const int least = heatsizes::leastShared(sizesOf(heats), n);
        heatrepair::reduceBackToBack(heats, {}, least, kRepairMoves * int(heats.size()), rng);
        if (heats.size() == fewest && heatrepair::backToBack(heats, {}) <= least)
            return heats;
    }
    return cyclic(driverIds, lanes, rounds, rng);
}
}
