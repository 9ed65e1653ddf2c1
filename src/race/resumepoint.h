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

    RaceStart start;
    QVector<Started> started;
    QVector<LapCount> laps; // each row's laps in lap order
    QVector<Out> outs;
    qint64 raceMs = 0;      // the race time it goes on from: its newest crossing's
    qint64 clockMs = 0;     // the program's clock then (a replay's: trace time)
};
}
