#include "event/heatsizes.h"

#include <algorithm>

namespace zvt::heatsizes {

QVector<int> ordered(int seats, int heats)
{
    if (heats <= 0)
        return {};
    const int small = seats / heats;
    const int large = seats % heats; // heats of small + 1
    QVector<int> sizes(heats, small);
    if (large == 1) {
        sizes[0] = small + 1;
    } else if (large > 1) {
        // Evenly spaced from the first heat to the last: gaps of one heat
        // (two larger heats in a row) only when there are too many to keep apart.
        for (int j = 0; j < large; ++j)
            sizes[int((qint64(j) * (heats - 1) * 2 + (large - 1)) / (2 * (large - 1)))] = small + 1;
    }
    return sizes;
}

int leastShared(const QVector<int> &sizes, int drivers)
{
    int least = 0;
    for (int h = 0; h + 1 < sizes.size(); ++h)
        least += std::max(0, sizes.at(h) + sizes.at(h + 1) - drivers);
    return least;
}

int shared(const QVector<HeatSeat> &before, const QVector<HeatSeat> &next)
{
    // Plain pointers: the search calls this often, in unoptimised builds too.
    const HeatSeat *a = before.constData();
    const HeatSeat *b = next.constData();
    int n = 0;
    for (qsizetype i = 0; i < before.size(); ++i)
        for (qsizetype j = 0; j < next.size(); ++j)
            n += (a[i].driverId == b[j].driverId && a[i].driverId != 0) ? 1 : 0;
    return n;
}

int backToBack(const QVector<Heat> &heats)
{
    int n = 0;
    for (int h = 0; h + 1 < heats.size(); ++h)
        n += shared(heats.at(h).seats, heats.at(h + 1).seats);
    return n;
}
}
