#pragma once
// A race on the race control with a lap feed of its own, a manual clock and
// an archive file, scripted crossing by crossing: for the tests that cut a
// race off and resume it from the archive.
#include "archive/racearchive.h"
#include "culink/cufeed.h"
#include "race/racecontrol.h"
#include "shell/holders.h"
#include "freshrace.h"
#include "testsupport.h"

#include <QTemporaryDir>
#include <QtTest>
#include <array>
#include <memory>
#include <optional>

namespace zvttest {
using namespace zvt;

// One crossing: after waitMs, car crosses with a lap of lapMs (the CU's
// timer moves on by the same); restart: the CU's clock went back.
struct Crossing {
    qint64 waitMs;
    int car;
    qint64 lapMs;
    bool restart = false;
    int fuel = -1;
};
using Script = QVector<Crossing>;

class ResumeFixture {
public:
    ResumeFixture()
    {
        for (int i = 0; i < 3; ++i)
            tempform().fahrerlist[i] = QStringLiteral("Driver %1\tCar %1\t%1\t").arg(i + 1);
        path = dir.filePath(QStringLiteral("races.db"));
    }
    // The cut points the resume tests try: mode, knock-out, laps, and after
    // how many crossings of the script the race is cut off.
    static void addCutPoints()
    {
        QTest::addColumn<int>("entry");
        QTest::addColumn<QString>("knockout");
        QTest::addColumn<QString>("laps");
        QTest::addColumn<int>("cutAfter");
        QTest::newRow("single race, early") << 3 << "" << "5" << 4;
        QTest::newRow("single race, the leader finished") << 3 << "" << "5" << 16;
        QTest::newRow("serial race, no lap limit") << 4 << "" << "0" << 11;
        QTest::newRow("training") << 1 << "" << "0" << 9;
        QTest::newRow("knock-out, a car out") << 3 << "X" << "0" << 13;
        QTest::newRow("knock-out, before the first lap") << 3 << "X" << "0" << 2;
    }
    // The program started again after the cut: a fresh race core on this
    // fixture's feed, the archive opened anew, and the cut-off race it
    // offers adopted. Empty when the file offers none.
    std::optional<ResumePoint> reopenCutOffRace()
    {
        resetRaceControl();
        resetCuPoller();
        racecontrol().attachPoller();
        useFeed();
        openArchive();
        const auto cut = archive->cutOffRace();
        if (!cut)
            return std::nullopt;
        QString error;
        auto point = archive->resumePoint(cut->id, &error);
        if (!point) {
            qWarning("resume point: %s", qPrintable(error));
            return std::nullopt;
        }
        archive->continueRace(cut->id);
        return point;
    }
    void useFeed() { racecontrol().engine().setFeed(&feed); }
    void openArchive() { archive = std::make_unique<RaceArchive>(path, racecontrol().events(), [this] { return clock.nowMs(); }); }
    void begin(const QString &settingsKnockout, int entry, const QString &laps)
    {
        configform().setupdata[setting::Knockout] = settingsKnockout;
        configform().setupdata[setting::KnockoutMinSeconds] = QStringLiteral("1");
        configform().setupdata[setting::KnockoutMaxSeconds] = QStringLiteral("6");
        useFeed();
        QCOMPARE(chooseRaceMode(entry, QStringLiteral("60"), laps, &racecontrol().parameters()), RaceModeChoice::Started);
        QVERIFY(racecontrol().startFromHandover());
        racecontrol().processlaps();
    }
    void run(const Script &script, int from, int to)
    {
        for (int i = from; i < to && racecontrol().running(); ++i) {
            const Crossing &c = script.at(i);
            clock.advance(c.waitMs);
            racecontrol().processlaps(); // lap clocks past a knock-out maximum
            if (!racecontrol().running())
                break;
            qint64 &timer = cuTimer[size_t(c.car)];
            timer = c.restart ? c.lapMs : timer + c.lapMs;
            CuLap lap;
            lap.port = 1;
            lap.car = c.car;
            lap.lapMs = c.lapMs;
            lap.cuTimerMs = timer;
            lap.afterClockRestart = c.restart;
            feed.putLap(lap);
            if (c.fuel >= 0)
                feed.putFuel(1, c.car, c.fuel);
            racecontrol().processlaps();
        }
    }

    zvttest::TempAppData appdata;
    zvttest::ScopedManualClock clock;
    zvttest::RecordingSound sound;
    zvttest::FreshRaceCore core;
    QTemporaryDir dir;
    QString path;
    CuFeed feed;
    std::array<qint64, 9> cuTimer{};
    std::unique_ptr<RaceArchive> archive;
};

inline Script knockoutScript()
{
    // Car 3 stops after two laps: out, no crossing within 6 s.
    return {{900, 1, 0}, {100, 2, 0}, {100, 3, 0}, {4000, 1, 4000, false, 12}, {200, 2, 4100}, {300, 3, 4300},
            {3600, 1, 3900, false, 11}, {500, 2, 4200}, {100, 3, 4100}, {3500, 1, 3700}, {400, 2, 3800},
            {3800, 1, 3500}, {200, 2, 3600, true}, {3400, 1, 3300, false, 9}, {700, 2, 4000}};
}

inline Script raceScript()
{
    return {{500, 1, 0}, {200, 2, 0}, {300, 3, 0}, {4000, 1, 4000}, {100, 2, 3900}, {400, 3, 4100},
            {3900, 1, 3900, false, 14}, {150, 2, 3750}, {300, 3, 3800}, {3700, 1, 3800}, {100, 2, 3700, true},
            {4000, 3, 4300}, {100, 1, 4000}, {300, 2, 4100}, {3600, 3, 3600}, {200, 1, 3950}, {300, 2, 3700},
            {3800, 3, 3700}, {100, 1, 3900}, {300, 2, 3900}};
}
}
