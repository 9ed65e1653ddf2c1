#pragma once
#include "event/eventtypes.h"

#include <QString>
#include <QVector>

namespace zvt {

// The heats of an event in running order (numbered from 1). Every driver
// races the same number of heats; heat sizes differ by at most one, in as
// few heats as the format needs; each driver's lane counts differ by at
// most one; and no driver races two heats in a row where the field allows
// (src/event/README.md says when, and how few otherwise). Randomness only
// from plan.seed. Empty with *error for a field or plan it cannot take:
// fewer than 2 or more than 64 drivers, an id not above 0 or given twice,
// lanes outside 1..6, rounds below 0, above the lanes for a rotation or
// above 20 for groups.
QVector<Heat> planHeats(const QVector<EventDriver> &drivers, const EventPlan &plan, QString *error = nullptr);

// The schedule again after a driver came late or withdrew: `done` (the
// heats run) as they are, then the heats to come, numbered on. Each driver
// of `drivers` ends with the plan's number of heats (a late one too; one no
// longer listed has no more), his lane counts over all his heats differing
// by at most one; the heats to come are as few as the busiest driver or lane
// needs, their sizes differ by at most one, and back to back heats (the
// first one after the last heat run too) are avoided as far as a seeded
// search finds. Groups are not kept: a late driver has heats to make up.
// Empty with *error as for planHeats (one driver is enough here), or when
// `done` holds a final.
QVector<Heat> replanHeats(const QVector<Heat> &done, const QVector<EventDriver> &drivers, const EventPlan &plan,
                          QString *error = nullptr);

}
