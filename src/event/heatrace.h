#pragma once
#include "event/eventtypes.h"
#include "race/raceevents.h"

#include <QVector>
#include <functional>

namespace zvt {

// A heat as a race on the board, and the race back as the heat's results.

// What the event does not know of a driver: his car and flag (from the
// driver list or the pool).
struct HeatCar {
    QString carName;
    QString flagPath;
};

// The grid of a heat: the driver on lane k drives board row k with
// controller k. A seat still waiting for a promoted winner (driver 0) and a
// driver not in `drivers` are left off.
QVector<RaceEntry> heatGrid(const Heat &heat, const QVector<EventDriver> &drivers,
                            const std::function<HeatCar(int driverId)> &carOf = {});

// The heat's results from its race: the driver of each row by its lane;
// laps, total time, place and disqualification from the race's standings
// (the race director's decisions are in them). For a heat over time, the
// thousandths of a lap a car had run beyond its laps when the race ended:
// the time from its last crossing (`laps`, as counted) to `raceEndMs` over
// its usual lap (the median), at most 999; none for a heat over laps, a car
// out before the end, a disqualified car or one without a lap.
QVector<HeatResult> heatResults(const Heat &heat, const QVector<StandingLine> &standings,
                                const QVector<LapCount> &laps, qint64 raceEndMs, bool overTime);
}
