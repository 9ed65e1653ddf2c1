#pragma once
#include "event/eventtypes.h"

#include <QVector>

namespace zvt::heatorder {
// A result with the place it counts for in its heat.
struct Finisher {
    HeatResult result;
    int place = 0; // 1..; 0: disqualified or no place
};

// The results of one heat in finishing order: those placed, by place (a
// disqualified one does not hold a place: those behind move up; equal places
// share), then those without a place, then the disqualified, each in the
// order given. Only the first result of a driver in the heat counts.
QVector<Finisher> finishers(const QVector<HeatResult> &results, int heat);

// The driver who won the heat (place 1, not disqualified); 0 for none.
int winner(const QVector<HeatResult> &results, int heat);
}
