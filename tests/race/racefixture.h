#pragma once
// A race on the engine alone: drivers in driverLines, settings, a lap feed
// of its own and a manual clock.
#include "culink/cufeed.h"
#include "culink/laptime.h"
#include "race/raceengine.h"
#include "race/racesounds.h"
#include "shell/holders.h"
#include "testsupport.h"

namespace zvttest {

class EngineFixture {
public:
    // Drivers as "name, car, controller" triples in driverLines 0.. (empty: free).
    explicit EngineFixture(const QStringList &driverLines = {"Anna\tRed\t1\t", "Ben\tBlue\t2\t"})
    {
        for (int i = 0; i < driverLines.size(); ++i)
            zvt::tempform().fahrerlist[i] = driverLines.at(i);
        engine.setFeed(&feed);
        engine.setEvents(&events);
        settings.knockout = false;
        settings.endMode = 1;
    }
    void start(const QString &mode = QStringLiteral("SINGLE RACE"), const QString &laps = QStringLiteral("50"),
               qint64 restSeconds = 300)
    {
        engine.state().restzeit = restSeconds;
        engine.startRace(mode, laps, settings);
    }
    // Hands the engine a lap of the first CU port, "3,456" seconds; the
    // next pass takes it.
    void put(int car, const QString &lap, bool afterClockRestart = false)
    {
        zvt::CuLap l;
        l.port = 1;
        l.car = car;
        l.lapMs = zvt::secondsTextToMs(lap).value_or(0);
        l.afterClockRestart = afterClockRestart;
        feed.putLap(l);
    }
    bool pass() { return engine.processlaps(); }
    bool cross(int car, const QString &lap)
    {
        put(car, lap);
        return pass();
    }
    const zvt::BoardRow &row(int r) const { return engine.row(r); }

    TempAppData appdata;
    ScopedManualClock clock;
    RecordingSound sound;
    zvt::RaceSettings settings;
    zvt::CuFeed feed;
    zvt::RaceEvents events;
    zvt::RaceSounds sounds{events}; // the crossings' sounds, as the race control has them
    zvt::RaceEngine engine;
};
}
