#include "racefixture.h"

#include <QtTest>

using namespace zvt;
using zvttest::EngineFixture;

class TestRaceEngine : public QObject {
    Q_OBJECT
private slots:
    void start_rowsFromDriverSlots()
    {
        EngineFixture f({"Anna\tRed\t1\tat.gif", QString(), "\t\t\t", "Dora\tGreen\tA\t", "Short line"});
        QDir().mkpath(f.appdata.zvt("_FLAGGEN"));
        zvttest::writeAll(f.appdata.zvt("_FLAGGEN/at.gif"), "GIF89a");
        f.start();
        QCOMPARE(f.row(1).drivername, QStringLiteral("Anna"));
        QCOMPARE(f.row(1).car, 1);
        QVERIFY(f.row(1).flagPath.endsWith(QLatin1String("_FLAGGEN/at.gif")));
        QCOMPARE(f.row(1).geszeitText(), QStringLiteral("0"));
        QVERIFY(!f.row(2).hasDriver());
        QVERIFY(!f.row(3).hasDriver()); // four empty fields: a free slot
        QCOMPARE(f.row(4).car, 0);      // controller "A"
        QCOMPARE(f.row(5).drivername, QStringLiteral("Short line"));
        QCOMPARE(f.row(5).id, QString());
        QCOMPARE(f.row(1).lapsText(), QString());
        // Every driver has a standings row, gaps or not, in board order.
        const Standings &g = f.engine.posgrid();
        QCOMPARE(g.rowCount(), 3);
        QCOMPARE(g.text(1, 1), QStringLiteral("Dora"));
        QCOMPARE(g.text(2, 0), QStringLiteral("000000/99999,999"));
        QCOMPARE(g.text(2, 3), QStringLiteral("99999,999"));
        QCOMPARE(f.engine.state().aktlap, QStringLiteral("50"));
    }

    void start_flagOnlyAPlainFileOfTheFlagsFolder()
    {
        EngineFixture f({"Anna\tRed\t1\t../outside.gif", "Ben\tBlue\t2\tmissing.gif"});
        QDir().mkpath(f.appdata.zvt("_FLAGGEN"));
        zvttest::writeAll(f.appdata.zvt("outside.gif"), "GIF89a");
        f.start();
        QCOMPARE(f.row(1).flagPath, QString());
        QCOMPARE(f.row(2).flagPath, QString());
    }

    void firstCrossing_startsTheCarOnly()
    {
        EngineFixture f;
        f.start();
        QVERIFY(!f.cross(2, QStringLiteral("101,000")));
        QCOMPARE(f.row(2).lapsText(), QStringLiteral("0"));
        QCOMPARE(f.row(2).lasttimeText(), QStringLiteral("0,000"));
        QCOMPARE(f.row(2).ftimeText(), QString());
        QVERIFY(f.row(2).legende.isEmpty());
        QCOMPARE(f.row(2).geszeitText(), QStringLiteral("0"));
        QCOMPARE(f.engine.posgrid().text(1, 0), QStringLiteral("000000/99999,999"));
        QCOMPARE(configform().Dtime.text(1, 2), QString());
        QCOMPARE(f.sound.calls.size(), 1);
        QVERIFY(f.sound.calls.at(0).first.endsWith(QLatin1String("passing.wav")));
        QCOMPARE(f.sound.calls.at(0).second, channelName(202));
    }

    void countedLaps_lastTotalBestAndLapList()
    {
        EngineFixture f;
        f.start();
        f.cross(1, QStringLiteral("5,000"));
        f.clock.advance(3456);
        f.cross(1, QStringLiteral("3,456"));
        QCOMPARE(f.row(1).lapsText(), QStringLiteral("1"));
        QCOMPARE(f.row(1).lasttimeText(), QStringLiteral("3,456"));
        QCOMPARE(f.row(1).ftimeText(), QStringLiteral("3,456"));
        QVERIFY(f.row(1).ftimeVisible());
        QCOMPARE(f.row(1).flapText(), QStringLiteral("1"));
        QCOMPARE(f.row(1).legende, QStringList{"0003,456"});
        f.cross(1, QStringLiteral("4,000"));
        f.cross(1, QStringLiteral("3,001"));
        QCOMPARE(f.row(1).geszeitText(), QStringLiteral("10,457"));
        QCOMPARE(f.row(1).ftimeText(), QStringLiteral("3,001"));
        QCOMPARE(f.row(1).flapText(), QStringLiteral("3"));
        QCOMPARE(f.row(1).legende.last(), QStringLiteral("0003,001"));
        QCOMPARE(f.engine.state().aktlap, QStringLiteral("47"));
        const Standings &g = f.engine.posgrid();
        QCOMPARE(g.text(0, 0), QStringLiteral("000003/99989,542"));
        QCOMPARE(g.text(0, 3), QStringLiteral("00003,001"));
        QCOMPARE(g.text(0, 4), QStringLiteral("3"));
        QCOMPARE(g.text(0, 5), QStringLiteral("10,457"));
        QCOMPARE(f.row(1).pos, QStringLiteral("1"));
        QCOMPARE(f.row(1).lfdzeitText(), QStringLiteral("0,000")); // stamp moved at the crossing
    }

    // Laps of each car after their first crossing; expected board order.
    void rankcars_order_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QStringList>("laps1");
        QTest::addColumn<QStringList>("laps2");
        QTest::addColumn<QStringList>("laps3");
        QTest::addColumn<QString>("positions"); // pos of rows 1, 2, 3
        QTest::newRow("more laps first") << "SINGLE RACE" << QStringList{"4,0"} << QStringList{"4,0", "4,0"}
                                         << QStringList{} << "2,1,3";
        QTest::newRow("equal laps: smaller total first")
            << "SINGLE RACE" << QStringList{"4,2", "4,1"} << QStringList{"4,0", "4,2"} << QStringList{"5,0", "5,0"}
            << "2,1,3";
        QTest::newRow("equal texts keep board order")
            << "SERIAL RACE" << QStringList{"4,0"} << QStringList{} << QStringList{"4,0"} << "1,3,2";
        QTest::newRow("training: best lap first, none last")
            << "TRAINING" << QStringList{"4,5", "3,9"} << QStringList{} << QStringList{"4,0", "4,0", "4,0"}
            << "1,3,2";
    }
    void rankcars_order()
    {
        QFETCH(QString, mode);
        QFETCH(QStringList, laps1);
        QFETCH(QStringList, laps2);
        QFETCH(QStringList, laps3);
        QFETCH(QString, positions);
        EngineFixture f({"Anna\tRed\t1\t", "Ben\tBlue\t2\t", "Cleo\tGold\t3\t"});
        f.start(mode);
        const QList<QStringList> laps{laps1, laps2, laps3};
        for (int car = 1; car <= 3; ++car) {
            f.cross(car, QStringLiteral("1,000")); // first crossing
            for (const QString &l : laps.at(car - 1))
                f.cross(car, l);
        }
        QCOMPARE(QStringList({f.row(1).pos, f.row(2).pos, f.row(3).pos}).join(','), positions);
    }

    void controllerA_neverCountsALap()
    {
        EngineFixture f({"Anna\tRed\tA\t"});
        f.start();
        for (int c = 0; c <= 8; ++c)
            f.put(c, QStringLiteral("4,000"));
        f.pass();
        f.pass();
        QCOMPARE(f.row(1).lapsText(), QString());
        QCOMPARE(f.row(1).pos, QString());
        QCOMPARE(configform().Dtime.text(1, 1), QStringLiteral("4,000")); // no row takes car 1
    }

    // Knock-out 3,20 .. 4,80: laps outside eliminate, still counted.
    void knockout_lapOutsideRangeEliminates_data()
    {
        QTest::addColumn<QString>("lap");
        QTest::addColumn<bool>("out");
        QTest::newRow("3,100 too short") << "3,100" << true;
        QTest::newRow("3,200 minimum") << "3,200" << false;
        QTest::newRow("4,800 maximum") << "4,800" << false;
        QTest::newRow("4,801 too long") << "4,801" << true;
    }
    void knockout_lapOutsideRangeEliminates()
    {
        QFETCH(QString, lap);
        QFETCH(bool, out);
        EngineFixture f;
        f.settings.knockout = true;
        f.start();
        QVERIFY(f.row(1).lapClockVisible);
        f.cross(1, QStringLiteral("2,000"));
        f.cross(2, QStringLiteral("2,000"));
        f.cross(1, lap);
        QCOMPARE(f.row(1).out, out);
        QCOMPARE(f.row(1).lapsText(), QStringLiteral("1"));
        QCOMPARE(f.row(1).lasttimeText(), lap);
        QCOMPARE(f.row(1).legende.size(), 1);
        QCOMPARE(f.row(1).ftimeVisible(), !out); // first counted lap: no best when out
        QCOMPARE(f.row(1).ftimeText(), out ? QStringLiteral("99999,999") : lap);
        // An eliminated car's later crossings are dropped.
        f.cross(1, QStringLiteral("4,000"));
        QCOMPARE(f.row(1).lapsText(), out ? QStringLiteral("1") : QStringLiteral("2"));
    }

    void knockout_runningClockAboveMaximumEliminates()
    {
        EngineFixture f;
        f.settings.knockout = true;
        f.start();
        f.clock.advance(4800);
        f.pass();
        QVERIFY(!f.row(1).out);
        QCOMPARE(f.row(1).lfdzeitText(), QStringLiteral("4,800"));
        f.clock.advance(1);
        f.pass(); // before its first crossing too
        QVERIFY(f.row(1).out);
        QVERIFY(f.row(2).out);
        QVERIFY(!f.row(3).out); // no driver, no clock
        // Outside knock-out races the clocks only run.
        EngineFixture g;
        g.start();
        g.clock.advance(60000);
        g.pass();
        QVERIFY(!g.row(1).out);
    }

    void knockout_overWhenEveryStartedCarIsOut()
    {
        EngineFixture f({"Anna\tRed\t1\t", "Ben\tBlue\t2\t", "Cleo\tGold\t3\t"});
        f.settings.knockout = true;
        f.start();
        f.cross(1, QStringLiteral("1,000"));
        f.cross(2, QStringLiteral("1,000"));
        QVERIFY(!f.cross(1, QStringLiteral("3,100")));
        // The last started car out: over, though car 3 never started.
        QVERIFY(f.cross(2, QStringLiteral("9,000")));
    }

    // The end state of a pass is the one left by the last row that crossed.
    void endState_lastCrossingOfThePassDecides()
    {
        EngineFixture f;
        f.settings.knockout = true;
        f.start();
        f.cross(1, QStringLiteral("1,000"));
        f.put(1, QStringLiteral("3,100")); // row 1 out: nobody started is running...
        f.put(2, QStringLiteral("1,000")); // ...until row 2 starts in the same pass
        QVERIFY(!f.pass());
        QVERIFY(f.row(1).out);
        QCOMPARE(f.row(2).lapsText(), QStringLiteral("0"));
    }

    void endMode1_fiftyLaps_eachCarFinishesAtItsNextCrossing()
    {
        EngineFixture f({"Anna\tRed\t1\t", "Ben\tBlue\t2\t", "Cleo\tGold\t3\t"});
        f.start(QStringLiteral("SINGLE RACE"), QStringLiteral("50"));
        f.cross(1, QStringLiteral("1,000"));
        f.cross(2, QStringLiteral("1,000"));
        for (int lap = 1; lap <= 49; ++lap) {
            f.put(1, QStringLiteral("4,000"));
            f.put(2, QStringLiteral("4,100"));
            QVERIFY(!f.pass());
        }
        QCOMPARE(f.engine.state().aktlap, QStringLiteral("1"));
        QVERIFY(!f.cross(1, QStringLiteral("4,000")));
        QCOMPARE(f.engine.state().aktlap, QStringLiteral("0"));
        QVERIFY(f.row(1).out);
        QVERIFY(!f.row(2).out);
        QVERIFY(!f.cross(1, QStringLiteral("4,000"))); // finished: dropped
        QCOMPARE(f.row(1).lapsText(), QStringLiteral("50"));
        QVERIFY(f.cross(2, QStringLiteral("4,100"))); // last started car: over
        QVERIFY(f.row(2).out);
        QVERIFY(!f.row(3).out); // never started, never struck through
        QCOMPARE(f.row(2).lapsText(), QStringLiteral("50"));
    }

    void endMode2_firstCrossingAfterLimitEndsAll()
    {
        EngineFixture f;
        f.settings.endMode = 2;
        f.start(QStringLiteral("SINGLE RACE"), QStringLiteral("2"));
        f.cross(1, QStringLiteral("1,000"));
        f.cross(2, QStringLiteral("1,000"));
        f.cross(1, QStringLiteral("4,000"));
        QVERIFY(f.cross(1, QStringLiteral("4,000")));
        for (int r = 1; r <= 6; ++r)
            QVERIFY(f.row(r).out);
        QCOMPARE(f.row(2).lapsText(), QStringLiteral("0"));
    }

    void timeLimit_waitsForACrossing()
    {
        EngineFixture f;
        f.settings.endMode = 2;
        f.start(QStringLiteral("SINGLE RACE"), QStringLiteral("0"), 0);
        for (int i = 0; i < 5; ++i)
            QVERIFY(!f.pass());
        QVERIFY(f.cross(1, QStringLiteral("1,000")));
    }

    void targetLapsZero_counterCountsLeaderLapsUp()
    {
        EngineFixture f;
        f.start(QStringLiteral("SINGLE RACE"), QStringLiteral("0"));
        QCOMPARE(f.engine.state().aktlap, QStringLiteral("0"));
        f.cross(1, QStringLiteral("1,000"));
        for (int i = 0; i < 3; ++i)
            QVERIFY(!f.cross(1, QStringLiteral("4,000")));
        f.cross(2, QStringLiteral("1,000"));
        f.cross(2, QStringLiteral("4,000"));
        QCOMPARE(f.engine.state().aktlap, QStringLiteral("3"));
        QVERIFY(!f.row(1).out);
    }

    void fuel_gaugeRedrawnWhenTankDiffers()
    {
        EngineFixture f;
        f.start();
        ConfigForm &cf = configform();
        setCuCell(cf.Dtank, 1, 1, QStringLiteral("7"));
        setCuCell(cf.Dtankalt, 1, 1, QStringLiteral("8"));
        f.pass();
        QCOMPARE(f.row(1).fuel, 7);
        QCOMPARE(f.row(1).gaspercent, QStringLiteral("47%"));
        QCOMPARE(f.row(2).gaspercent, QString());
        QCOMPARE(fuelPercentText(0), QStringLiteral("0%"));
        QCOMPARE(fuelPercentText(1), QStringLiteral("7%"));
        QCOMPARE(fuelPercentText(15), QStringLiteral("100%"));
    }
};

QTEST_GUILESS_MAIN(TestRaceEngine)
#include "test_raceengine.moc"
