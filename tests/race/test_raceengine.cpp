/*
 * Drives the race engine through EngineFixture and checks what the engine writes back to board
 * rows, standings and listeners. The fixture holds driver lines, settings, a clock that moves only
 * through advance, a feed of controller lap and fuel messages, and a recorder of played sounds.
 * Each test builds a fixture, calls start with a mode and target, then feeds crossings with cross,
 * or queues them with put and hands them over with pass. Both cross and pass return whether the
 * race is over. Because the clock never moves on its own, every lap, running clock and race time
 * below is exact to the millisecond. The last test holds ranksAhead and the Standings table to one
 * ordering rule.
 */
#include "racefixture.h"
#include "race/ranking.h"
#include "race/standings.h"

#include <QtTest>

using namespace zvt;
using zvttest::EngineFixture;

// Each slot builds its own EngineFixture, so no race state carries from one test into the next.
class TestRaceEngine : public QObject {
    Q_OBJECT
private slots:
    void start_rowsFromDriverSlots()
    {
        // Driver lines are tab-separated: a name, a label, the controller and a flag file name.
        // The five lines cover a full line, an empty line, four empty fields, a non-numeric
        // controller and a line with no tabs.
        EngineFixture f({"Anna\tRed\t1\tat.gif", QString(), "\t\t\t", "Dora\tGreen\tA\t", "Short line"});
        // A flag path is set only when the named file exists inside _FLAGGEN, so the test creates
        // it before start.
        QDir().mkpath(f.appdata.zvt("_FLAGGEN"));
        zvttest::writeAll(f.appdata.zvt("_FLAGGEN/at.gif"), "GIF89a");
        f.start();
        QCOMPARE(f.row(1).drivername, QStringLiteral("Anna"));
        QCOMPARE(f.row(1).car, 1);
        QVERIFY(f.row(1).flagPath.endsWith(QLatin1String("_FLAGGEN/at.gif")));
        // The total reads "0" from the start, while lapsText stays empty until the car's first
        // crossing.
        QCOMPARE(f.row(1).geszeitText(), QStringLiteral("0"));
        QVERIFY(!f.row(2).hasDriver());
        QVERIFY(!f.row(3).hasDriver()); // four empty fields: a free slot
        // Controller "A" gives car 0; controllerA_neverCountsALap shows that no lap ever counts
        // for it.
        QCOMPARE(f.row(4).car, 0);      // controller "A"
        // A line without tabs becomes the whole name and leaves the id empty.
        QCOMPARE(f.row(5).drivername, QStringLiteral("Short line"));
        QCOMPARE(f.row(5).id, QString());
        QCOMPARE(f.row(1).lapsText(), QString());
        // Every driver has a standings row, gaps or not, in board order.
        const Standings &g = f.engine.posgrid();
        // Anna, Dora and Short line get standings rows; the empty line and the free slot get none.
        QCOMPARE(g.rowCount(), 3);
        QCOMPARE(g.text(1, 1), QStringLiteral("Dora"));
        // Column 0 is the sort key: six-digit laps, then 99999,999 minus the total. With no laps
        // and no time this gives 000000/99999,999.
        QCOMPARE(g.text(2, 0), QStringLiteral("000000/99999,999"));
        // Column 3 holds the best lap, shown as 99999,999 while there is none.
        QCOMPARE(g.text(2, 3), QStringLiteral("99999,999"));
        // With no target passed to start, the lap counter begins at 50.
        QCOMPARE(f.engine.state().aktlap, QStringLiteral("50"));
    }

    void start_flagOnlyAPlainFileOfTheFlagsFolder()
    {
        // "../outside.gif" climbs out of the flags folder and "missing.gif" does not exist; both
        // paths must stay empty.
        EngineFixture f({"Anna\tRed\t1\t../outside.gif", "Ben\tBlue\t2\tmissing.gif"});
        QDir().mkpath(f.appdata.zvt("_FLAGGEN"));
        // The file outside the folder does exist, so only the path rule can refuse it.
        zvttest::writeAll(f.appdata.zvt("outside.gif"), "GIF89a");
        f.start();
        QCOMPARE(f.row(1).flagPath, QString());
        QCOMPARE(f.row(2).flagPath, QString());
    }

    void firstCrossing_startsTheCarOnly()
    {
        EngineFixture f;
        f.start();
        // A car's first crossing only starts it: the reported 101,000 counts as no lap, and the
        // race goes on.
        QVERIFY(!f.cross(2, QStringLiteral("101,000")));
        QCOMPARE(f.row(2).lapsText(), QStringLiteral("0"));
        QCOMPARE(f.row(2).lasttimeText(), QStringLiteral("0,000"));
        QCOMPARE(f.row(2).ftimeText(), QString());
        QVERIFY(f.row(2).legende.isEmpty());
        QCOMPARE(f.row(2).geszeitText(), QStringLiteral("0"));
        QCOMPARE(f.engine.posgrid().text(1, 0), QStringLiteral("000000/99999,999"));
        // The lap message is still taken from the feed, although it counts nothing.
        QVERIFY(!f.feed.hasLap(1, 2));
        // Every crossing plays passing.wav once, here on the channel given by channelName(202).
        QCOMPARE(f.sound.calls.size(), 1);
        QVERIFY(f.sound.calls.at(0).first.endsWith(QLatin1String("passing.wav")));
        QCOMPARE(f.sound.calls.at(0).second, channelName(202));
    }

    void countedLaps_lastTotalBestAndLapList()
    {
        EngineFixture f;
        f.start();
        f.cross(1, QStringLiteral("5,000"));
        // The clock moves by the lap's own length, so the running lap clock agrees with the
        // reported 3,456.
        f.clock.advance(3456);
        f.cross(1, QStringLiteral("3,456"));
        QCOMPARE(f.row(1).lapsText(), QStringLiteral("1"));
        QCOMPARE(f.row(1).lasttimeText(), QStringLiteral("3,456"));
        QCOMPARE(f.row(1).ftimeText(), QStringLiteral("3,456"));
        QVERIFY(f.row(1).ftimeVisible());
        QCOMPARE(f.row(1).flapText(), QStringLiteral("1"));
        // The lap list pads times to four integer digits: 3,456 becomes 0003,456.
        QCOMPARE(f.row(1).legende, QStringList{"0003,456"});
        f.cross(1, QStringLiteral("4,000"));
        f.cross(1, QStringLiteral("3,001"));
        // The total is 3,456 + 4,000 + 3,001 = 10,457, and the best lap is lap 3 at 3,001.
        QCOMPARE(f.row(1).geszeitText(), QStringLiteral("10,457"));
        QCOMPARE(f.row(1).ftimeText(), QStringLiteral("3,001"));
        QCOMPARE(f.row(1).flapText(), QStringLiteral("3"));
        QCOMPARE(f.row(1).legende.last(), QStringLiteral("0003,001"));
        // The counter counts down by the leader's laps: 50 − 3 = 47.
        QCOMPARE(f.engine.state().aktlap, QStringLiteral("47"));
        const Standings &g = f.engine.posgrid();
        // The key is 000003 for three laps and 99999,999 − 10,457 = 99989,542. More laps, then a
        // smaller total, make a larger text.
        QCOMPARE(g.text(0, 0), QStringLiteral("000003/99989,542"));
        // Here the best lap is padded to five integer digits; column 4 holds its lap number and
        // column 5 the total.
        QCOMPARE(g.text(0, 3), QStringLiteral("00003,001"));
        QCOMPARE(g.text(0, 4), QStringLiteral("3"));
        QCOMPARE(g.text(0, 5), QStringLiteral("10,457"));
        QCOMPARE(f.row(1).pos, QStringLiteral("1"));
        QCOMPARE(f.engine.lapClockText(1), QStringLiteral("0,000")); // stamp moved at the crossing
    }

    // Laps of each car after their first crossing; expected board order.
    void rankcars_order_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QStringList>("laps1");
        QTest::addColumn<QStringList>("laps2");
        QTest::addColumn<QStringList>("laps3");
        QTest::addColumn<QString>("positions"); // pos of rows 1, 2, 3
        // Car 2's two laps beat car 1's one; car 3, with no lap, comes last.
        QTest::newRow("more laps first") << "SINGLE RACE" << QStringList{"4,0"} << QStringList{"4,0", "4,0"}
                                         << QStringList{} << "2,1,3";
        // Each car drives two laps, with totals 8,3, 8,2 and 10,0, so car 2 leads and car 3 is
        // last.
        QTest::newRow("equal laps: smaller total first")
            << "SINGLE RACE" << QStringList{"4,2", "4,1"} << QStringList{"4,0", "4,2"} << QStringList{"5,0", "5,0"}
            << "2,1,3";
        // Cars 1 and 3 have identical laps and keep their board order; car 2, with none, falls
        // behind both.
        QTest::newRow("equal texts keep board order")
            << "SERIAL RACE" << QStringList{"4,0"} << QStringList{} << QStringList{"4,0"} << "1,3,2";
        // Training ranks by best lap: car 1's 3,9 beats car 3's 4,0 despite car 3's three laps,
        // and car 2 with no best is last.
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
        // The cars are driven one after another, so all of car 1's laps are counted before car 2
        // starts.
        for (int car = 1; car <= 3; ++car) {
            f.cross(car, QStringLiteral("1,000")); // first crossing
            for (const QString &l : laps.at(car - 1))
                f.cross(car, l);
        }
        QCOMPARE(QStringList({f.row(1).pos, f.row(2).pos, f.row(3).pos}).join(','), positions);
    }

    void controllerA_neverCountsALap()
    {
        // The only driver is on controller "A", which is car 0.
        EngineFixture f({"Anna\tRed\tA\t"});
        f.start();
        // A lap is queued for every controller from 0 to 8, then handed over in two passes.
        for (int c = 0; c <= 8; ++c)
            f.put(c, QStringLiteral("4,000"));
        f.pass();
        f.pass();
        QCOMPARE(f.row(1).lapsText(), QString());
        QCOMPARE(f.row(1).pos, QString());
        QVERIFY(f.feed.hasLap(1, 1)); // no row takes car 1
    }

    // Knock-out 3,20 .. 4,80: laps outside eliminate, still counted.
    void knockout_lapOutsideRangeEliminates_data()
    {
        QTest::addColumn<QString>("lap");
        QTest::addColumn<bool>("out");
        // Both bounds belong to the range: 3,200 and 4,800 stay in, while 3,100 and 4,801 put the
        // car out.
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
        // In a knock-out race the row's running lap clock is shown.
        QVERIFY(f.row(1).lapClockVisible);
        // Both cars are started, so row 1's next crossing is its first counted lap.
        f.cross(1, QStringLiteral("2,000"));
        f.cross(2, QStringLiteral("2,000"));
        f.cross(1, lap);
        QCOMPARE(f.row(1).out, out);
        QCOMPARE(f.row(1).lapsText(), QStringLiteral("1"));
        QCOMPARE(f.row(1).lasttimeText(), lap);
        QCOMPARE(f.row(1).legende.size(), 1);
        QCOMPARE(f.row(1).ftimeVisible(), !out); // first counted lap: no best when out
        // An eliminated car's best stays at the 99999,999 value used for no best.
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
        // At exactly 4,800 ms the running clock sits on the maximum and the car stays in; one more
        // millisecond puts it out.
        f.clock.advance(4800);
        f.pass();
        QVERIFY(!f.row(1).out);
        QCOMPARE(f.engine.lapClockText(1), QStringLiteral("4,800"));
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

    // A knock-out race ends when every driver in it is out; free slots (an
    // empty line, four empty fields) hold no driver and never wait.
    void knockout_overWhenEveryDriverIsOut()
    {
        // Four rows: three drivers and one free slot.
        EngineFixture f({"Anna\tRed\t1\t", "Ben\tBlue\t2\t", "Cleo\tGold\t3\t", "\t\t\t"});
        f.settings.knockout = true;
        f.start();
        f.cross(1, QStringLiteral("1,000"));
        f.cross(2, QStringLiteral("1,000"));
        // Anna's 3,100 is below 3,200 and puts her out, but two drivers remain, so cross returns
        // false.
        QVERIFY(!f.cross(1, QStringLiteral("3,100")));
        // Cleo never crossed the line, but she is in the race until her
        // clock passes the maximum.
        QVERIFY(!f.cross(2, QStringLiteral("9,000")));
        // No one crosses again; 4,801 ms is past the 4,800 maximum.
        f.clock.advance(4801);
        // The pass finds Cleo's clock over the limit; with all three drivers out, it reports the
        // race over.
        QVERIFY(f.pass());
        QVERIFY(f.row(3).out);
        QVERIFY(!f.row(4).out); // a free slot is never struck through
    }

    void knockout_fewerDriversThanRowsAllTimedOut_raceEnds()
    {
        // The empty line takes row 2, so Ben sits in row 3 on car 2.
        EngineFixture f({"Anna\tRed\t1\t", QString(), "Ben\tBlue\t2\t"});
        f.settings.knockout = true;
        f.start();
        f.cross(1, QStringLiteral("1,000"));
        f.cross(2, QStringLiteral("1,000"));
        f.clock.advance(4801);
        QVERIFY(f.pass()); // both out by their clocks: nobody left to wait for
    }

    // A lap across a restart of the CU's clock carries only the clock's new
    // reading: it counts, is marked, and never becomes a best lap.
    void lapAfterClockRestart_countsMarkedNeverBest()
    {
        EngineFixture f;
        // This counts lap events that are flagged both as after a clock restart and as a personal
        // best; the count must stay 0.
        int restartLapsAsBest = 0;
        QObject::connect(&f.events, &RaceEvents::lapCounted, [&](const LapCount &l) {
            restartLapsAsBest += l.afterClockRestart && l.personalBest;
        });
        f.start();
        f.cross(1, QStringLiteral("1,000"));
        f.cross(1, QStringLiteral("4,000"));
        // The third argument marks the lap message as coming after a restart of the CU's clock.
        f.put(1, QStringLiteral("1,500"), true);
        f.pass();
        QCOMPARE(f.row(1).lapsText(), QStringLiteral("2"));
        // A lap after a restart is shown with a trailing "*".
        QCOMPARE(f.row(1).lasttimeText(), QStringLiteral("1,500*"));
        QCOMPARE(f.row(1).legende.last(), QStringLiteral("0001,500*"));
        // The best lap stays lap 1's 4,000.
        QCOMPARE(f.row(1).ftimeText(), QStringLiteral("4,000"));
        QCOMPARE(f.row(1).flapText(), QStringLiteral("1"));
        // The marked lap still adds to the total: 4,000 + 1,500 = 5,500.
        QCOMPARE(f.row(1).geszeitText(), QStringLiteral("5,500"));
        QCOMPARE(f.engine.posgrid().text(0, 3), QStringLiteral("00004,000"));
        // The first lap after the restart is a lap like any other.
        f.cross(1, QStringLiteral("3,900"));
        QCOMPARE(f.row(1).lasttimeText(), QStringLiteral("3,900"));
        QCOMPARE(f.row(1).ftimeText(), QStringLiteral("3,900"));
        QCOMPARE(restartLapsAsBest, 0);
    }

    // A race time typed with a fraction of a second ends at that time, to
    // the millisecond, pauses excluded; never earlier.
    void raceTime_endsAtTheTimeTypedPausesExcluded()
    {
        EngineFixture f;
        // End mode 2 ends the race on time rather than on laps.
        f.settings.endMode = 2;
        // 20400 ms is 0,34 × 60000.
        f.engine.state().raceTimeMs = 20400; // 0,34 min
        f.start(QStringLiteral("SINGLE RACE"), QStringLiteral("0"), 21);
        f.cross(1, QStringLiteral("1,000"));
        f.clock.advance(10000);
        // Time spent with the clocks stopped is excluded from the race time.
        f.engine.setClocksRunning(false); // a pause of a minute
        f.clock.advance(60000);
        f.engine.setClocksRunning(true);
        f.clock.advance(10399);
        // Only running time counts: 10000 + 10399 = 20399, one millisecond short of the limit.
        QCOMPARE(f.engine.raceMs(), qint64(20399));
        // A crossing at 20399 ms leaves the race open; one millisecond later, the same crossing
        // ends it.
        QVERIFY(!f.cross(1, QStringLiteral("4,000")));
        f.clock.advance(1);
        QVERIFY(f.cross(1, QStringLiteral("4,000")));
    }

    // What the race tells its listeners, in order, with whole values.
    void events_lapsLeaderFastestAndOuts()
    {
        EngineFixture f;
        // Knock-out is on, so row 1's 3,100 lap below the minimum raises an out event.
        f.settings.knockout = true;
        QStringList told;
        QObject::connect(&f.events, &RaceEvents::lapCounted, [&](const LapCount &l) {
            told << QStringLiteral("lap row%1 #%2 %3ms place%4 total%5%6")
                        .arg(l.row).arg(l.lap).arg(l.lapMs).arg(l.place).arg(l.totalMs)
                        .arg(l.personalBest ? QStringLiteral(" best") : QString());
        });
        QObject::connect(&f.events, &RaceEvents::leaderChanged, [&](int r) { told << QStringLiteral("leader row%1").arg(r); });
        QObject::connect(&f.events, &RaceEvents::fastestLap, [&](int r, qint64 ms, int lap) {
            told << QStringLiteral("fastest row%1 %2ms lap%3").arg(r).arg(ms).arg(lap);
        });
        QObject::connect(&f.events, &RaceEvents::carOut, [&](int r, RaceEvents::OutReason why) {
            told << QStringLiteral("out row%1 %2").arg(r).arg(int(why));
        });
        f.start();
        f.cross(1, QStringLiteral("1,000"));
        f.cross(2, QStringLiteral("1,000"));
        f.cross(1, QStringLiteral("4,000"));
        // Both cars have one lap, and Ben's 3,500 total is below Anna's 4,000: he takes place 1,
        // the lead and the fastest lap.
        f.cross(2, QStringLiteral("3,500"));
        // Ben's 3,900 gives a total of 7,400, with no new best and no change of leader.
        f.cross(2, QStringLiteral("3,900"));
        f.cross(1, QStringLiteral("3,100")); // too fast: out
        // For Anna's 3,100 the out event comes before the lap event. Her total of 7,100 is below
        // Ben's 7,400, which puts her back in front.
        const QStringList expected{
            "lap row1 #1 4000ms place1 total4000 best", "leader row1", "fastest row1 4000ms lap1",
            "lap row2 #1 3500ms place1 total3500 best", "leader row2", "fastest row2 3500ms lap1",
            "lap row2 #2 3900ms place1 total7400",
            QStringLiteral("out row1 %1").arg(int(RaceEvents::OutReason::TooFast)),
            "lap row1 #2 3100ms place1 total7100", "leader row1"}; // out, yet ahead on time
        QCOMPARE(told, expected);
        // The standings hold one line per driver, and Ben's line is second.
        QCOMPARE(f.engine.standings().size(), 2);
        const StandingLine ben = f.engine.standings().at(1);
        QCOMPARE(ben.driver, QStringLiteral("Ben"));
        QCOMPARE(ben.place, 2);
        QCOMPARE(ben.bestMs, qint64(3500));
        QCOMPARE(ben.bestLap, 1);
        // Anna leads the standings and is marked out there.
        QVERIFY(f.engine.standings().at(0).out);
    }

    // A lap of 0 ms (a pause taken off a car standing on the line) is the
    // race's fastest: a slower one after it is no new fastest lap.
    void fastestLap_ofZeroMs_isNotBeatenBySlowerLaps()
    {
        EngineFixture f;
        QStringList told;
        QObject::connect(&f.events, &RaceEvents::fastestLap,
                         [&](int r, qint64 ms, int) { told << QStringLiteral("row%1 %2ms").arg(r).arg(ms); });
        f.start();
        f.cross(1, QStringLiteral("1,000"));
        f.cross(2, QStringLiteral("1,000"));
        // A 0 ms lap counts and is the race's fastest lap.
        f.cross(1, QStringLiteral("0,000"));
        // Ben's 3,000 is slower than 0 ms, so no fastest-lap event follows.
        f.cross(2, QStringLiteral("3,000"));
        QCOMPARE(told, QStringList{"row1 0ms"});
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
        // Row 2 starts after row 1 goes out in the same pass, so a started car is running and the
        // race is not over.
        QVERIFY(!f.pass());
        QVERIFY(f.row(1).out);
        QCOMPARE(f.row(2).lapsText(), QStringLiteral("0"));
    }

    void endMode1_fiftyLaps_eachCarFinishesAtItsNextCrossing()
    {
        EngineFixture f({"Anna\tRed\t1\t", "Ben\tBlue\t2\t", "Cleo\tGold\t3\t"});
        // Target 50 laps, with the end mode left at its default.
        f.start(QStringLiteral("SINGLE RACE"), QStringLiteral("50"));
        f.cross(1, QStringLiteral("1,000"));
        f.cross(2, QStringLiteral("1,000"));
        // Each pass carries one lap from both cars, for 49 laps each; none of them ends the race.
        for (int lap = 1; lap <= 49; ++lap) {
            f.put(1, QStringLiteral("4,000"));
            f.put(2, QStringLiteral("4,100"));
            QVERIFY(!f.pass());
        }
        // 50 − 49 = 1 lap left.
        QCOMPARE(f.engine.state().aktlap, QStringLiteral("1"));
        // Anna's 50th lap finishes her: the counter reaches 0 and her row is out. The race goes
        // on, because Ben is still driving.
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
        // End mode 2 with 2 laps: the first crossing that completes the leader's second lap ends
        // the race for every row.
        f.start(QStringLiteral("SINGLE RACE"), QStringLiteral("2"));
        f.cross(1, QStringLiteral("1,000"));
        f.cross(2, QStringLiteral("1,000"));
        f.cross(1, QStringLiteral("4,000"));
        QVERIFY(f.cross(1, QStringLiteral("4,000")));
        // Every row from 1 to 6 is struck through, whether it had started, had a driver or
        // neither.
        for (int r = 1; r <= 6; ++r)
            QVERIFY(f.row(r).out);
        // Ben had only started, so he counted no lap.
        QCOMPARE(f.row(2).lapsText(), QStringLiteral("0"));
    }

    void timeLimit_waitsForACrossing()
    {
        EngineFixture f;
        f.settings.endMode = 2;
        // A time limit of 0: passes without a crossing never end the race; the first crossing
        // does, even though it only starts the car.
        f.start(QStringLiteral("SINGLE RACE"), QStringLiteral("0"), 0);
        for (int i = 0; i < 5; ++i)
            QVERIFY(!f.pass());
        QVERIFY(f.cross(1, QStringLiteral("1,000")));
    }

    void targetLapsZero_counterCountsLeaderLapsUp()
    {
        EngineFixture f;
        f.start(QStringLiteral("SINGLE RACE"), QStringLiteral("0"));
        // With a target of 0 the counter starts at 0 and counts the leader's laps up.
        QCOMPARE(f.engine.state().aktlap, QStringLiteral("0"));
        f.cross(1, QStringLiteral("1,000"));
        for (int i = 0; i < 3; ++i)
            QVERIFY(!f.cross(1, QStringLiteral("4,000")));
        f.cross(2, QStringLiteral("1,000"));
        f.cross(2, QStringLiteral("4,000"));
        // The leader has 3 laps; Ben's single lap leaves the counter unchanged.
        QCOMPARE(f.engine.state().aktlap, QStringLiteral("3"));
        QVERIFY(!f.row(1).out);
    }

    void fuel_gaugeFollowsTheReportedLevel()
    {
        EngineFixture f;
        f.start();
        f.feed.putFuel(1, 1, 7);
        f.pass();
        QCOMPARE(f.row(1).fuel, 7);
        // The gauge runs from 0 to 15: 7 of 15 is 46.7%, rounded to 47%. A row with no report
        // shows nothing.
        QCOMPARE(f.row(1).gaspercent, QStringLiteral("47%"));
        QCOMPARE(f.row(2).gaspercent, QString());
        QCOMPARE(fuelPercentText(0), QStringLiteral("0%"));
        // 1 of 15 is 6.7%, which rounds to 7%.
        QCOMPARE(fuelPercentText(1), QStringLiteral("7%"));
        QCOMPARE(fuelPercentText(15), QStringLiteral("100%"));
    }

    // The one ranking rule, as the standings (board, ceremony, results)
    // apply it: each row puts car a ahead of car b.
    void ranking_oneRuleForStandingsAndEveryListener_data()
    {
        QTest::addColumn<bool>("training");
        QTest::addColumn<QVector<qint64>>("a"); // row, laps, total ms, best ms (-1: none)
        QTest::addColumn<QVector<qint64>>("b");
        // More laps win, even with a larger total and a slower best.
        QTest::newRow("more laps") << false << QVector<qint64>{2, 5, 30000, 5000} << QVector<qint64>{1, 4, 20000, 4000};
        // With equal laps the smaller total wins, even for a car without a best lap.
        QTest::newRow("same laps, smaller total") << false << QVector<qint64>{2, 5, 30000, -1}
                                                  << QVector<qint64>{1, 5, 30001, 4000};
        // A day-long race: totals past 99999,999 s still told apart.
        QTest::newRow("totals past 27 hours") << false << QVector<qint64>{2, 9000, 100000000, 9000}
                                              << QVector<qint64>{1, 9000, 100010000, 9000};
        // When everything is equal, the lower board row wins.
        QTest::newRow("equal: the board row") << false << QVector<qint64>{1, 3, 9000, 3000}
                                              << QVector<qint64>{2, 3, 9000, 3000};
        // In training only the best lap matters: 3,000 beats 3,001, whatever the laps and totals.
        QTest::newRow("training: the best lap") << true << QVector<qint64>{2, 1, 9999, 3000}
                                                << QVector<qint64>{1, 9, 1000, 3001};
        QTest::newRow("training: no best lap last") << true << QVector<qint64>{2, 1, 9999, 99000}
                                                    << QVector<qint64>{1, 0, 0, -1};
        // A best lap of 0 ms counts as a best and ranks ahead of none.
        QTest::newRow("training: a best lap of 0 ms is one") << true << QVector<qint64>{2, 1, 0, 0}
                                                             << QVector<qint64>{1, 0, 0, -1};
    }
    void ranking_oneRuleForStandingsAndEveryListener()
    {
        QFETCH(bool, training);
        QFETCH(QVector<qint64>, a);
        QFETCH(QVector<qint64>, b);
        // A negative best means no best lap; such a car is entered with hasBest false and a best
        // of 0.
        const auto entry = [](const QVector<qint64> &v) {
            return RankEntry{int(v[0]), int(v[1]), v[2], v[3] >= 0, v[3] >= 0 ? v[3] : 0};
        };
        QVERIFY(ranksAhead(entry(a), entry(b), training));
        // The rule is checked in both directions, so equal rank never counts as ahead.
        QVERIFY(!ranksAhead(entry(b), entry(a), training));
        // The standings table sorts by it, whichever row came first.
        for (bool aFirst : {true, false}) {
            Standings grid;
            grid.reset();
            const QVector<qint64> first = aFirst ? a : b;
            const QVector<qint64> second = aFirst ? b : a;
            for (const auto &v : {first, second})
                grid.addDriver(int(v[0]), QStringLiteral("D%1").arg(v[0]), QStringLiteral("car"));
            // Only cars with a lap or a best are written; a car without a best gets
            // noLapSentinelMs.
            for (const auto &v : {first, second})
                if (v[1] > 0 || v[3] >= 0)
                    grid.writeLap(QStringLiteral("D%1").arg(v[0]), QStringLiteral("car"), int(v[1]), v[2],
                                  v[3] >= 0 ? v[3] : noLapSentinelMs);
            grid.sort(training);
            // Car a must head the table whichever of the two rows was added first.
            QCOMPARE(grid.row(0).boardRow, int(a[0]));
        }
    }
};

// Runs the slots under a QCoreApplication, without a GUI.
QTEST_GUILESS_MAIN(TestRaceEngine)
#include "test_raceengine.moc"
