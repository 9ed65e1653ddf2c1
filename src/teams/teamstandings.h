#pragma once
#include "teams/teamsetup.h"

#include <QVector>

namespace zvt {

// What a driver of a team drove: laps credited to him and their times added up.
struct DriverShare {
    QString name;
    int laps = 0;
    qint64 ms = 0;
};

// A driver's turn at the wheel, laps fromLap..toLap of the car.
struct TeamStint {
    int driver = 0;    // index in the team's drivers
    int fromLap = 0;
    int toLap = 0;
    int laps = 0;
    qint64 ms = 0;     // the laps' times added up
    qint64 bestMs = 0; // 0: no lap counts as best (after a pause, a resume)
    bool tooShort = false; // shorter than the least stint (the last stint never is)
    bool tooLong = false;  // longer than the most stint
};

// A team as it stands in the race.
struct TeamStanding {
    int place = 0;
    int team = 0;              // index in the setup's teams
    QString name;
    int row = 0;
    int laps = 0;              // the car's laps
    qint64 lastLapRaceMs = 0;  // race time of its last lap (0: none)
    QVector<DriverShare> drivers; // every driver of the team, in the team's order
    QVector<TeamStint> stints;
    QVector<PitStop> pitStops; // from the car's fuel rising between crossings
    qint64 pitMs = 0;          // the stops' time beyond the car's usual lap, added up
    int driverInCar = 0;       // index in the team's drivers
};

// The teams of a race from the car's counted laps (any rows, any order;
// rows without a team are left out) and the director's changes (a change
// takes effect for the crossings from its race time on; every team's first
// driver is in the car from the start). Ordered by laps, then by who
// completed the last of them first; a team without laps last, in the
// setup's order. Places 1, 2, ...
QVector<TeamStanding> teamStandings(const TeamSetup &setup, const QVector<TeamChange> &changes,
                                    const QVector<LapCount> &laps);
}
