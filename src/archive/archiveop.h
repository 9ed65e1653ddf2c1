#pragma once
#include "archive/pooldriver.h"
#include "race/raceevents.h"

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QVector>

namespace zvt {

// One thing the race archive writes, as the recorder hands it to the
// writer's queue. A race is named by the recorder's token until the writer
// has given it its row in the file; so is an event, by a token of its own
// (eventToken), so the program can save it before it has its row.
//
// The race's operations carry the race's token in `token`; the others
// (events, heat links, the pool) have token 0 and a `request` number that
// comes back with their outcome.
struct ArchiveOp {
    enum class Kind {
        BeginRace, // start, startedAt
        Adopt,     // raceId: the token goes on with a race already in the file
        Lap,       // lap, clockMs
        Event,     // event, row, car, reason, cuTimerMs, raceMs, clockMs
        Finish,    // status, raceMs, standings
        Decide,    // decision
        // An event saved, inserted the first time its token is written, then
        // updated: eventToken (eventId > 0: a row of the file the token goes
        // on with), eventName, eventJson, status, poolDrivers, startedAt
        // (when made; empty: now).
        SaveEvent,
        // A heat of an event run as a race: eventToken (or eventId), heat,
        // raceToken (the recorder's; or raceId for a race of the file).
        LinkHeat,
        AddPoolDriver,    // poolDriver (its id is given by the file)
        ChangePoolDriver, // poolDriver, by its id
        RemovePoolDriver, // poolDriver.id; refused while an event holds him
        // A team race's teams and stint rules (teamsJson), kept with the race
        // of `token`; written anew when given again.
        TeamSetup,
        // The race director marked a driver change: raceMs, row, driver (his
        // index in the team's drivers); numbered in the order posted.
        TeamChange,
        // The club broker's outbox (channel, seq; eventJson the message):
        // a message kept before it is sent, and one the broker confirmed
        // (taken out; the channel's last confirmed seq kept). Nothing is
        // told back.
        OutboxKeep,
        OutboxConfirm,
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

    int request = 0; // the caller's number for the outcome (events, heat links, the pool)
    int eventToken = 0;
    qint64 eventId = 0;
    QString eventName;
    QByteArray eventJson; // compact JSON
    QMap<int, qint64> poolDrivers; // the event's driver id -> his pool id, all of them at each save
    int heat = 0;
    int raceToken = 0;
    PoolDriver poolDriver;
    QByteArray teamsJson; // compact JSON
    int driver = 0;
    QString channel; // the outbox's "club/track"
    qint64 seq = 0;
};
}
