#pragma once
#include "race/raceevents.h"

#include <QVector>

namespace zvt {

// What a race that was cut off (a crash, a power cut, the program closed)
// needs to go on where it was: how it started, which cars had crossed the
// line, every counted lap and every car out, as the race events told them.
struct ResumePoint {
    struct Started {
        int row = 0;
        int car = 0;
        qint64 cuTimerMs = 0;
        qint64 raceMs = 0;
    };
    struct Out {
        int row = 0;
        RaceEvents::OutReason why = RaceEvents::OutReason::Finished;
        qint64 raceMs = 0;
    };

    // A pause or a hold: the race time stands from its beginning to its end.
    struct Stop {
        qint64 raceMs = 0;       // race time when it began
        qint64 clockMs = 0;      // the program's clock then
        qint64 endClockMs = -1;  // the clock when the race went on; -1: not before the cut
        bool takenOff = false;   // a pause or the CU's stop: taken off each car's next lap
    };

    RaceStart start;
    QVector<Started> started;
    QVector<LapCount> laps; // each row's laps in lap order
    QVector<Out> outs;
    QVector<Stop> stops;    // in race order; none after raceMs's crossing of an earlier cut
    QVector<Decision> decisions; // the race director's, undos included, in the order made
    qint64 raceMs = 0;      // the race time it goes on from: its newest crossing's
    qint64 clockMs = 0;     // the program's clock then (a replay's: trace time)
};

// What the race's timers were at the resume point. The race clock ticks
// once at the start and then every second while the race runs; a pause or
// a hold stops it, and it starts a new second when the race goes on. The
// CU poll, every 50 ms, likewise starts afresh when the race goes on.
struct ResumeTiming {
    qint64 raceClockTicks = 1;  // ticks so far, the start's included
    qint64 nextTickRaceMs = 0;  // race time of the race clock's next tick
    qint64 wentOnClockMs = 0;   // the clock when the race last went on (start: 0)
};
ResumeTiming resumeTiming(const ResumePoint &point);

// Pause still to be taken off the next lap of a row's car: the pauses and
// CU stops that ended after its newest crossing. reread: the crossings
// after the resume point come again (a replay reads its trace again from
// there), and so do the stops among them.
qint64 pauseToTakeOff(const ResumePoint &point, int row, bool reread);
}
