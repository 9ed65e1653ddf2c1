#include "archive/archiveconnection.h"
#include "archive/racearchive.h"
#include "eventday/eventday.h"
#include "eventday/eventspeech.h"
#include "live/livetiming.h"
#include "sessionfixture.h"
#include "results/eventresults.h"

#include <QSignalSpy>
#include <QtTest>

using namespace zvt;

namespace {
// The event's race session: the heats raced by handing the engine each
// car's crossings.
class DayFixture : public zvttest::SessionFixture {
public:
    DayFixture() { configform().setupdata[12] = QStringLiteral("1"); } // every car finishes
    EventDay &day() { return session->eventDay(); }

    // Starts the race of the heat called (as NEXT HEAT does: a single race
    // of the heat's length).
    bool startHeat(int entry = 3)
    {
        const HeatLength &l = day().length();
        if (chooseRaceMode(entry, l.minutes, l.laps, &race().parameters()) != RaceModeChoice::Started)
            return false;
        return race().startFromHandover();
    }
    void cross(int car, qint64 lapMs) { put(car, lapMs); }
    // Every car of the grid crosses to start, then `laps` laps; the rows
    // in `order` first to last (each lap a little slower down the order).
    void raceLaps(const QVector<int> &order, int laps)
    {
        for (int row : order)
            cross(row, 0);
        for (int lap = 1; lap <= laps; ++lap)
            for (int i = 0; i < order.size(); ++i)
                cross(order.at(i), 4000 + 100 * i);
    }
    QVector<int> gridRows()
    {
        QVector<int> rows;
        for (const RaceEntry &e : race().heatGrid().value_or(QVector<RaceEntry>{}))
            rows.append(e.row);
        return rows;
    }
};

QVector<EventEntrant> field(int n)
{
    QVector<EventEntrant> out;
    for (int i = 1; i <= n; ++i) {
        EventEntrant e;
        e.name = QStringLiteral("Driver %1").arg(i);
        e.car = QStringLiteral("Car %1").arg(i);
        e.number = i;
        out.append(e);
    }
    return out;
}

EventPlan lanes(int count, HeatFormat format = HeatFormat::Rotation, int rounds = 1)
{
    EventPlan p;
    p.format = format;
    p.lanes = count;
    p.rounds = rounds;
    p.seed = 7;
    return p;
}

HeatLength laps(int n)
{
    HeatLength l;
    l.laps = QString::number(n);
    return l;
}

QVector<int> ids(const QVector<EventStanding> &standings)
{
    QVector<int> out;
    for (const EventStanding &s : standings)
        out.append(s.driverId);
    return out;
}
}

class TestEventDay : public QObject {
    Q_OBJECT
private slots:
    // Heat after heat on the board: each race's standings are its heat's
    // results, the next heat is called, the final comes from the heats, and
    // the archive holds the same event (read back from the races).
    void wholeEvent_heatsRecordedFinalPlannedArchiveAgrees()
    {
        DayFixture f;
        QSignalSpy done(&f.day(), &EventDay::heatDone);
        QString why;
        QVERIFY2(f.day().begin(QStringLiteral("Club night"), field(8), lanes(4), EventScoring::distance(),
                               FinalsPlan{1, false}, laps(2), &why),
                 qPrintable(why));
        const EventRun &run = *f.day().run();
        QCOMPARE(run.heats().size(), 2); // 8 drivers, 4 lanes, once each
        QCOMPARE(f.day().calledHeat(), 1);
        // The board gets the heat's drivers on their lanes, cars as entered.
        const Heat first = *run.heat(1);
        const QVector<RaceEntry> grid = *f.race().heatGrid();
        QCOMPARE(grid.size(), 4);
        for (const RaceEntry &e : grid) {
            const HeatSeat &seat = first.seats.at(e.row - 1);
            QCOMPARE(seat.lane, e.row);
            QCOMPARE(e.driver, f.day().entrant(seat.driverId)->name);
            QCOMPARE(e.carName, f.day().entrant(seat.driverId)->car);
            QCOMPARE(e.car, e.row);
        }

        int heatsRun = 0;
        while (const Heat *heat = f.day().run()->nextHeat()) {
            QCOMPARE(f.day().calledHeat(), heat->number);
            QVERIFY(f.startHeat());
            QVERIFY(f.day().heatRunning());
            QCOMPARE(f.race().engine().entries().size(), heat->seats.size());
            // Lane 1 wins the first heat, the order turns each heat.
            QVector<int> order = f.gridRows();
            std::rotate(order.begin(), order.begin() + (heatsRun % order.size()), order.end());
            f.raceLaps(order, 2);
            QVERIFY(!f.race().running());
            QCOMPARE(done.size(), ++heatsRun);
            QVERIFY(f.day().run()->hasRun(heat->number));
            if (heatsRun > 4)
                QFAIL("more heats than planned");
        }
        QCOMPARE(heatsRun, 3); // two heats and the A final
        QVERIFY(f.day().run()->finished());
        QCOMPARE(f.day().calledHeat(), 0);
        QVERIFY(!f.race().heatGrid()); // the board races the driver list again
        const Heat *final = f.day().run()->heat(3);
        QCOMPARE(final->final, QStringLiteral("A"));

        // Each heat's winner is the car that crossed first, with its laps.
        for (const HeatResult &r : f.day().run()->results())
            if (r.place == 1)
                QCOMPARE(r.laps, 2);

        f.session->archive()->writer().waitIdle();
        ArchiveConnection db(f.archivePath());
        QVERIFY(db.isOpen());
        const QVector<EventSummary> list = eventresults::list(db.db());
        QCOMPARE(list.size(), 1);
        QCOMPARE(list.at(0).status, QStringLiteral("ended"));
        QCOMPARE(list.at(0).heatsRun, 3);
        const std::optional<EventResult> kept = eventresults::load(db.db(), list.at(0).id, &why);
        QVERIFY2(kept, qPrintable(why));
        QCOMPARE(kept->heats.size(), 3); // each heat linked to its race
        for (const HeatRaces &h : kept->heats)
            QVERIFY(h.counted > 0);
        QCOMPARE(ids(kept->run.standings()), ids(f.day().run()->standings()));
        QCOMPARE(kept->run.results().size(), f.day().run()->results().size());
    }

    // A heat left half-way (ABORT) has no results and runs again; a
    // training on its grid is no heat.
    void abortedHeat_runsAgain_trainingDoesNotCount()
    {
        DayFixture f;
        QVERIFY(f.day().begin(QStringLiteral("Night"), field(6), lanes(3), EventScoring::distance(), {},
                              laps(2)));
        QVERIFY(f.startHeat(1)); // TRAINING on the heat's grid
        QVERIFY(!f.day().heatRunning());
        QCOMPARE(f.race().engine().entries().size(), 3);
        f.race().racecommand(8);

        QVERIFY(f.startHeat());
        QVERIFY(f.day().heatRunning());
        f.cross(1, 0);
        f.cross(1, 4000);
        f.race().racecommand(8); // ABORT
        QVERIFY(!f.day().heatRunning());
        QCOMPARE(f.day().calledHeat(), 1);
        QVERIFY(!f.day().run()->hasRun(1));
        QVERIFY(f.race().heatGrid());

        QVERIFY(f.startHeat());
        f.raceLaps({2, 1, 3}, 2);
        QVERIFY(f.day().run()->hasRun(1));
        QCOMPARE(f.day().calledHeat(), 2);
        int winner = 0;
        for (const HeatResult &r : f.day().run()->results())
            if (r.place == 1)
                winner = r.driverId;
        QCOMPARE(winner, f.day().run()->heat(1)->seats.at(1).driverId); // lane 2 crossed first
    }

    // While a heat races the field and the heats stay as they are; between
    // heats a late driver, a withdrawal and a heat run again are taken.
    void changes_refusedWhileAHeatRuns_takenBetweenHeats()
    {
        DayFixture f;
        QVERIFY(f.day().begin(QStringLiteral("Night"), field(6), lanes(3), EventScoring::distance(), {},
                              laps(1)));
        QVERIFY(f.startHeat());
        QString why;
        EventEntrant late;
        late.name = QStringLiteral("Late Larry");
        QVERIFY(!f.day().addDriver(late, &why));
        QVERIFY(!why.isEmpty());
        QVERIFY(!f.day().withdraw(1, &why));
        QVERIFY(!f.day().rerun(1, &why));
        f.raceLaps(f.gridRows(), 1);
        QVERIFY(f.day().run()->hasRun(1));

        QVERIFY2(f.day().addDriver(late, &why), qPrintable(why));
        QCOMPARE(f.day().run()->drivers().size(), 7);
        const int lateId = f.day().run()->drivers().last().id;
        QCOMPARE(f.day().entrant(lateId)->name, QStringLiteral("Late Larry"));
        int lateHeats = 0;
        for (const Heat &h : f.day().run()->heats())
            for (const HeatSeat &s : h.seats)
                lateHeats += s.driverId == lateId;
        QCOMPARE(lateHeats, 1);
        // The heat called is the next heat of the new schedule.
        QCOMPARE(f.day().calledHeat(), f.day().run()->nextHeat()->number);

        QVERIFY2(f.day().rerun(1, &why), qPrintable(why));
        QCOMPARE(f.day().calledHeat(), 1);
        QVERIFY(!f.day().run()->hasRun(1));
    }

    // The program closes during an evening: at the next start the event is
    // taken up where it was, and a heat cut off and resumed counts as the
    // heat.
    void closedDuringAHeat_takenUpAndResumedHeatCounts()
    {
        DayFixture f;
        QVERIFY(f.day().begin(QStringLiteral("Night"), field(6), lanes(3), EventScoring::distance(), {},
                              laps(2)));
        QVERIFY(f.startHeat());
        f.raceLaps(f.gridRows(), 2);
        QVERIFY(f.startHeat()); // heat 2
        const QVector<int> rows = f.gridRows();
        for (int row : rows)
            f.cross(row, 0);
        f.cross(rows.at(0), 4000);
        const QVector<EventStanding> before = f.day().run()->standings();
        f.race().cutOff();

        f.reopen();
        QString why;
        QVERIFY2(f.day().takeUpRunning(&why), qPrintable(why));
        QCOMPARE(f.day().run()->heatsRun(), 1);
        QCOMPARE(f.day().calledHeat(), 2);
        QCOMPARE(ids(f.day().run()->standings()), ids(before));
        QCOMPARE(f.day().length().laps, QStringLiteral("2"));
        QCOMPARE(f.day().entrant(1)->car, QStringLiteral("Car 1"));

        const std::optional<CutOffRace> cut = f.session->archive()->cutOffRace();
        QVERIFY(cut);
        const std::optional<ResumePoint> point = f.session->archive()->resumePoint(cut->id, &why);
        QVERIFY2(point, qPrintable(why));
        f.session->archive()->continueRace(cut->id);
        f.race().resumeRace(*point);
        QVERIFY(f.day().heatRunning());
        f.cross(rows.at(1), 4100);
        f.cross(rows.at(2), 4200);
        for (int row : rows)
            f.cross(row, 4000);
        QVERIFY(f.day().run()->hasRun(2));
        int laps = 0;
        for (const HeatResult &r : f.day().run()->results())
            if (r.heat == 2)
                laps += r.laps;
        QCOMPARE(laps, 6); // three cars, two laps each, the lap before the cut too
    }

    // A heat on time that the first car over the line after the time ends
    // (end mode 2): every car is out then, but only the one that ended it
    // finished on the line; the others ran part of a lap more, counted in
    // thousandths of their usual lap, as the archive keeps them too.
    void heatOnTime_endedByFirstOverTheLine_othersGetThousandths()
    {
        DayFixture f;
        configform().setupdata[12] = QStringLiteral("2");
        HeatLength half;
        half.minutes = QStringLiteral("0,5");
        QVERIFY(f.day().begin(QStringLiteral("Night"), field(2), lanes(2), EventScoring::distance(), {}, half));
        QVERIFY(f.startHeat());
        f.cross(1, 0);
        f.cross(2, 0);
        // Lane 1 laps in 4,000 ms (the last at 28 s), lane 2 in 4,400 ms:
        // its seventh lap, at 30.8 s, ends the race 2.8 s after lane 1's last.
        QVector<QPair<qint64, int>> crossings;
        for (int k = 1; k <= 7; ++k)
            crossings << qMakePair(qint64(4000) * k, 1) << qMakePair(qint64(4400) * k, 2);
        std::sort(crossings.begin(), crossings.end());
        qint64 at = 0;
        for (const auto &c : std::as_const(crossings)) {
            f.clock.advance(c.first - at);
            at = c.first;
            f.cross(c.second, c.second == 1 ? 4000 : 4400);
        }
        QVERIFY(!f.race().running());
        QVERIFY(f.day().run()->hasRun(1));
        const Heat &heat = *f.day().run()->heat(1);
        QHash<int, int> fractionOfLane;
        for (const HeatResult &r : f.day().run()->results()) {
            QCOMPARE(r.laps, 7);
            for (const HeatSeat &s : heat.seats)
                if (s.driverId == r.driverId)
                    fractionOfLane.insert(s.lane, r.fraction);
        }
        QCOMPARE(fractionOfLane.value(1), 700); // 2,800 / 4,000
        QCOMPARE(fractionOfLane.value(2), 0);

        f.session->archive()->writer().waitIdle();
        ArchiveConnection db(f.archivePath());
        QString why;
        const std::optional<EventResult> kept = eventresults::load(db.db(), f.day().eventId(), &why);
        QVERIFY2(kept, qPrintable(why));
        QCOMPARE(kept->run.standings().first().fraction, 700);
    }

    // What the announcer is given: the heat with each driver's controller,
    // then after it the event's leader.
    void speech_heatCallAndLeader()
    {
        DayFixture f;
        QCOMPARE(eventspeech::leader(f.day()), QString());
        QVERIFY(f.day().begin(QStringLiteral("Night"), field(4), lanes(2), EventScoring::distance(), {}, laps(1)));
        const Heat &first = *f.day().run()->heat(1);
        const QString name1 = f.day().entrant(first.seats.at(0).driverId)->name;
        const QString name2 = f.day().entrant(first.seats.at(1).driverId)->name;
        QCOMPARE(eventspeech::heatCall(f.day(), 1),
                 QStringLiteral("Heat 1 of 2: %1, controller 1; %2, controller 2").arg(name1, name2));
        QCOMPARE(eventspeech::heatCall(f.day(), 9), QString());
        QCOMPARE(eventspeech::nextHeatIn(f.day()), QStringLiteral("Next heat in 2 minutes"));
        QCOMPARE(f.day().nextHeatDueMs(), qint64(0)); // no break before the first heat
        QVERIFY(f.startHeat());
        f.raceLaps({2, 1}, 1);
        QCOMPARE(eventspeech::leader(f.day()), QStringLiteral("Event leader: %1").arg(name2));
        // The break after it: two minutes on the program's clock.
        QCOMPARE(f.day().nextHeatDueMs(), f.clock.nowMs() + 120000);
        QVERIFY(f.startHeat());
        QCOMPARE(f.day().nextHeatDueMs(), qint64(0));
    }

    // The live page gets the event with every snapshot: the heat called,
    // the heats with their drivers and controllers, the standings.
    void livePage_snapshotCarriesTheEvent()
    {
        DayFixture f;
        f.open(true);
        QVERIFY(f.session->live()->start(QHostAddress(QHostAddress::LocalHost), 0, QStringLiteral("WAITING")).port != 0);
        QVERIFY(f.day().begin(QStringLiteral("Night"), field(4), lanes(2), EventScoring::distance(), {}, laps(1)));
        QVERIFY(f.startHeat());
        f.raceLaps({2, 1}, 1);
        QJsonObject snapshot;
        f.session->live()->inspect([&snapshot](LiveServer &s) { snapshot = s.currentSnapshot(); });
        const QJsonObject event = snapshot.value("event").toObject();
        QCOMPARE(event.value("name").toString(), QStringLiteral("Night"));
        QCOMPARE(event.value("called").toInt(), 2);
        QCOMPARE(event.value("heatsRun").toInt(), 1);
        const QJsonArray heats = event.value("schedule").toArray();
        QCOMPARE(heats.size(), 2);
        QCOMPARE(heats.at(0).toObject().value("status").toString(), QStringLiteral("run"));
        QCOMPARE(heats.at(1).toObject().value("status").toString(), QStringLiteral("next"));
        QVERIFY(heats.at(0).toObject().value("seats").toArray().at(0).toString().startsWith(QStringLiteral("1 ")));
        const QJsonArray standings = event.value("standings").toArray();
        QCOMPARE(standings.size(), 4);
        const QJsonObject first = standings.at(0).toObject();
        QCOMPARE(first.value("place").toString(), QStringLiteral("1"));
        QCOMPARE(first.value("score").toString(), QStringLiteral("1,000"));
        QCOMPARE(standings.at(3).toObject().value("place").toString(), QString()); // no heat yet: no place

        f.day().close();
        f.session->live()->inspect([&snapshot](LiveServer &s) { snapshot = s.currentSnapshot(); });
        QVERIFY(!snapshot.contains("event"));
    }

    void badField_refusedWithReason_data()
    {
        QTest::addColumn<int>("drivers");
        QTest::addColumn<QString>("lapsBox");
        QTest::addColumn<QString>("minutes");
        QTest::newRow("one driver") << 1 << "5" << "5";
        QTest::newRow("65 drivers") << 65 << "5" << "5";
        QTest::newRow("laps not a number") << 6 << "x" << "5";
        QTest::newRow("neither time nor laps") << 6 << "0" << "0";
    }
    void badField_refusedWithReason()
    {
        QFETCH(int, drivers);
        QFETCH(QString, lapsBox);
        QFETCH(QString, minutes);
        DayFixture f;
        HeatLength l;
        l.laps = lapsBox;
        l.minutes = minutes;
        QString why;
        QVERIFY(!f.day().begin(QStringLiteral("Night"), field(drivers), lanes(6), EventScoring::distance(), {}, l, &why));
        QVERIFY(!why.isEmpty());
        QVERIFY(!f.day().hasEvent());
        QVERIFY(!f.race().heatGrid());
    }
};

QTEST_MAIN(TestEventDay)
#include "test_eventday.moc"
