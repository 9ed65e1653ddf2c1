// An event run heat after heat: the finals planned from the heats'
// standings once the last heat is in, the winner of the B final moving up,
// the end order; a heat run again; a late driver and a withdrawal; results
// refused that do not fit; the event kept as JSON and read back, and
// damaged JSON refused with a reason.
#include "event/eventrun.h"

#include <QJsonArray>
#include <QtTest>

#include <algorithm>

using namespace zvt;

namespace {
QVector<EventDriver> field(int n)
{
    QVector<EventDriver> out;
    for (int i = 1; i <= n; ++i)
        out.append({i, QStringLiteral("Driver %1").arg(i), 0, 100 + i});
    return out;
}

// A heat as it might have gone: a driver's pace follows from his id (the
// higher, the faster), with some spread by heat; places by distance.
QVector<HeatResult> raced(const Heat &h)
{
    QVector<HeatResult> out;
    for (const HeatSeat &s : h.seats) {
        const int units = 10000 + s.driverId * 700 + (h.number * 37 + s.driverId * 11) % 500;
        out.append({h.number, s.driverId, units / 1000, units % 1000, 300000 - s.driverId * 10, 0, false});
    }
    std::sort(out.begin(), out.end(), [](const HeatResult &a, const HeatResult &b) {
        return a.laps * 1000 + a.fraction > b.laps * 1000 + b.fraction;
    });
    for (int i = 0; i < out.size(); ++i)
        out[i].place = i + 1;
    return out;
}

EventPlan rotation(int rounds)
{
    EventPlan p;
    p.lanes = 6;
    p.rounds = rounds;
    p.seed = 7;
    return p;
}

// Runs every heat the event offers until none is left (or `stopAfter` heats).
void runOn(EventRun &run, int stopAfter = 1000)
{
    for (int n = 0; n < stopAfter && run.nextHeat(); ++n) {
        const Heat h = *run.nextHeat();
        QString error;
        QVERIFY2(run.record(h.number, raced(h), &error), qPrintable(error));
    }
}

int heatsOf(const EventRun &run, int driverId)
{
    int n = 0;
    for (const Heat &h : run.heats())
        n += h.final.isEmpty() && std::any_of(h.seats.begin(), h.seats.end(),
                                              [driverId](const HeatSeat &s) { return s.driverId == driverId; });
    return n;
}
}

class TestEventRun : public QObject {
    Q_OBJECT
private slots:
    // 14 drivers, three rounds of rotation, an A and a B final: the finals
    // come when the last heat is in, from the standings worked out here by
    // hand from the results; the B winner takes the A final's last lane; the
    // end order is the A final, then the B final's others.
    void fourteenDrivers_heatsThenFinals_endOrder()
    {
        QString error;
        auto run = EventRun::plan(QStringLiteral("Club night"), field(14), rotation(3), EventScoring::distance(),
                                  {2, true}, &error);
        QVERIFY2(run, qPrintable(error));
        QCOMPARE(run->heats().size(), 7); // 14 x 3 seats in heats of 6
        runOn(*run, 7);
        QCOMPARE(run->heatsRun(), 7);

        // The standings after the heats, by hand: distance in thousandths.
        QMap<int, qint64> distance;
        for (const HeatResult &r : run->results())
            distance[r.driverId] += r.laps * 1000 + r.fraction;
        QVector<int> byHand = distance.keys().toVector();
        std::stable_sort(byHand.begin(), byHand.end(), [&](int a, int b) { return distance[a] > distance[b]; });
        const QVector<EventStanding> after = run->standings();
        QCOMPARE(after.size(), 14);
        for (int i = 0; i < 14; ++i) {
            QCOMPARE(after.at(i).driverId, byHand.at(i));
            QCOMPARE(qint64(after.at(i).laps) * 1000 + after.at(i).fraction, distance[byHand.at(i)]);
            QCOMPARE(after.at(i).heats, 3);
        }

        // The finals: B first (places 6 to 11), then A (places 1 to 5 and the B winner).
        QCOMPARE(run->heats().size(), 9);
        const Heat b = *run->nextHeat();
        QCOMPARE(b.final, QStringLiteral("B"));
        QCOMPARE(b.seats.size(), 6);
        QCOMPARE(b.seats.first().driverId, byHand.at(5));
        QVERIFY(!run->record(run->heats().last().number, {}, &error)); // A waits for B's winner
        QVERIFY2(error.contains("waits"), qPrintable(error));
        const QVector<HeatResult> bResults = raced(b);
        QVERIFY(run->record(b.number, bResults, &error));
        const Heat a = *run->nextHeat();
        QCOMPARE(a.final, QStringLiteral("A"));
        QCOMPARE(a.seats.last().driverId, bResults.first().driverId);
        const QVector<HeatResult> aResults = raced(a);
        QVERIFY(run->record(a.number, aResults, &error));
        QVERIFY(run->finished());

        const QVector<EventStanding> end = run->standings();
        QCOMPARE(end.size(), 14);
        for (int i = 0; i < 6; ++i)
            QCOMPARE(end.at(i).driverId, aResults.at(i).driverId);
        for (int i = 6; i < 11; ++i)
            QCOMPARE(end.at(i).driverId, bResults.at(i - 5).driverId);
        for (int i = 11; i < 14; ++i)
            QCOMPARE(end.at(i).driverId, byHand.at(i));
    }

    // A heat run again gets its new results in place of the old; the finals
    // planned from the old standings go and come again; once a final has
    // run, the heats stay as they were.
    void rerun_replacesResultsAndFinals()
    {
        auto run = EventRun::plan(QString(), field(12), rotation(2), EventScoring::distance(), {1, false});
        QVERIFY(run);
        runOn(*run, 4);
        QCOMPARE(run->heats().size(), 5); // the A final planned
        QVERIFY(run->rerun(2));
        QCOMPARE(run->heats().size(), 4);
        QCOMPARE(run->nextHeat()->number, 2);
        QVector<HeatResult> again = raced(*run->heat(2));
        for (HeatResult &r : again)
            r.laps += 5;
        QVERIFY(run->record(2, again));
        QCOMPARE(run->heats().size(), 5);
        int laps = 0;
        for (const HeatResult &r : run->results())
            laps += r.heat == 2 ? r.laps : 0;
        int expected = 0;
        for (const HeatResult &r : again)
            expected += r.laps;
        QCOMPARE(laps, expected);
        runOn(*run);
        QVERIFY(run->finished());
        QString error;
        QVERIFY(!run->rerun(3, &error));
        QVERIFY(!run->record(3, raced(*run->heat(3)), &error));
        QVERIFY(run->rerun(5)); // the final itself may run again
        QCOMPARE(run->nextHeat()->number, 5);
    }

    // A driver comes late after two heats, another withdraws after four:
    // every driver racing on ends with the same heats, the withdrawn has no
    // heat after his withdrawal and stands behind every other.
    void lateDriverAndWithdrawal_heatsToComePlannedAgain()
    {
        auto run = EventRun::plan(QString(), field(12), rotation(3), EventScoring::distance(), {0, true});
        QVERIFY(run);
        runOn(*run, 2);
        QString error;
        QVERIFY2(run->addDriver({13, QStringLiteral("Late"), 0, 113}, &error), qPrintable(error));
        QVERIFY(!run->addDriver({13, QStringLiteral("Again"), 0, 0}, &error));
        runOn(*run, 2);
        const int heatsBefore = run->heatsRun();
        QVERIFY2(run->withdraw(5, &error), qPrintable(error));
        QVERIFY(!run->withdraw(5, &error));
        for (const Heat &h : run->heats())
            if (!run->hasRun(h.number))
                QVERIFY(std::none_of(h.seats.begin(), h.seats.end(), [](const HeatSeat &s) { return s.driverId == 5; }));
        runOn(*run);
        QVERIFY(run->finished());
        QVERIFY(run->heatsRun() > heatsBefore);
        for (const EventDriver &d : run->drivers())
            QCOMPARE(heatsOf(*run, d.id), 3);
        const QVector<EventStanding> end = run->standings();
        QCOMPARE(end.size(), 13);
        QCOMPARE(end.last().driverId, 5);
        QCOMPARE(end.last().place, 13);
    }

    void record_refusesWhatDoesNotFit_data()
    {
        QTest::addColumn<int>("heat");
        QTest::addColumn<int>("driver");
        QTest::addColumn<bool>("twice");
        QTest::newRow("no such heat") << 99 << 0 << false;
        QTest::newRow("driver not in the heat") << 1 << 99 << false;
        QTest::newRow("a driver twice") << 1 << 0 << true;
    }
    void record_refusesWhatDoesNotFit()
    {
        QFETCH(int, heat);
        QFETCH(int, driver);
        QFETCH(bool, twice);
        auto run = EventRun::plan(QString(), field(8), rotation(2), EventScoring::distance(), {0, true});
        QVERIFY(run);
        QVector<HeatResult> results = raced(*run->heat(1));
        if (driver)
            results[0].driverId = driver;
        if (twice)
            results.append(results.first());
        QString error;
        QVERIFY(!run->record(heat, results, &error));
        QVERIFY(!error.isEmpty());
        QCOMPARE(run->heatsRun(), 0);
    }

    // Kept as JSON and read back mid-event: the same event, going on alike.
    void json_roundTripMidEvent()
    {
        auto run = EventRun::plan(QStringLiteral("Cup"), field(14), rotation(3), *EventScoring::byPoints("10,8,6,5,4,3"),
                                  {2, true});
        QVERIFY(run);
        runOn(*run, 8); // the heats and the B final
        QVERIFY(run->withdraw(3) == false); // the finals fix the field
        QString error;
        auto back = EventRun::fromJson(run->toJson(), &error);
        QVERIFY2(back, qPrintable(error));
        QCOMPARE(back->toJson(), run->toJson());
        QCOMPARE(back->nextHeat()->number, run->nextHeat()->number);
        runOn(*run);
        runOn(*back);
        QCOMPARE(back->toJson(), run->toJson());
        QCOMPARE(back->standings().first().driverId, run->standings().first().driverId);
    }

    void json_damagedRefusedWithAReason_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::newRow("another schema") << "schema";
        QTest::newRow("unknown driver in a seat") << "seat";
        QTest::newRow("a result of no heat") << "result";
        QTest::newRow("a driver id twice") << "driver";
        QTest::newRow("lanes out of range") << "lanes";
        QTest::newRow("no heats") << "heats";
    }
    void json_damagedRefusedWithAReason()
    {
        QFETCH(QString, damage);
        auto run = EventRun::plan(QString(), field(8), rotation(2), EventScoring::distance(), {1, true});
        QVERIFY(run);
        runOn(*run, 2);
        QJsonObject o = run->toJson();
        if (damage == "schema")
            o["schema"] = "something else";
        if (damage == "seat") {
            QJsonArray heats = o["heats"].toArray();
            QJsonObject h = heats[0].toObject();
            h["seats"] = QJsonArray{QJsonArray{77, 1}};
            heats[0] = h;
            o["heats"] = heats;
        }
        if (damage == "result") {
            QJsonArray results = o["results"].toArray();
            QJsonObject r = results[0].toObject();
            r["heat"] = 500;
            results.append(r);
            o["results"] = results;
        }
        if (damage == "driver") {
            QJsonArray drivers = o["drivers"].toArray();
            drivers.append(drivers.first());
            o["drivers"] = drivers;
        }
        if (damage == "lanes") {
            QJsonObject plan = o["plan"].toObject();
            plan["lanes"] = 9;
            o["plan"] = plan;
        }
        if (damage == "heats")
            o["heats"] = QJsonArray();
        QString error;
        QVERIFY(!EventRun::fromJson(o, &error));
        QVERIFY(!error.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestEventRun)
#include "test_eventrun.moc"
