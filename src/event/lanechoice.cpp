#include "event/lanechoice.h"
#include "event/eventrandom.h"

#include <algorithm>
#include <numeric>

namespace zvt::lanechoice {

QVector<QVector<int>> choose(const QVector<QVector<int>> &driven, const QVector<int> &toDrive, int lanes,
                             QRandomGenerator &rng)
{
    const int n = int(toDrive.size());
    QVector<QVector<int>> out(n, QVector<int>(lanes, 0));
    QVector<int> demand(lanes, 0);
    QVector<int> spare(n, 0);           // heats still to place on one of his level lanes
    QVector<QVector<int>> level(n);     // those lanes
    for (int i = 0; i < n; ++i) {
        QVector<int> has = driven.value(i);
        has.resize(lanes);
        const int k = std::max(0, toDrive.at(i));
        // The highest level every lane can be brought up to with k heats.
        int t = *std::min_element(has.cbegin(), has.cend());
        auto cost = [&](int to) {
            int sum = 0;
            for (int c : has)
                sum += std::max(0, to - c);
            return sum;
        };
        while (cost(t + 1) <= k)
            ++t;
        for (int l = 0; l < lanes; ++l) {
            out[i][l] = std::max(0, t - has.at(l));
            demand[l] += out[i][l];
            if (has.at(l) <= t)
                level[i].append(l);
        }
        spare[i] = k - cost(t);
    }
    QVector<QVector<int>> extra(n); // the lanes of the spare heats
    QVector<int> order(n);
    std::iota(order.begin(), order.end(), 0);
    eventrandom::shuffle(order, rng);
    for (int i : order) {
        QVector<int> lanesFree = level.at(i);
        eventrandom::shuffle(lanesFree, rng);
        std::stable_sort(lanesFree.begin(), lanesFree.end(), [&](int a, int b) { return demand.at(a) < demand.at(b); });
        for (int j = 0; j < spare.at(i); ++j) {
            extra[i].append(lanesFree.at(j));
            ++demand[lanesFree.at(j)];
        }
    }
    // The busiest lane as quiet as can be: while a chain of drivers can each
    // move a spare heat one lane on, from a busiest lane to one with two
    // fewer, they do (each such chain makes the lanes more even, and when
    // none is left, no choice has a quieter busiest lane).
    while (true) {
        const int busiest = *std::max_element(demand.cbegin(), demand.cend());
        bool moved = false;
        for (int start = 0; start < lanes && !moved; ++start) {
            if (demand.at(start) != busiest)
                continue;
            // Breadth first over lanes: from[b] = {lane before, driver moving}.
            QVector<QPair<int, int>> from(lanes, {-1, -1});
            QVector<int> queue{start};
            from[start] = {start, -1};
            int end = -1;
            for (int q = 0; q < queue.size() && end < 0; ++q) {
                const int a = queue.at(q);
                for (int i = 0; i < n && end < 0; ++i) {
                    if (!extra.at(i).contains(a))
                        continue;
                    for (int b : level.at(i)) {
                        if (from.at(b).first >= 0 || extra.at(i).contains(b))
                            continue;
                        from[b] = {a, i};
                        queue.append(b);
                        if (demand.at(b) <= busiest - 2) {
                            end = b;
                            break;
                        }
                    }
                }
            }
            if (end < 0)
                continue;
            for (int b = end; b != start; b = from.at(b).first) {
                const auto [a, i] = from.at(b);
                extra[i][extra.at(i).indexOf(a)] = b;
            }
            --demand[start];
            ++demand[end];
            moved = true;
        }
        if (!moved)
            break;
    }
    for (int i = 0; i < n; ++i)
        for (int l : extra.at(i))
            ++out[i][l];
    return out;
}
}
