// Events kept in the race archive and read back: each heat run as a race
// on the board (the race events through the program's archive and its
// recorder), the event's standings from those races as the race director's
// decisions leave them, a heat run again, damaged events listed with their
// errors, and the driver pool.
#include "archive/archivefixture.h"
#include "archive/racearchive.h"
#include "event/eventrun.h"
#include "results/eventresults.h"
#include "results/raceresults.h"
#include "results/series.h"

#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <memory>

using namespace zvt;
using zvttest::poolDriver;

namespace {
const QVector<EventDriver> kDrivers{{1, QStringLiteral("Anna")}, {2, QStringLiteral("Ben")}, {3, QStringLiteral("Cleo")}};

// Each driver's lap: Anna 4.0 s, Ben 4.1 s, Cleo 4.2 s.
qint64 lapMsOf(int driverId)
{
    return 3900 + 100 * driverId;
}

// A club evening: the program's archive on a file of its own, the race
// events the board would send, and the event (three drivers, three lanes,
// each once on every lane: three heats of all three).
class Night {
public:
    explicit Night(const EventScoring &scoring = EventScoring::distance())
        : path(dir.filePath(QStringLiteral("races.db")))
    {
        archive = std::make_unique<RaceArchive>(path, events, [] { return qint64(0); });
        QObject::connect(archive.get(), &RaceArchive::written,
                         [this](const ArchiveWriter::Outcome &o) { outcomes.append(o); });
        EventPlan plan;
        plan.lanes = 3;
        plan.seed = 7;
        QString error;
        run = *EventRun::plan(QStringLiteral("CLUB NIGHT"), kDrivers, plan, scoring, {}, &error);
        token = archive->newEventToken();
    }
    ~Night()
    {
        archive.reset();
        for (const QString &name : std::as_const(m_connections))
            QSqlDatabase::removeDatabase(name);
    }

    // Waits until the writer has written what was posted and its outcomes
    // are told.
    void settle()
    {
        archive->writer().waitIdle();
        QCoreApplication::processEvents();
    }
    ArchiveWriter::Outcome outcome(int request)
    {
        settle();
        for (const auto &o : std::as_const(outcomes))
            if (o.request == request)
                return o;
        ArchiveWriter::Outcome none;
        none.reason = QStringLiteral("no outcome told");
        return none;
    }
    bool save(const QString &status = QStringLiteral("running"), const QMap<int, qint64> &pool = {})
    {
        const auto o = outcome(archive->saveEvent(token, run.toJson(), status, pool));
        if (!o.ok)
            qWarning("save: %s", qPrintable(o.reason));
        return o.ok;
    }

    // Heat `number` raced on the board, linked to the event as it starts:
    // the driver on lane n drives car n in row n, laps as given by driver,
    // ended with the board's standings. The race's row in the file.
    qint64 race(int number, const QMap<int, int> &lapsOf)
    {
        const Heat *h = run.heat(number);
        RaceStart start;
        start.modeEntry = 3;
        start.modeWord = QStringLiteral("SINGLE RACE");
        start.raceTimeMs = 300000;
        for (const HeatSeat &seat : h->seats)
            start.entries.append({seat.lane, seat.lane, run.driver(seat.driverId)->name,
                                  QStringLiteral("Car %1").arg(seat.lane), QString::number(seat.lane), QString()});
        emit events.raceStarted(start);
        const int raceToken = archive->currentRaceToken();
        const auto linked = archive->linkHeat(token, number, raceToken);
        QVector<StandingLine> standings;
        for (const HeatSeat &seat : h->seats) {
            const int laps = lapsOf.value(seat.driverId);
            const qint64 lapMs = lapMsOf(seat.driverId);
            for (int lap = 1; lap <= laps; ++lap) {
                LapCount l;
                l.row = seat.lane;
                l.car = seat.lane;
                l.lap = lap;
                l.lapMs = lapMs;
                l.raceMs = l.totalMs = lapMs * lap;
                l.personalBest = lap == 1;
                emit events.lapCounted(l);
            }
            standings.append({0, seat.lane, run.driver(seat.driverId)->name, QStringLiteral("Car %1").arg(seat.lane),
                              laps, lapMs * laps, lapMs, laps > 0 ? 1 : 0, true, {}, false});
        }
        // The board's order: laps, then the total time.
        std::sort(standings.begin(), standings.end(), [](const StandingLine &a, const StandingLine &b) {
            return a.laps != b.laps ? a.laps > b.laps : a.totalMs < b.totalMs;
        });
        for (int i = 0; i < standings.size(); ++i)
            standings[i].place = i + 1;
        emit events.raceEnded(standings, 300000);
        const auto o = outcome(linked);
        if (!o.ok)
            qWarning("link: %s", qPrintable(o.reason));
        return archive->writer().raceIdOf(raceToken);
    }
    // The event's own results of a heat as the program records them: the
    // thousandths of a lap it measured; laps, times and places left out on
    // purpose, so only the races can give them.
    void record(int number, const QMap<int, int> &fractionOf)
    {
        QVector<HeatResult> results;
        for (const HeatSeat &seat : run.heat(number)->seats)
            results.append({number, seat.driverId, 0, fractionOf.value(seat.driverId), 0, 0, false});
        QString error;
        QVERIFY2(run.record(number, results, &error), qPrintable(error));
    }
    // The driver in row `row` of heat `number`'s race: his lane.
    int rowOf(int number, int driverId) const
    {
        for (const HeatSeat &seat : run.heat(number)->seats)
            if (seat.driverId == driverId)
                return seat.lane;
        return 0;
    }

    // A connection of the test's own: the results screens' and the race
    // director's after the race.
    QSqlDatabase db()
    {
        const QString name = QStringLiteral("eventresults-test-%1").arg(m_connections.size());
        m_connections << name;
        QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        d.setDatabaseName(path);
        d.open();
        return d;
    }

    QTemporaryDir dir;
    QString path;
    RaceEvents events;
    std::unique_ptr<RaceArchive> archive;
    QVector<ArchiveWriter::Outcome> outcomes;
    EventRun run;
    int token = 0;

private:
    QStringList m_connections;
};

// The event's standings, a line a driver: "Ben 29.200" (laps and thousandths;
// points when scored by points), "DSQ 1" for disqualified heats.
QStringList table(const EventRun &run)
{
    QStringList out;
    const bool points = run.scoring().kind == EventScoring::Kind::Points;
    for (const EventStanding &s : run.standings()) {
        QString line = run.driver(s.driverId)->name + QLatin1Char(' ')
            + (points ? QString::number(s.points)
                      : QStringLiteral("%1.%2").arg(s.laps).arg(s.fraction, 3, 10, QLatin1Char('0')));
        if (s.disqualified > 0)
            line += QStringLiteral(" DSQ %1").arg(s.disqualified);
        out << line;
    }
    return out;
}

// The laps of the evening's three heats, by driver: Anna, Ben, Cleo.
const QMap<int, int> kHeat1{{1, 10}, {2, 9}, {3, 8}};
const QMap<int, int> kHeat2{{1, 9}, {2, 10}, {3, 8}};
const QMap<int, int> kHeat3{{1, 8}, {2, 9}, {3, 10}};
}

class TestEventResults : public QObject {
    Q_OBJECT
private slots:
    // Three heats, each raced on the board and linked to the event as it
    // starts; the event saved before it had its row. By hand (laps from the
    // races, thousandths the event's own, carried into laps):
    //   Anna 10 + 9 + 8  = 27, 500 + 600 +   0 = 1100: 28.100
    //   Ben   9 + 10 + 9 = 28, 900 + 100 + 200 = 1200: 29.200
    //   Cleo  8 + 8 + 10 = 26,   0 + 300 + 800 = 1100: 27.100
    // Then the race director decides after the races: Ben two laps off in
    // heat 2 (27.200, behind Anna), Cleo disqualified in heat 3 (16.300).
    void heatsFromTheirRaces_standingsAsWorkedOutByHand_decisionsAfterwardsCount()
    {
        Night night;
        QVERIFY(night.save()); // before any heat: its row is made now
        const qint64 race1 = night.race(1, kHeat1);
        night.record(1, {{1, 500}, {2, 900}, {3, 0}});
        const qint64 race2 = night.race(2, kHeat2);
        night.record(2, {{1, 600}, {2, 100}, {3, 300}});
        QVERIFY(night.save());
        // Heat 3 is raced, not yet recorded by the event: it does not count.
        const qint64 race3 = night.race(3, kHeat3);
        QCOMPARE(QVector<qint64>({race1, race2, race3}), QVector<qint64>({1, 2, 3}));
        const qint64 id = night.archive->eventIdOf(night.token);
        QCOMPARE(id, 1);

        QSqlDatabase db = night.db();
        QString error;
        auto event = eventresults::load(db, id, &error);
        QVERIFY2(event, qPrintable(error));
        QCOMPARE(table(event->run), (QStringList{"Anna 20.100", "Ben 20.000", "Cleo 16.300"}));
        QCOMPARE(event->heats.size(), 3);
        QCOMPARE(event->heats.at(2).counted, 0); // the event's own: not run yet
        auto summary = eventresults::list(db, &error);
        QCOMPARE(summary.size(), 1);
        QCOMPARE(QStringList({summary.at(0).name, summary.at(0).status, QString::number(summary.at(0).drivers),
                              QString::number(summary.at(0).heatsRun), QString::number(summary.at(0).heatsPlanned),
                              summary.at(0).leader}),
                 QStringList({"CLUB NIGHT", "running", "3", "2", "3", "Anna"}));

        night.record(3, {{1, 0}, {2, 200}, {3, 800}});
        QVERIFY(night.save(QStringLiteral("ended")));
        event = eventresults::load(db, id, &error);
        QVERIFY2(event, qPrintable(error));
        QCOMPARE(table(event->run), (QStringList{"Ben 29.200", "Anna 28.100", "Cleo 27.100"}));
        for (const HeatRaces &h : event->heats)
            QCOMPARE(h.counted, h.races.last());
        // The heats' results as the races gave them: place and total time too.
        const auto &results = event->run.results();
        const auto ben3 = std::find_if(results.cbegin(), results.cend(),
                                       [](const HeatResult &r) { return r.heat == 3 && r.driverId == 2; });
        QVERIFY(ben3 != results.cend());
        QCOMPARE(QVector<qint64>({ben3->laps, ben3->fraction, ben3->totalMs, ben3->place}),
                 QVector<qint64>({9, 200, 9 * 4100, 2}));
        QCOMPARE(eventresults::list(db).at(0).leader, QStringLiteral("Ben"));

        Decision penalty;
        penalty.kind = Decision::Kind::LapPenalty;
        penalty.row = night.rowOf(2, 2);
        penalty.laps = 2;
        QVERIFY2(raceresults::decide(db, race2, penalty, &error), qPrintable(error));
        event = eventresults::load(db, id, &error);
        QVERIFY2(event, qPrintable(error));
        QCOMPARE(table(event->run), (QStringList{"Anna 28.100", "Ben 27.200", "Cleo 27.100"}));
        QCOMPARE(eventresults::list(db).at(0).leader, QStringLiteral("Anna"));

        Decision out;
        out.kind = Decision::Kind::Disqualify;
        out.row = night.rowOf(3, 3);
        QVERIFY2(raceresults::decide(db, race3, out, &error), qPrintable(error));
        event = eventresults::load(db, id, &error);
        QVERIFY2(event, qPrintable(error));
        QCOMPARE(table(event->run), (QStringList{"Anna 28.100", "Ben 27.200", "Cleo 16.300 DSQ 1"}));

        // A race an event reads its results from is not deleted under it.
        QVERIFY(!raceresults::remove(db, race3, &error));
        QVERIFY2(error.contains(QStringLiteral("heat 3 of event 1")), qPrintable(error));
        QVERIFY(eventresults::load(db, id, &error));
        // A heat of an event that was never saved is not linked.
        RaceStart one;
        one.modeEntry = 1;
        one.modeWord = QStringLiteral("TRAINING");
        one.entries = {{1, 1, QStringLiteral("Anna"), QString(), QStringLiteral("1"), QString()}};
        emit night.events.raceStarted(one);
        const auto stray = night.outcome(night.archive->linkHeat(night.archive->newEventToken(), 1,
                                                                 night.archive->currentRaceToken()));
        emit night.events.raceAbandoned(0);
        QVERIFY(!stray.ok);
        QVERIFY(stray.refused);
        QVERIFY2(stray.reason.contains(QStringLiteral("not in the archive")), qPrintable(stray.reason));
        db.close();
    }

    // A series takes the event as one race, each driver by the event's end
    // order (points 10, 6, 3: Ben 29.200, Anna 28.100, Cleo 27.100), his best
    // lap from the heats' races; the heats' races do not join a series on
    // their own, the event joins one that takes every new race when it ends.
    void series_takesTheEventAsOneRace()
    {
        Night night;
        night.settle(); // the file made
        QSqlDatabase db = night.db();
        QString error;
        const qint64 cup = series::create(db, QStringLiteral("CUP"), {10, 6, 3}, true, &error);
        QVERIFY2(cup > 0, qPrintable(error));
        QVERIFY(night.save());
        night.race(1, kHeat1);
        night.record(1, {{1, 500}, {2, 900}, {3, 0}});
        night.race(2, kHeat2);
        night.record(2, {{1, 600}, {2, 100}, {3, 300}});
        night.race(3, kHeat3);
        night.record(3, {{1, 0}, {2, 200}, {3, 800}});
        QVERIFY(night.save(QStringLiteral("running")));
        QVERIFY(series::list(db).at(0).events.isEmpty()); // not over yet
        QVERIFY(night.save(QStringLiteral("ended")));
        const Series joined = series::list(db).at(0);
        QVERIFY(joined.races.isEmpty());
        QCOMPARE(joined.events, QVector<qint64>{night.archive->eventIdOf(night.token)});

        const QVector<SeriesLine> table = series::standings(db, cup, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QStringList lines;
        for (const SeriesLine &l : table)
            lines << QStringLiteral("%1 %2 %3 %4 %5 %6")
                         .arg(l.place)
                         .arg(l.driver)
                         .arg(l.points)
                         .arg(l.wins)
                         .arg(l.races)
                         .arg(l.bestMs);
        QCOMPARE(lines, (QStringList{"1 Ben 10 1 1 4100", "2 Anna 6 0 1 4000", "3 Cleo 3 0 1 4200"}));

        QVERIFY(series::removeEvent(db, cup, joined.events.first(), &error));
        QVERIFY(series::standings(db, cup, &error).isEmpty());
        QVERIFY(!series::addEvent(db, cup, 99, &error));
        QVERIFY2(error.contains(QStringLiteral("no event 99")), qPrintable(error));
        db.close();
    }

    // Scored by points (10, 6, 3 by place), so the places come from the
    // races. Heat 1 is run again (its first race stays in the file): the
    // newest race counts, however the links were made.
    //   first:  Anna 10 + 6 + 3 = 19, Ben 6 + 10 + 6 = 22, Cleo 3 + 3 + 10 = 16
    //   heat 1 again, Cleo 12, Ben 11, Anna 7 laps:
    //           Anna 3 + 6 + 3 = 12,  Ben 6 + 10 + 6 = 22, Cleo 10 + 3 + 10 = 23
    void heatRunAgain_itsNewestRaceCounts()
    {
        Night night(*EventScoring::byPoints(QStringLiteral("10,6,3")));
        QVERIFY(night.save());
        const qint64 first = night.race(1, kHeat1);
        night.record(1, {});
        night.race(2, kHeat2);
        night.record(2, {});
        night.race(3, kHeat3);
        night.record(3, {});
        QVERIFY(night.save());
        QSqlDatabase db = night.db();
        QString error;
        auto event = eventresults::load(db, 1, &error);
        QVERIFY2(event, qPrintable(error));
        QCOMPARE(table(event->run), (QStringList{"Ben 22", "Anna 19", "Cleo 16"}));

        QVERIFY(night.run.rerun(1, &error));
        QVERIFY(night.save());
        const qint64 again = night.race(1, {{1, 7}, {2, 11}, {3, 12}});
        night.record(1, {});
        QVERIFY(night.save());
        event = eventresults::load(db, 1, &error);
        QVERIFY2(event, qPrintable(error));
        QCOMPARE(table(event->run), (QStringList{"Cleo 23", "Ben 22", "Anna 12"}));
        QCOMPARE(event->heats.at(0).races, (QVector<qint64>{first, again}));
        QCOMPARE(event->heats.at(0).counted, again);

        // The first race linked once more (a slip of the program): still
        // the newest race counts.
        ArchiveOp relink;
        relink.kind = ArchiveOp::Kind::LinkHeat;
        relink.eventId = 1;
        relink.heat = 1;
        relink.raceId = first;
        relink.request = 999;
        night.archive->writer().post(relink);
        QVERIFY(night.outcome(999).ok);
        event = eventresults::load(db, 1, &error);
        QVERIFY2(event, qPrintable(error));
        QCOMPARE(table(event->run), (QStringList{"Cleo 23", "Ben 22", "Anna 12"}));
        db.close();
    }

    // An event that cannot be read (its JSON damaged by hand or by another
    // program, a heat's race gone) is listed with its reason and never
    // stops the list; the other events load, and the damaged row stays in
    // the file as it is.
    void damagedEvent_listedWithItsError_othersLoad_data()
    {
        QTest::addColumn<QString>("damage"); // %1: the damaged event, %2: its heat's race
        QTest::addColumn<QString>("told");
        QTest::newRow("JSON cut short")
            << "UPDATE club_events SET event_json = substr(event_json, 1, 40) WHERE id = %1" << "JSON is damaged";
        QTest::newRow("no event's JSON")
            << "UPDATE club_events SET event_json = '{\"schema\":\"zvt-series-result\"}' WHERE id = %1"
            << "not an event this program wrote";
        QTest::newRow("a JSON array") << "UPDATE club_events SET event_json = '[1, 2]' WHERE id = %1" << "no object";
        QTest::newRow("empty, as after a repair") << "UPDATE club_events SET event_json = '' WHERE id = %1"
                                                  << "record is empty";
        QTest::newRow("a seat of no driver")
            << "UPDATE club_events SET event_json = replace(event_json, '\"id\":1,', '\"id\":9,') WHERE id = %1"
            << "heat 1 seats an unknown driver";
        QTest::newRow("its heat's race gone") << "DELETE FROM races WHERE id = %2" << "there is no race";
        QTest::newRow("a race without the heat's lanes")
            << "UPDATE entries SET row = row + 10 WHERE race_id = %2" << "has none of heat 3's lanes";
    }
    void damagedEvent_listedWithItsError_othersLoad()
    {
        QFETCH(QString, damage);
        QFETCH(QString, told);
        Night night;
        QVERIFY(night.save());
        night.race(1, kHeat1);
        night.record(1, {});
        night.race(2, kHeat2);
        night.record(2, {});
        QVERIFY(night.save());
        // A second event, one heat raced.
        night.token = night.archive->newEventToken();
        QVERIFY(night.save());
        const qint64 race = night.race(3, kHeat3);
        night.record(3, {});
        QVERIFY(night.save());
        const qint64 damaged = night.archive->eventIdOf(night.token);
        QCOMPARE(damaged, 2);

        QSqlDatabase db = night.db();
        QSqlQuery q(db);
        QVERIFY(q.exec(damage.replace(QStringLiteral("%1"), QString::number(damaged))
                           .replace(QStringLiteral("%2"), QString::number(race))));
        q.prepare(QStringLiteral("SELECT event_json FROM club_events WHERE id = ?"));
        q.addBindValue(damaged);
        QVERIFY(q.exec() && q.next());
        const QString stored = q.value(0).toString();
        q.finish();

        QString error;
        const QVector<EventSummary> all = eventresults::list(db, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(all.size(), 2);
        QCOMPARE(all.at(0).id, damaged); // newest first
        QCOMPARE(all.at(0).name, QStringLiteral("CLUB NIGHT"));
        QVERIFY2(all.at(0).error.contains(told), qPrintable(all.at(0).error));
        QVERIFY(all.at(0).error.startsWith(QStringLiteral("event 2: ")));
        QVERIFY2(all.at(1).error.isEmpty(), qPrintable(all.at(1).error));
        QCOMPARE(all.at(1).leader, QStringLiteral("Anna")); // 19 laps to Ben's 19, 4.0 s laps to his 4.1
        QCOMPARE(all.at(1).heatsRun, 2);

        QVERIFY(!eventresults::load(db, damaged, &error));
        QCOMPARE(error, all.at(0).error);
        QVERIFY(eventresults::load(db, 1, &error));
        QVERIFY(!eventresults::load(db, 3, &error));
        QCOMPARE(error, QStringLiteral("there is no event 3 in the archive"));
        // Reading changed nothing.
        q.prepare(QStringLiteral("SELECT event_json FROM club_events WHERE id = ?"));
        q.addBindValue(damaged);
        QVERIFY(q.exec() && q.next());
        QCOMPARE(q.value(0).toString(), stored);
        q.finish();
        db.close();
    }

    // The pool through the program's archive: added, changed, its numbers
    // kept unique (none given is no number), a driver an event holds kept.
    void pool_addChangeNumbersUnique_removeRefusedWhileAnEventHoldsHim()
    {
        Night night;
        RaceArchive &a = *night.archive;
        const auto anna = night.outcome(a.addPoolDriver(poolDriver(0, "Anna", "Red", "de.png", "SRC Nord", 7)));
        QVERIFY2(anna.ok, qPrintable(anna.reason));
        const auto taken = night.outcome(a.addPoolDriver(poolDriver(0, "Ben", "Blue", "", "", 7)));
        QVERIFY(!taken.ok && taken.refused);
        QCOMPARE(taken.reason, QStringLiteral("number 7 is taken by Anna (pool driver %1)").arg(anna.rowId));
        const auto ben = night.outcome(a.addPoolDriver(poolDriver(0, "Ben", "Blue", "", "", 8)));
        QVERIFY(ben.ok);
        // Names may repeat; drivers without a number do not collide.
        const auto anna2 = night.outcome(a.addPoolDriver(poolDriver(0, "Anna", "", "", "", 0)));
        const auto cleo = night.outcome(a.addPoolDriver(poolDriver(0, "Cleo", "", "", "", 0)));
        QVERIFY(anna2.ok && cleo.ok);
        QVERIFY(anna2.rowId != anna.rowId);

        QVERIFY(night.outcome(a.changePoolDriver(poolDriver(ben.rowId, "Ben", "Blue", "", "", 7))).refused);
        QVERIFY(night.outcome(a.changePoolDriver(poolDriver(anna.rowId, "Anna", "Red", "de.png", "SRC Nord", 7))).ok); // his own
        const auto changed = night.outcome(a.changePoolDriver(poolDriver(ben.rowId, "Ben B.", "Green", "at.png", "Slot Club", 9)));
        QVERIFY2(changed.ok, qPrintable(changed.reason));
        QVERIFY(night.outcome(a.addPoolDriver(poolDriver(0, "Dan", "", "", "", 8))).ok); // Ben's old number is free

        // The event holds the first Anna (its driver 1).
        QVERIFY(night.save(QStringLiteral("running"), {{1, anna.rowId}}));
        const auto held = night.outcome(a.removePoolDriver(anna.rowId));
        QVERIFY(!held.ok && held.refused);
        QVERIFY2(held.reason.contains(QStringLiteral("event 1 \"CLUB NIGHT\"")), qPrintable(held.reason));
        QVERIFY(night.outcome(a.removePoolDriver(anna2.rowId)).ok);

        QSqlDatabase db = night.db();
        QString error;
        auto poolText = [&] {
            QStringList out;
            for (const PoolDriver &d : eventresults::driverPool(db, &error))
                out << QStringLiteral("%1|%2|%3|%4|%5|%6").arg(d.name, d.car, d.flag, d.club).arg(d.number).arg(d.events);
            return out;
        };
        QCOMPARE(poolText(), (QStringList{"Anna|Red|de.png|SRC Nord|7|1", "Ben B.|Green|at.png|Slot Club|9|0",
                                          "Cleo||||0|0", "Dan||||8|0"}));
        QVERIFY2(error.isEmpty(), qPrintable(error));

        // Saved again without her (withdrawn from the pool's side): she may go.
        QVERIFY(night.save(QStringLiteral("running"), {}));
        QVERIFY(night.outcome(a.removePoolDriver(anna.rowId)).ok);
        QCOMPARE(poolText().size(), 3);
        const auto gone = night.outcome(a.removePoolDriver(anna.rowId));
        QVERIFY(gone.refused);
        QCOMPARE(gone.reason, QStringLiteral("there is no pool driver %1").arg(anna.rowId));
        db.close();
    }

    // Bad input for the pool is refused with its reason; nothing is written.
    void pool_badDriver_refused_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("flag");
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("told");
        QTest::newRow("no name") << "  " << "" << 0 << "a pool driver needs a name";
        QTest::newRow("a flag elsewhere") << "Eve" << "../../etc/passwd" << 0 << "no plain file name";
        QTest::newRow("a number below 0") << "Eve" << "" << -3 << "below 0";
        QTest::newRow("a line break") << "Eve\nX" << "" << 0 << "line break";
        QTest::newRow("too long") << QString(300, QLatin1Char('E')) << "" << 0 << "more than 255";
    }
    void pool_badDriver_refused()
    {
        QFETCH(QString, name);
        QFETCH(QString, flag);
        QFETCH(int, number);
        QFETCH(QString, told);
        Night night;
        const auto o = night.outcome(night.archive->addPoolDriver(poolDriver(0, name, "", flag, "", number)));
        QVERIFY(!o.ok && o.refused);
        QVERIFY2(o.reason.contains(told), qPrintable(o.reason));
        QSqlDatabase db = night.db();
        QVERIFY(eventresults::driverPool(db).isEmpty());
        db.close();
    }

    // A file of the version before events, read as it is (a read-only
    // medium, zvt-results): no events, no pool, and a clear word for one
    // asked for.
    void olderFile_readAsItIs_noEventsNoPool()
    {
        Night night;
        QVERIFY(night.save());
        night.race(1, kHeat1);
        night.archive.reset();
        {
            QSqlDatabase db = night.db();
            QVERIFY(zvttest::takeBackSchema(db, 3));
            db.close();
        }
        QSqlDatabase db = night.db();
        QString error;
        QVERIFY(eventresults::list(db, &error).isEmpty());
        QVERIFY(eventresults::driverPool(db, &error).isEmpty());
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QVERIFY(!eventresults::load(db, 1, &error));
        QVERIFY2(error.contains(QStringLiteral("older version")), qPrintable(error));
        QVERIFY(raceresults::remove(db, 1, &error)); // no event to hold it
        db.close();
    }
};

QTEST_GUILESS_MAIN(TestEventResults)
#include "test_eventresults.moc"
