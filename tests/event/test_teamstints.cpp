// A team's car in an endurance race: laps credited to the driver in the car
// when each was completed, stints, the rule's least and most stint, and pit
// stops from the fuel rising between crossings.
#include "event/teamstints.h"

#include <QtTest>

using namespace zvt;

namespace {
// A car lapping in 4,000 ms (lap 10 and lap 20 take 12,000: a stop), its
// fuel falling a step every 3 laps and filled to 15 in laps 10 and 20; lap
// 15 without a fuel reading.
QVector<LapCount> enduranceCar(int laps)
{
    QVector<LapCount> out;
    qint64 race = 0;
    int fuel = 15;
    for (int n = 1; n <= laps; ++n) {
        LapCount l;
        l.row = 1;
        l.lap = n;
        l.lapMs = n == 10 || n == 20 ? 12000 : 4000;
        race += l.lapMs;
        l.raceMs = race;
        l.totalMs = race;
        if (n % 3 == 0)
            fuel = qMax(0, fuel - 1);
        if (n == 10 || n == 20)
            fuel = 15;
        l.fuel = n == 15 ? -1 : fuel;
        out.append(l);
    }
    return out;
}
}

class TestTeamStints : public QObject {
    Q_OBJECT
private slots:
    // Three drivers in turn: each lap goes to the one in the car at its
    // crossing, the drivers' laps add up to the car's, the stints follow
    // the changes; the two fuel rises are the two stops, each losing 8 s.
    void threeDrivers_lapsAddUpAndStopsFromFuel()
    {
        const QVector<LapCount> laps = enduranceCar(30);
        // Laps end at 4, 8, ... 36, 48 (lap 10, a stop), 52, ... 84, 96 (lap 20,
        // a stop), 100, 104 ... s. Changes at 50 s and at 100 s (given out of
        // order): lap 11 is the second driver's, lap 21 (ending at 100 s) the third's.
        const TeamRun run = teamRun(laps, {{100000, 3}, {0, 1}, {50000, 2}});
        QCOMPARE(run.laps, 30);
        QCOMPARE(run.stints.size(), 3);
        QCOMPARE(run.stints.at(0).driverId, 1);
        QCOMPARE(run.stints.at(0).fromLap, 1);
        QCOMPARE(run.stints.at(0).toLap, 10); // lap 10 ends at 48 s
        QCOMPARE(run.stints.at(1).driverId, 2);
        QCOMPARE(run.stints.at(1).fromLap, 11);
        QCOMPARE(run.stints.at(1).toLap, 20);
        QCOMPARE(run.stints.at(2).driverId, 3);
        int sum = 0;
        for (const auto &d : run.lapsByDriver)
            sum += d.second;
        QCOMPARE(sum, 30);
        QCOMPARE(run.lapsByDriver.size(), 3);
        qint64 ms = 0;
        for (const Stint &s : run.stints)
            ms += s.ms;
        QCOMPARE(ms, laps.last().raceMs);
        QCOMPARE(run.stints.at(0).bestMs, qint64(4000));

        QCOMPARE(run.pitStops.size(), 2);
        QCOMPARE(run.pitStops.at(0).lap, 10);
        QCOMPARE(run.pitStops.at(0).fuelAfter, 15);
        QCOMPARE(run.pitStops.at(0).lostMs, qint64(8000));
        QCOMPARE(run.pitStops.at(1).lap, 20);
    }

    void rules_tooShortAndTooLong_data()
    {
        QTest::addColumn<qint64>("least");
        QTest::addColumn<qint64>("most");
        QTest::addColumn<QVector<bool>>("tooShort");
        QTest::addColumn<QVector<bool>>("tooLong");
        // Changes at 50 s and 106 s: stints of 48 s (laps 1-10), 56 s (11-22)
        // and 12 s (23-25).
        QTest::newRow("none") << qint64(0) << qint64(0) << QVector<bool>{false, false, false}
                              << QVector<bool>{false, false, false};
        QTest::newRow("least 50 s: the first; the last never") << qint64(50000) << qint64(0)
                                                             << QVector<bool>{true, false, false}
                                                             << QVector<bool>{false, false, false};
        QTest::newRow("most 50 s") << qint64(0) << qint64(50000) << QVector<bool>{false, false, false}
                                   << QVector<bool>{false, true, false};
    }
    void rules_tooShortAndTooLong()
    {
        QFETCH(qint64, least);
        QFETCH(qint64, most);
        QFETCH(QVector<bool>, tooShort);
        QFETCH(QVector<bool>, tooLong);
        const TeamRun run = teamRun(enduranceCar(25), {{0, 1}, {50000, 2}, {106000, 3}}, {least, most});
        QCOMPARE(run.stints.size(), 3);
        QVector<bool> shortGot, longGot;
        for (const Stint &s : run.stints) {
            shortGot << s.tooShort;
            longGot << s.tooLong;
        }
        QCOMPARE(shortGot, tooShort);
        QCOMPARE(longGot, tooLong);
    }

    // Laps before anyone was marked in go to no driver; no lap, no stint.
    void edges_noDriverYetAndNoLaps()
    {
        const TeamRun run = teamRun(enduranceCar(5), {{10000, 4}});
        QCOMPARE(run.stints.size(), 2);
        QCOMPARE(run.stints.first().driverId, 0);
        QCOMPARE(run.stints.first().laps, 2); // laps ending at 4 s and 8 s
        QVERIFY(teamRun({}, {{0, 1}}).stints.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestTeamStints)
#include "test_teamstints.moc"
