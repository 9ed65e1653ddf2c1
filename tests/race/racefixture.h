#pragma once
// A race on the engine alone: drivers in driverLines, settings, the first CU's
// timing table and a manual clock.
#include "culink/cutables.h"
#include "race/raceengine.h"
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
        zvt::ensureCuTables();
        settings.knockout = false;
        settings.endMode = 1;
    }
    void start(const QString &mode = QStringLiteral("SINGLE RACE"), const QString &laps = QStringLiteral("50"),
               qint64 restSeconds = 300)
    {
        engine.state().restzeit = restSeconds;
        engine.startRace(mode, laps, settings);
    }
    // Puts a lap text in the car's timing cell; the next pass takes it.
    void put(int car, const QString &lap) { zvt::setCuCell(zvt::configform().Dtime, 1, car, lap); }
    bool pass()
    {
        engine.updatelapclocks();
        return engine.processlaps();
    }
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
    zvt::RaceEngine engine;
};
}
