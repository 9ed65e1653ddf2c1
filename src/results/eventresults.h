#pragma once
#include "archive/pooldriver.h"
#include "event/eventrun.h"

#include <QJsonObject>
#include <QSqlDatabase>
#include <QString>
#include <QVector>
#include <optional>

namespace zvt {

// An event as the events list shows it.
struct EventSummary {
    qint64 id = 0;
    QString name;
    QString createdAt;    // ISO 8601, local time
    QString updatedAt;
    QString status;       // running, ended, abandoned
    int drivers = 0;      // entered, the withdrawn too
    int heatsRun = 0;     // heats and finals with results
    int heatsPlanned = 0; // heats and the finals planned so far
    QString leader;       // first in the standings; empty before any result
    // Why the event cannot be read (its JSON damaged, a heat's race gone);
    // empty when it reads. The fields above are then the row's own.
    QString error;
};

// The races a heat was run in.
struct HeatRaces {
    int heat = 0;
    QVector<qint64> races; // oldest first
    qint64 counted = 0;    // the race whose results the heat has; 0: the event's own results stand
};

struct EventResult {
    EventSummary summary;
    EventRun run;              // with each heat's results from its race
    QVector<HeatRaces> heats;  // the heats linked to races, by number
    QJsonObject json;          // the event as kept, with those results (its own keys kept)
};

// Reads events and the driver pool out of the race archive (a connection
// the caller opened; read-only is enough).
//
// A heat's results come from the newest race linked to it when that race
// ended: place, laps, total time and disqualification as the race
// director's decisions leave them (raceresults::standings, which gives
// them as raceresults::load does), the thousandths of
// a lap from the event's own results of that heat (a race does not keep
// them). A heat's lanes are the race's board rows: the driver seated on
// lane n drove row n (with controller n). Where the newest race did not end (running, abandoned, cut
// off, not kept) or a heat has no race, the event's own results stand; a
// heat the event has no results for stays to be run.
namespace eventresults {
// Every event, newest first; one that cannot be read is listed with its
// error, never stops the list. A file from before events has none.
QVector<EventSummary> list(QSqlDatabase &db, QString *error = nullptr);
// The events kept as running, newest first: their ids only, nothing read
// from their races (what the program's start asks).
QVector<qint64> runningEvents(QSqlDatabase &db, QString *error = nullptr);
// One event; empty with *error when there is no such event, its JSON is
// damaged, a heat's race is not in the archive or has none of its lanes.
std::optional<EventResult> load(QSqlDatabase &db, qint64 eventId, QString *error = nullptr);
// The pool's drivers by name (then id), with how many events hold each.
QVector<PoolDriver> driverPool(QSqlDatabase &db, QString *error = nullptr);
}
}
