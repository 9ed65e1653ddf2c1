#pragma once
#include "event/eventtypes.h"

#include <QRandomGenerator>
#include <QVector>

namespace zvt::heatfill {
// A driver with heats to come: how often he is still to drive each lane
// (index 0 for lane 1).
struct ToDrive {
    int driverId = 0;
    QVector<int> lanes;
};

// The heats to come, in running order, each its seats by lane. As many
// heats as the busiest driver or lane needs and no more; their sizes differ
// by at most one; every driver drives exactly the lanes given. Heat by heat,
// a heat takes first whoever must race in every heat left and each lane
// that must be used in every heat left (so the rest always fits), then
// drivers not in the heat before (the first heat: `before`), then those
// with the most heats still to drive, ties by the generator. Lanes 1..6.
QVector<QVector<HeatSeat>> fill(const QVector<ToDrive> &toDrive, int lanes, const QVector<int> &before,
                                QRandomGenerator &rng);
}
