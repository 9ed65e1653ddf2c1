/*
 * Ranks one heat's results: rows of other heats and repeat rows for a driver are dropped, placed
 * finishers are sorted and renumbered, and winner reads the top of that order.
 */
#include "event/heatorder.h"

#include <QSet>

#include <algorithm>

namespace zvt::heatorder {

QVector<Finisher> finishers(const QVector<HeatResult> &results, int heat)
{
    QVector<Finisher> placed;
    QVector<Finisher> unplaced;
    QVector<Finisher> out;
    QSet<int> seen;
    for (const HeatResult &r : results) {
        if (r.heat != heat || seen.contains(r.driverId))
            continue;
        seen.insert(r.driverId);
        if (r.disqualified)
            out.append({r, 0});
        else if (r.place > 0)
            placed.append({r, 0});
        else
            unplaced.append({r, 0});
    }
    std::stable_sort(placed.begin(), placed.end(),
                     [](const Finisher &a, const Finisher &b) { return a.result.place < b.result.place; });
    // Places are renumbered by position so a disqualified driver's place closes up, with an equal
    // raw place copying the one before: raw places 1, 3, 3 become 1, 2, 2.
    for (int i = 0; i < placed.size(); ++i)
        placed[i].place = (i > 0 && placed.at(i).result.place == placed.at(i - 1).result.place) ? placed.at(i - 1).place
                                                                                                  : i + 1;
    return placed + unplaced + out;
}

int winner(const QVector<HeatResult> &results, int heat)
{
    const QVector<Finisher> order = finishers(results, heat);
    return !order.isEmpty() && order.first().place == 1 ? order.first().result.driverId : 0;
}
}
