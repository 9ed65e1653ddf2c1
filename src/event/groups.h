#pragma once
#include "event/eventtypes.h"

#include <QRandomGenerator>
#include <QVector>

namespace zvt::groups {
// The heats of a group event in running order: the drivers split into the
// fewest groups of at most `lanes` (sizes differing by at most one), one
// heat per group and round, the groups in the same order every round (so
// no driver races two heats in a row when there are two groups or more).
// A driver's lanes move on by one each round: over the rounds he drives
// every lane as often as any other, give or take one.
QVector<Heat> plan(const QVector<EventDriver> &drivers, const EventPlan &plan, int rounds, QRandomGenerator &rng);
}
