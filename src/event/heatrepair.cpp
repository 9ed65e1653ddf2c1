#include "event/heatrepair.h"
#include "event/heatsizes.h"

#include <algorithm>

namespace zvt::heatrepair {
namespace {
using Heats = QVector<QVector<HeatSeat>>;

bool holds(const QVector<HeatSeat> &heat, int driverId)
{
    const HeatSeat *seats = heat.constData();
    for (qsizetype i = 0; i < heat.size(); ++i)
        if (seats[i].driverId == driverId)
            return true;
    return false;
}

// Drivers shared by heat a and a + 1 (a == -1: the heat before and the first).
int pairShared(const Heats &heats, const QVector<HeatSeat> &before, int a)
{
    return heatsizes::shared(a < 0 ? before : heats.at(a), heats.at(a + 1));
}

// The shared drivers of the pairs touching heats x and y.
int around(const Heats &heats, const QVector<HeatSeat> &before, int x, int y)
{
    int pairs[4] = {x - 1, x, y - 1, y};
    std::sort(std::begin(pairs), std::end(pairs));
    int sum = 0;
    for (int i = 0; i < 4; ++i) {
        const int a = pairs[i];
        if ((i > 0 && a == pairs[i - 1]) || a < -1 || a + 1 >= heats.size())
            continue;
        sum += pairShared(heats, before, a);
    }
    return sum;
}

// Tries to move the driver of seat `seat` in heat x to another heat, in
// exchange for that heat's driver on the same lane. Takes the first
// exchange that lowers the count (or, with `sideways`, keeps it).
bool move(Heats &heats, const QVector<HeatSeat> &before, int x, int seat, bool sideways, QRandomGenerator &rng)
{
    const int count = int(heats.size());
    const HeatSeat mine = heats.at(x).at(seat);
    const int start = int(rng.bounded(quint32(count)));
    for (int k = 0; k < count; ++k) {
        const int y = (start + k) % count;
        if (y == x || holds(heats.at(y), mine.driverId))
            continue;
        const auto other = std::find_if(heats.at(y).cbegin(), heats.at(y).cend(),
                                        [&](const HeatSeat &s) { return s.lane == mine.lane; });
        if (other == heats.at(y).cend() || holds(heats.at(x), other->driverId))
            continue;
        const int j = int(other - heats.at(y).cbegin());
        const int was = around(heats, before, x, y);
        std::swap(heats[x][seat].driverId, heats[y][j].driverId);
        const int now = around(heats, before, x, y);
        if (now < was || (sideways && now == was))
            return true;
        std::swap(heats[x][seat].driverId, heats[y][j].driverId);
    }
    return false;
}
}

int backToBack(const Heats &heats, const QVector<HeatSeat> &before)
{
    int n = 0;
    for (int a = -1; a + 1 < heats.size(); ++a)
        n += pairShared(heats, before, a);
    return n;
}

void reduceBackToBack(Heats &heats, const QVector<HeatSeat> &before, int least, int moves, QRandomGenerator &rng)
{
    int count = backToBack(heats, before);
    QVector<QPair<int, int>> seats; // of drivers racing back to back: heat, seat
    bool stale = true;
    for (int m = 0; m < moves && count > least; ++m) {
        if (stale) {
            seats.clear();
            for (int x = 0; x < heats.size(); ++x) {
                const QVector<HeatSeat> &prev = x == 0 ? before : heats.at(x - 1);
                for (int s = 0; s < heats.at(x).size(); ++s) {
                    const int id = heats.at(x).at(s).driverId;
                    if (holds(prev, id) || (x + 1 < heats.size() && holds(heats.at(x + 1), id)))
                        seats.append({x, s});
                }
            }
            stale = false;
        }
        const QPair<int, int> pick = seats.at(int(rng.bounded(quint32(seats.size()))));
        if (move(heats, before, pick.first, pick.second, false, rng)
            || move(heats, before, pick.first, pick.second, true, rng)) {
            count = backToBack(heats, before);
            stale = true;
        }
    }
}
}
