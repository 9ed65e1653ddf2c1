#pragma once
#include "event/eventtypes.h"

#include <QRandomGenerator>
#include <QVector>

namespace zvt::heatrepair {
// Drivers in two heats in a row among `heats` (and between `before`, the
// heat run last, and the first of them).
int backToBack(const QVector<QVector<HeatSeat>> &heats, const QVector<HeatSeat> &before);

// Fewer drivers in two heats in a row, down to `least` where it gets there:
// a driver racing back to back changes places with a driver on the same lane
// in another heat (neither in the other's heat). Each driver keeps his
// number of heats and his lanes, each heat its size and lanes: only who
// races when changes. A seeded local search (moves that leave the count as
// it is are taken too, to get past a standstill), at most `moves` tries.
void reduceBackToBack(QVector<QVector<HeatSeat>> &heats, const QVector<HeatSeat> &before, int least, int moves,
                      QRandomGenerator &rng);
}
