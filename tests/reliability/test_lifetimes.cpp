// Objects that end while their own code still runs: the race timers closed
// by the step they are running (the CU falls silent and the race control
// screen goes with its timers).
#include "culink/cupoll.h"
#include "culink/fakecuport.h"
#include "race/racecontrol.h"
#include "race/racetimers.h"
#include "shell/holders.h"
#include "freshrace.h"
#include "testsupport.h"

#include <QtTest>

using namespace zvt;

class TestLifetimes : public QObject {
    Q_OBJECT
private slots:
    void raceTimers_deletedByTheirOwnStep_stopCleanly()
    {
        zvttest::TempAppData appdata;
        zvttest::FreshRaceCore core;
        zvttest::FakeCuPort port; // never answers: the CU is declared out
        ConfigForm &cf = configform();
        cf.cuports = QStringLiteral("1");
        cf.portlist = QStringList{QString(), QStringLiteral("1")};
        cf.MSComm[1] = &port;
        tempform().fahrerlist[0] = QStringLiteral("Anna\tRed\t1\t");

        RaceController &race = racecontrol();
        QCOMPARE(chooseRaceMode(3, QStringLiteral("5"), QStringLiteral("50"), &race.parameters()),
                 RaceModeChoice::Started);
        auto *timers = new RaceTimers(race);
        bool held = false;
        // Inside the poll step: the screen that owns the timers goes.
        connect(&race, &RaceController::startLightNeeded, this, [&] {
            held = true;
            delete timers;
            timers = nullptr;
        });
        QVERIFY(race.startFromHandover());
        QTRY_VERIFY_WITH_TIMEOUT(held, 3000);
        QVERIFY(cupoller().holding());
        QTest::qWait(120); // nothing runs on
        QCOMPARE(race.activities(), 0);

        cupoller().abandonHold();
        cf.MSComm[1] = nullptr;
    }
};

QTEST_GUILESS_MAIN(TestLifetimes)
#include "test_lifetimes.moc"
