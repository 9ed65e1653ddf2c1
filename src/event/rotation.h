#pragma once
#include "event/eventtypes.h"

#include <QRandomGenerator>
#include <QVector>

namespace zvt::rotation {
// The heats of a rotation, each its seats by lane: every driver races
// `rounds` heats (1..lanes), on `rounds` different lanes (every lane when
// rounds == lanes), in as few heats as that takes, their sizes differing by
// at most one, and two heats in a row sharing as few drivers as heats of
// those sizes can (none when the field allows it).
QVector<QVector<HeatSeat>> plan(const QVector<int> &driverIds, int lanes, int rounds, QRandomGenerator &rng);
}
