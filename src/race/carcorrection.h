#pragma once
#include "race/decision.h"
#include "race/raceevents.h"

#include <QString>
#include <QVector>

namespace zvt {

// A car's race with the race director's decisions applied.
struct CarVerdict {
    QVector<LapCount> laps; // as corrected, numbered from 1: lap, lapMs, totalMs, raceMs, flags, personalBest
    int lapsDriven = 0;     // laps.size()
    qint64 lapsMs = 0;      // the corrected laps added up
    int rankedLaps = 0;     // driven less the lap penalties, never below 0
    qint64 rankedMs = 0;    // lapsMs plus the time penalties
    qint64 penaltyMs = 0;   // time penalties, and stop-and-gos not served
    int penaltyLaps = 0;
    int warnings = 0;
    bool disqualified = false;
    int stopGoOpen = 0;     // still to be served
    bool hasBest = false;   // a best lap may take 0 ms
    qint64 bestMs = 0;
    int bestLap = 0;
    bool corrected = false; // some decision is in force for the car
};

// Applies a car's decisions in force (decisionsInForce, this car's only, in
// the order made) to its laps as counted (lap 1 first). eliminatedLap: the
// lap with which a knock-out put the car out (never a best lap), 0 for none.
// raceOver: a stop-and-go not served by now adds its time.
CarVerdict correctCar(const QVector<LapCount> &counted, const QVector<Decision> &decisions, int eliminatedLap,
                      bool raceOver);

// The decisions among these that are row's, in their order.
QVector<Decision> decisionsOfRow(const QVector<Decision> &decisions, int row);
// The car as the verdict leaves it: laps and total as ranked, last and
// best lap, mark.
CorrectedCar correctedCar(int row, const CarVerdict &v);

// The car's usual lap: the median of its laps that were timed whole (none
// across a pause, a hold, a resume or a restart of the CU's clock); 0 for none.
qint64 medianLapMs(const QVector<LapCount> &counted);

// A decision as it is made: defaults filled in (a lap added: split at the
// car's usual lap, or in half where that does not fit; a lap struck: the
// newest; a stop-and-go: the usual lap it is measured against) and checked
// against the car's laps as counted and the decisions in force. A lap is
// split from its start as the board shows it (the crossing before it that
// is not struck). Empty with *error when it cannot be made (no such lap, no
// time, a split outside the lap).
std::optional<Decision> completeDecision(Decision d, const QVector<LapCount> &counted,
                                         const QVector<Decision> &inForce, QString *error);

// The decisions' mark beside the driver: "DSQ" for a disqualified car,
// else what applies of "+10 s", "-1 L", "S&G", "W" (warnings: "W2"); empty
// for none.
QString penaltyMark(const CarVerdict &v);
// "+10 s", "+2,5 s".
QString penaltySecondsText(qint64 ms);
}
