#pragma once
#include "event/eventrun.h"
#include "eventday/eventday.h"
#include "eventday/evententrant.h"

#include <QByteArray>
#include <QString>
#include <QVector>

#include <optional>

namespace zvt {

// An event written down beforehand, as a small JSON file: what
// EventDay::begin takes. Tools (zvt-replay --event) start an event from it.
//
//   {"name": "Club night",
//    "drivers": [{"name": "Anna", "car": "Red 7", "number": 7, "seeding": 1}, ...],
//    "format": "rotation",            rotation (default) or groups
//    "lanes": 6,                      cars in use, 1..6 (default 6)
//    "rounds": 3,                     heats per driver; 0 (default): once per lane, groups one round
//    "order": "random",               groups: random (default), seeding or number
//    "scoring": "distance",           distance (default) or points, with
//    "points": [10, 8, 6, 5, 4, 3],   by place in a heat (or "10,8,6,5,4,3")
//    "finals": {"count": 2, "promote": true},   0..3 finals (default none); the
//                                     lower final's winner moves up (default true)
//    "heat": {"minutes": 5, "laps": 0},   each heat's race time (a number or
//                                     "2,5") and laps (0, the default: on time)
//    "seed": 1}                       the planner's seed (default 0)
//
// Only "name" and "drivers" are needed. A driver needs a name (names differ:
// the board and the results know drivers by them); car, number and seeding
// (lower is better, 0 none) may be left out.
struct EventPlanFile {
    QString name;
    QVector<EventEntrant> entrants; // ids 1.. in the file's order
    EventPlan plan;
    EventScoring scoring;
    FinalsPlan finals;
    HeatLength length;
};

namespace eventplanfile {
// Nothing, with the reason in *error, for text that is no such plan: bad
// JSON, a key this reader does not know (a typing error would otherwise go
// unnoticed), a value of the wrong kind or out of its range. The field's
// own limits (2 to 64 drivers, rounds up to the lanes) are the planner's:
// EventDay::begin refuses them with its reason.
std::optional<EventPlanFile> parse(const QByteArray &json, QString *error = nullptr);
std::optional<EventPlanFile> read(const QString &path, QString *error = nullptr);
}
}
