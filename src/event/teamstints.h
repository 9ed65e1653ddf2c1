#pragma once
#include "race/raceevents.h"

#include <QVector>

namespace zvt {

// A team's car in an endurance race: who drove which laps, and its stops.

// From `raceMs` on, `driverId` is in the car (the first change is the
// starting driver, at 0); marked by the race director or by a rule.
struct DriverChange {
    qint64 raceMs = 0;
    int driverId = 0;
};

// A driver's turn at the wheel: laps fromLap..toLap.
struct Stint {
    int driverId = 0;
    int fromLap = 0;
    int toLap = 0;
    int laps = 0;
    qint64 ms = 0;     // the laps' times added up
    qint64 bestMs = 0; // 0: no lap to count as best
    bool tooShort = false; // shorter than the rule's least (the last stint never is)
    bool tooLong = false;  // longer than the rule's most
};

// A refuel: the CU's fuel level rose between two crossings.
struct PitStop {
    int lap = 0;        // the lap it was made in
    qint64 raceMs = 0;  // that lap's crossing
    int fuelBefore = 0; // at the crossing before
    int fuelAfter = 0;  // at this one
    qint64 lostMs = 0;  // the lap's time beyond the car's usual lap (its median)
};

struct StintRules {
    qint64 leastMs = 0; // 0: none
    qint64 mostMs = 0;  // 0: none
};

struct TeamRun {
    QVector<Stint> stints;
    QVector<PitStop> pitStops;
    int laps = 0;
    // Each driver's laps, in the order they first drove.
    QVector<QPair<int, int>> lapsByDriver;
};

// The car's laps (as counted, in lap order) credited to its drivers: a lap
// is the driver's who was in the car when it was completed. Laps before the
// first change go to no driver (0). Fuel rises between crossings are pit
// stops; a lap without a fuel reading (-1) neither makes nor breaks one.
TeamRun teamRun(const QVector<LapCount> &carLaps, QVector<DriverChange> changes, const StintRules &rules = {});
}
