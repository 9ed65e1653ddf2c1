#pragma once
#include "race/raceevents.h"

#include <QSqlDatabase>
#include <QString>
#include <QVector>
#include <optional>

namespace zvt {

// A past race as the results list shows it.
struct RaceSummary {
    qint64 id = 0;
    QString startedAt;    // ISO 8601, local time
    int modeEntry = 0;    // 1 training, 3 single, 4 serial
    QString modeWord;
    int targetLaps = 0;   // 0: no lap limit
    qint64 raceTimeMs = 0;
    bool knockout = false;
    QString status;       // ended, abandoned, interrupted, running, not kept
    int drivers = 0;
    int laps = 0;         // the leader's
    QString winner;       // first place; empty before any lap
};

// One driver's race.
struct DriverResult {
    StandingLine standing; // place, row, driver, car, laps, total, best and its lap, out
    int car = 0;
    QString controller;
    QString flag;          // the flag's file name, empty for none
    QVector<LapCount> laps; // in lap order, as the race director's decisions leave them
    QVector<LapCount> countedLaps; // as the CU counted them
    QString outReason;     // finished, too slow, too fast, no crossing; empty if not out
};

// One past race in full.
struct RaceResult {
    RaceSummary summary;
    QVector<DriverResult> drivers; // in final place order
    // Lap chart: position[i][n] is the place of drivers[i] after lap n + 1
    // (by the race time each car completed that lap); 0 once it has no such lap.
    QVector<QVector<int>> positions;
    qint64 fastestMs = 0;          // the race's best lap (0 ms may be one); 0 for none
    int fastestDriver = -1;        // index into drivers; -1: no best lap in the race
    QVector<Decision> decisions;   // the race director's, undos included, in the order made
};

// A race's standings alone: each driver's standing and car as load() gives
// them (no laps, lap chart or decisions).
struct RaceStandings {
    qint64 id = 0;
    QString status;
    QVector<DriverResult> drivers; // in final place order
};

// A best lap ever: of a driver, of a car, or of all.
struct LapRecord {
    QString name;        // the driver's or the car's; empty for the all-time record
    qint64 lapMs = 0;
    QString driver;      // who drove it
    QString carName;
    qint64 raceId = 0;
    int lap = 0;
    QString startedAt;   // the race's start
};

struct Records {
    LapRecord allTime;          // lap 0: no lap yet (a lap's time may be 0)
    QVector<LapRecord> drivers; // fastest first
    QVector<LapRecord> cars;    // fastest first
};

// Reads races out of the race archive (a connection the caller opened).
namespace raceresults {
// Every race, newest first.
QVector<RaceSummary> list(QSqlDatabase &db, QString *error = nullptr);
// One race; empty with *error when there is no such race or the file cannot
// be read. The standings are the stored ones of an ended race, otherwise
// worked out from its laps by the board's own ranking.
std::optional<RaceResult> load(QSqlDatabase &db, qint64 raceId, QString *error = nullptr);
// The standings of one race as load() gives them, quicker where it can: an
// ended race with its stored standings whole and no decision of the race
// director is its stored order with its laps counted and added up by
// SQLite; any other race is loaded in full.
std::optional<RaceStandings> standings(QSqlDatabase &db, qint64 raceId, QString *error = nullptr);
// Best laps ever, over every race's best laps (never a lap across a CU
// clock restart or a resume's gap, which are never best laps, nor a lap the
// race director struck or the one after it, whose time it cut short).
Records records(QSqlDatabase &db, QString *error = nullptr);
// The race director decides after a race (a connection that may write):
// the decision (see completeDecision) is kept with the race, at its end's
// race time, and an ended race's standings are written anew (so are the
// series it is in, which read them). Returns the decision as made; empty
// with *error for a race still running, no such race or driver, or a
// decision that cannot be made.
std::optional<Decision> decide(QSqlDatabase &db, qint64 raceId, Decision d, QString *error = nullptr);
// Deletes a race and everything of it (laps, events, drivers, standings,
// its places in series); a race still running, or one an event's heat was
// run in, is refused.
bool remove(QSqlDatabase &db, qint64 raceId, QString *error = nullptr);
}
}
