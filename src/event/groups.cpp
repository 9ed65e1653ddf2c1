/*
 * Cuts a group event's drivers into groups and lays out each group's heat for every round. ordered
 * fixes the order the groups are cut from, following the plan's GroupOrder. plan cuts consecutive
 * runs of that order into groups and repeats the groups in the same order in each round.
 */
#include "event/groups.h"
#include "event/eventrandom.h"

#include <algorithm>
#include <climits>

namespace zvt::groups {
namespace {
// The drivers in the order the groups are cut from.
QVector<EventDriver> ordered(QVector<EventDriver> drivers, GroupOrder order, QRandomGenerator &rng)
{
    switch (order) {
    case GroupOrder::Random:
        eventrandom::shuffle(drivers, rng);
        break;
    case GroupOrder::BySeed:
        // Weakest first, so the best seeded make up the last group, which
        // runs last in each round; no seeding counts as the weakest.
        std::stable_sort(drivers.begin(), drivers.end(), [](const EventDriver &a, const EventDriver &b) {
            // The larger seed number sorts first, so seed 1 ends up last.
            const int sa = a.seed > 0 ? a.seed : INT_MAX;
            const int sb = b.seed > 0 ? b.seed : INT_MAX;
            return sa > sb;
        });
        break;
    case GroupOrder::ByNumber:
        std::stable_sort(drivers.begin(), drivers.end(),
                         [](const EventDriver &a, const EventDriver &b) { return a.number < b.number; });
        break;
    }
    return drivers;
}
}

QVector<Heat> plan(const QVector<EventDriver> &drivers, const EventPlan &plan, int rounds, QRandomGenerator &rng)
{
    const QVector<EventDriver> order = ordered(drivers, plan.order, rng);
    const int n = int(order.size());
    // Rounds up, so 14 drivers on 6 lanes make 3 groups. Lanes must be at least 1.
    const int groupCount = (n + plan.lanes - 1) / plan.lanes;
    QVector<QVector<int>> groups;
    int at = 0;
    for (int g = 0; g < groupCount; ++g) {
        // The first n % groupCount groups take one extra driver: 14 drivers in 3 groups give 5, 5
        // and 4.
        const int size = n / groupCount + (g < n % groupCount ? 1 : 0);
        QVector<int> ids;
        for (int k = 0; k < size; ++k)
            ids.append(order.at(at + k).id);
        at += size;
        groups.append(ids);
    }
    QVector<Heat> heats;
    for (int r = 0; r < rounds; ++r) {
        for (const QVector<int> &group : groups) {
            Heat heat;
            heat.number = int(heats.size()) + 1;
            heat.round = r + 1;
            for (int k = 0; k < group.size(); ++k)
                heat.seats.append({group.at(k), (k + r) % plan.lanes + 1});
            std::sort(heat.seats.begin(), heat.seats.end(),
                      [](const HeatSeat &a, const HeatSeat &b) { return a.lane < b.lane; });
            heats.append(heat);
        }
    }
    return heats;
}
}
