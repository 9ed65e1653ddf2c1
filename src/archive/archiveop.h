#pragma once
#include "race/raceevents.h"

#include <QString>
#include <QVector>

namespace zvt {

// One thing the race archive writes, as the recorder hands it to the
// writer's queue. A race is named by the recorder's token until the writer
// has given it its row in the file.
struct ArchiveOp {
    enum class Kind {
        BeginRace, // start, startedAt
        Adopt,     // raceId: the token goes on with a race already in the file
        Lap,       // lap, clockMs
        Event,     // event, row, car, reason, cuTimerMs, raceMs, clockMs
        Finish,    // status, raceMs, standings
        Decide,    // decision
    };
    Kind kind = Kind::Event;
    int token = 0;
    qint64 postedAtMs = 0; // steady clock, for the commit latency

    RaceStart start;
    QString startedAt;
    qint64 raceId = 0;
    LapCount lap;
    QString event;
    int row = 0;
    int car = 0;
    QString reason;
    qint64 cuTimerMs = -1; // -1: none
    qint64 raceMs = 0;
    qint64 clockMs = 0;
    QString status;
    QVector<StandingLine> standings;
    Decision decision;
};
}
