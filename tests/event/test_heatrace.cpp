// A heat as a race and back: the grid by lane (controller k on row k, car
// and flag from the caller, an empty promoted seat left off), and the
// results from the race's standings with the thousandths of a lap a car had
// run when a heat over time ended.
#include "event/heatrace.h"

#include <QtTest>

using namespace zvt;

namespace {
QVector<LapCount> lapsOf(int row, QVector<qint64> crossings, bool outAtLast = false)
{
    QVector<LapCount> out;
    for (int i = 1; i < crossings.size(); ++i) {
        LapCount l;
        l.row = row;
        l.lap = i;
        l.raceMs = crossings.at(i);
        l.lapMs = crossings.at(i) - crossings.at(i - 1);
        l.totalMs = crossings.at(i) - crossings.first();
        l.out = outAtLast && i == crossings.size() - 1;
        out.append(l);
    }
    return out;
}
}

class TestHeatRace : public QObject {
    Q_OBJECT
private slots:
    void grid_byLaneWithCarsAndFlags()
    {
        Heat h{4, 2, QString(), {{12, 3}, {7, 1}, {0, 6}, {99, 2}}, QStringLiteral("B")};
        const QVector<EventDriver> drivers{{7, QStringLiteral("Anna"), 0, 0}, {12, QStringLiteral("Ben"), 0, 0}};
        const auto grid = heatGrid(h, drivers, [](int id) {
            return HeatCar{QStringLiteral("Car %1").arg(id), QStringLiteral("/flags/%1.png").arg(id)};
        });
        QCOMPARE(grid.size(), 2); // the promoted seat waits, driver 99 is unknown
        QCOMPARE(grid.at(0).row, 1);
        QCOMPARE(grid.at(0).car, 1);
        QCOMPARE(grid.at(0).driver, QStringLiteral("Anna"));
        QCOMPARE(grid.at(0).carName, QStringLiteral("Car 7"));
        QCOMPARE(grid.at(0).id, QStringLiteral("1"));
        QCOMPARE(grid.at(1).row, 3);
        QCOMPARE(grid.at(1).flagPath, QStringLiteral("/flags/12.png"));
    }

    // Thousandths by hand: the race ends at 30,000 ms.
    void results_fromStandingsWithTheLapRun_data()
    {
        QTest::addColumn<bool>("overTime");
        QTest::addColumn<QVector<int>>("fractions"); // rows 1, 2, 3, 4
        // Row 1: laps of 4,000, last crossing 28,000: 2,000 / 4,000 = 500.
        // Row 2: laps of 3,000 and one of 9,000 (median 3,000), last at 27,500: 833.
        // Row 3: out (eliminated) at 20,000: none. Row 4: disqualified: none.
        QTest::newRow("over time") << true << QVector<int>{500, 833, 0, 0};
        QTest::newRow("over laps") << false << QVector<int>{0, 0, 0, 0};
    }
    void results_fromStandingsWithTheLapRun()
    {
        QFETCH(bool, overTime);
        QFETCH(QVector<int>, fractions);
        const Heat h{3, 1, QString(), {{21, 1}, {22, 2}, {23, 3}, {24, 4}}, QString()};
        QVector<StandingLine> standings(4);
        for (int i = 0; i < 4; ++i) {
            standings[i].row = i + 1;
            standings[i].place = i + 1;
            standings[i].laps = 7 - i;
            standings[i].totalMs = 26000 + i;
        }
        standings[2].out = true;
        standings[3].disqualified = true;
        standings[3].place = 4;
        QVector<LapCount> laps = lapsOf(1, {0, 4000, 8000, 12000, 16000, 20000, 24000, 28000});
        laps += lapsOf(2, {500, 3500, 6500, 9500, 18500, 21500, 24500, 27500});
        laps += lapsOf(3, {0, 5000, 10000, 15000, 20000}, true);
        laps += lapsOf(4, {0, 4000, 8000});
        const QVector<HeatResult> r = heatResults(h, standings, laps, 30000, overTime);
        QCOMPARE(r.size(), 4);
        for (int i = 0; i < 4; ++i) {
            QCOMPARE(r.at(i).heat, 3);
            QCOMPARE(r.at(i).driverId, 21 + i);
            QCOMPARE(r.at(i).laps, 7 - i);
            QCOMPARE(r.at(i).totalMs, qint64(26000 + i));
            QCOMPARE(r.at(i).fraction, fractions.at(i));
        }
        QVERIFY(r.at(3).disqualified);
    }

    // A car that has stood since its last crossing longer than a lap still
    // counts no whole lap more.
    void results_fractionNeverAWholeLap()
    {
        const Heat h{1, 1, QString(), {{5, 1}}, QString()};
        QVector<StandingLine> standings(1);
        standings[0].row = 1;
        standings[0].laps = 2;
        const auto r = heatResults(h, standings, lapsOf(1, {0, 4000, 8000}), 60000, true);
        QCOMPARE(r.first().fraction, 999);
        QVERIFY(heatResults(h, {}, {}, 60000, true).isEmpty()); // a car that never came
    }
};

QTEST_GUILESS_MAIN(TestHeatRace)
#include "test_heatrace.moc"
