#pragma once
#include "event/eventtypes.h"

#include <QVector>

namespace zvt::heatsizes {
// The sizes of `heats` heats sharing `seats` seats: each the share rounded
// down or up, in the order that makes two heats in a row share the fewest
// drivers: the larger heats first and last, the others spread between.
QVector<int> ordered(int seats, int heats);

// The fewest drivers that heats of these sizes, in this order, must share
// with the heat after them, for `drivers` drivers: two heats in a row share
// at least a + b - drivers.
int leastShared(const QVector<int> &sizes, int drivers);

// Drivers in a heat and in the next one (each such pair of seats once).
int backToBack(const QVector<Heat> &heats);
// The same for the seats of `next` after the heat `before`.
int shared(const QVector<HeatSeat> &before, const QVector<HeatSeat> &next);
}
