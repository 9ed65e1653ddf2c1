// How fast the results open on a large archive: 1,000 six-car races of
// 30 minutes (about 2.5 million laps), 40 events whose heats are 960 of
// them. Figures printed; run by hand, best on a Release build:
// ctest -L benchmark -V
#include "archive/archivefile.h"
#include "event/eventrun.h"
#include "results/eventresults.h"
#include "results/raceresults.h"
#include "results/recordwatch.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

using namespace zvt;

class BenchResults : public QObject {
    Q_OBJECT
private slots:
    void thousandRaces_listAndOneRace()
    {
        QTemporaryDir dir;
        // ZVT_BENCH_DB: where to make the archive, to look into it afterwards.
        const QString path = qEnvironmentVariableIsSet("ZVT_BENCH_DB") ? qEnvironmentVariable("ZVT_BENCH_DB")
                                                                      : dir.filePath(QStringLiteral("races.db"));
        // archivefile::open must report Ready under the connection name "gen" before anything is
        // inserted, because the prepared INSERTs below write into the tables of the archive it
        // opens.
        QCOMPARE(archivefile::open(path, QStringLiteral("gen")).state, archivefile::OpenState::Ready);
        QElapsedTimer t;
        t.start();
        qint64 laps = 0;
        {
            // The block scope destroys this handle and the four prepared queries before
            // archivefile::close at the end, so the "gen" connection is no longer held when it
            // closes.
            QSqlDatabase db = QSqlDatabase::database(QStringLiteral("gen"));
            // A single transaction wraps the whole generation of roughly 2.5 million rows, so the
            // per-row cost is the insert itself and not a commit for each row.
            QVERIFY(db.transaction());
            QSqlQuery race(db), entry(db), lap(db), standing(db);
            race.prepare(QStringLiteral("INSERT INTO races (started_at, mode_entry, mode_word, target_laps, laps_text,"
                                        " race_time_ms, knockout, knockout_min_ms, knockout_max_ms, end_mode, status)"
                                        " VALUES (?, 3, 'SINGLE RACE', 0, '0', 1800000, 0, 3200, 4800, 1, ?)"));
            entry.prepare(QStringLiteral("INSERT INTO entries VALUES (?, ?, ?, ?, ?, ?, '')"));
            lap.prepare(QStringLiteral("INSERT INTO laps VALUES (?, ?, ?, ?, ?, ?, ?, 0, ?, 15, 0, 0, 0, 0, ?, 0)"));
            standing.prepare(QStringLiteral("INSERT INTO standings (race_id, place, row, driver, car_name, laps, total_ms,"
                                            " best_ms, best_lap, out) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 0)"));
            // A fixed seed makes every run build the same lap times, so figures from different
            // builds or machines can be compared.
            quint32 seed = 1;
            for (int id = 1; id <= 1000; ++id) {
                // The month cycles with the race id: id 11 gives month 12, id 12 gives month 01,
                // and id 1 gives month 02.
                race.addBindValue(QStringLiteral("2026-%1-01T20:00:00").arg(1 + id % 12, 2, 10, QLatin1Char('0')));
                // Every 50th race is marked interrupted: 50, 100, … up to 1000, which is 20 races.
                // These races get no standings rows further down.
                race.addBindValue(id % 50 == 0 ? QStringLiteral("interrupted") : QStringLiteral("ended"));
                QVERIFY(race.exec());
                for (int row = 1; row <= 6; ++row) {
                    for (const QVariant &v : {QVariant(id), QVariant(row), QVariant(row),
                                              QVariant(QStringLiteral("Driver %1").arg(row + id % 20)),
                                              QVariant(QStringLiteral("Car %1").arg(row)), QVariant(QString::number(row))})
                        entry.addBindValue(v);
                    QVERIFY(entry.exec());
                    qint64 total = 0, best = 99999999;
                    int bestLap = 0, n = 0;
                    // A driver keeps lapping until his total reaches 30 minutes (1800000 ms). The
                    // last lap may run past that mark.
                    while (total < 1800000) {
                        // Each step advances a linear congruential generator. Only the upper bits
                        // are used at the next line, because the low bits of such a generator
                        // repeat quickly.
                        seed = seed * 1103515245u + 12345u;
                        // Each row has its own base lap time plus up to 599 ms of spread. For row
                        // 3 with a spread draw of 250, the lap is 4000 + 150 + 250 = 4400 ms. This
                        // makes higher rows slower on average.
                        const qint64 ms = 4000 + 50 * row + qint64((seed >> 16) % 600);
                        total += ms;
                        ++n;
                        // Because best starts at 99999999, the first lap is always a personal
                        // best, and each later lap that is strictly faster becomes the new best.
                        const bool pb = ms < best;
                        if (pb)
                            best = ms, bestLap = n;
                        for (const QVariant &v : {QVariant(id), QVariant(row), QVariant(n), QVariant(row), QVariant(ms),
                                                  QVariant(total), QVariant(total), QVariant(total), QVariant(pb ? 1 : 0)})
                            lap.addBindValue(v);
                        QVERIFY2(lap.exec(), qPrintable(lap.lastError().text()));
                        ++laps;
                    }
                    // Only ended races get standings rows. Race 950, one of the interrupted races,
                    // is therefore loaded below with no standings to read.
                    if (id % 50 != 0) {
                        for (const QVariant &v : {QVariant(id), QVariant(row), QVariant(row),
                                                  QVariant(QStringLiteral("Driver %1").arg(row)),
                                                  QVariant(QStringLiteral("Car %1").arg(row)), QVariant(n),
                                                  QVariant(total), QVariant(best), QVariant(bestLap)})
                            standing.addBindValue(v);
                        QVERIFY2(standing.exec(), qPrintable(standing.lastError().text()));
                    }
                }
            }
            // 40 events of 24 drivers, each in 24 heats of six (every lane
            // once): event e's heats are races 25e + 1 to 25e + 24, cars
            // as lanes.
            QVector<EventDriver> drivers;
            for (int d = 1; d <= 24; ++d)
                drivers.append({d, QStringLiteral("Driver %1").arg(d)});
            QSqlQuery event(db), heat(db);
            event.prepare(QStringLiteral("INSERT INTO club_events (name, created_at, status, event_json, updated_at)"
                                         " VALUES (?, '2026-12-13T19:00:00', 'ended', ?, '2026-12-13T23:00:00')"));
            heat.prepare(QStringLiteral("INSERT INTO club_event_heats VALUES (?, ?, ?)"));
            for (int e = 0; e < 40; ++e) {
                EventPlan plan;
                // Each event gets its own seed, so the 40 events are planned from different heat
                // plans.
                plan.seed = quint32(e);
                std::optional<EventRun> run = EventRun::plan(QStringLiteral("EVENT %1").arg(e + 1), drivers, plan,
                                                             EventScoring::distance(), {});
                // The linking loop further down assumes exactly 24 heats per event, one race for
                // each heat number from 1 to 24.
                QVERIFY(run && run->heats().size() == 24);
                for (const Heat &h : run->heats()) {
                    QVector<HeatResult> results;
                    for (const HeatSeat &s : h.seats)
                        results.append({h.number, s.driverId, 0, 500, 0, 0, false});
                    // Every heat is recorded, so the event's JSON carries 24 heats run. The load
                    // of event 20 checks this count.
                    QVERIFY(run->record(h.number, results));
                }
                event.addBindValue(run->name());
                event.addBindValue(QString::fromUtf8(QJsonDocument(run->toJson()).toJson(QJsonDocument::Compact)));
                QVERIFY2(event.exec(), qPrintable(event.lastError().text()));
                // The new event row's id is what the heat rows below link to.
                const qint64 eventId = event.lastInsertId().toLongLong();
                for (int h = 1; h <= 24; ++h) {
                    // Heat h of event e points at race 25e + h. For example, e = 0, h = 1 gives
                    // race 1, and e = 39, h = 24 gives race 999. Race ids that are multiples of 25
                    // are never a heat.
                    for (const QVariant &v : {QVariant(eventId), QVariant(h), QVariant(25 * e + h)})
                        heat.addBindValue(v);
                    QVERIFY(heat.exec());
                }
            }
            QVERIFY(db.commit());
            // This checkpoint folds the write-ahead log back into the main file before its size is
            // printed. Its result is not checked.
            QSqlQuery(db).exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
        }
        archivefile::close(QStringLiteral("gen"));
        qInfo("made %lld laps of 1000 races in %lld ms; the file: %.0f MB", laps, t.elapsed(),
              double(QFileInfo(path).size()) / 1e6);

        // As the results screen would: a fresh read-only connection each time.
        for (int round = 0; round < 3; ++round) {
            // Reusing the name "read" in every round works only because the end of the loop
            // removes the connection again.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("read"));
            db.setDatabaseName(path);
            // Opening read-only matches how the results screen reads the archive, so the timings
            // cover that same path.
            db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
            QVERIFY(db.open());
            // The timer is restarted before each call, so each figure measures that one read on
            // its own.
            t.restart();
            const auto list = raceresults::list(db);
            const qint64 listMs = t.elapsed();
            QCOMPARE(list.size(), 1000);
            t.restart();
            const auto race = raceresults::load(db, 500);
            const qint64 raceMs = t.elapsed();
            QVERIFY(race && race->drivers.size() == 6);
            t.restart();
            // Race 950 has laps but no standings, so its order has to be worked out from its lap
            // rows.
            const auto cut = raceresults::load(db, 950); // interrupted: ranked from its laps
            const qint64 cutMs = t.elapsed();
            QVERIFY(cut && cut->drivers.size() == 6);
            t.restart();
            const Records records = raceresults::records(db);
            const qint64 recordsMs = t.elapsed();
            QVERIFY(records.allTime.lapMs > 0);
            t.restart();
            // RecordWatch::read takes the file path and not this connection. Its lap record must
            // still match the all-time lap record raceresults::records reports.
            const RecordWatch::Records toBeat = RecordWatch::read(path); // at a race start, on its own thread
            const qint64 watchMs = t.elapsed();
            // The two ways of reading the records must agree on the same all-time lap time.
            QCOMPARE(toBeat.allTime, records.allTime.lapMs);
            t.restart();
            const QVector<EventSummary> events = eventresults::list(db);
            const qint64 eventsMs = t.elapsed();
            QCOMPARE(events.size(), 40);
            QVERIFY2(events.first().error.isEmpty(), qPrintable(events.first().error));
            t.restart();
            // Event 20 is an ordinary row among the 40. It must come back with all 24 heats run.
            const auto oneEvent = eventresults::load(db, 20);
            const qint64 eventMs = t.elapsed();
            QVERIFY(oneEvent && oneEvent->run.heatsRun() == 24);
            qInfo("round %d: list %lld ms, an ended race %lld ms, an interrupted one %lld ms, records %lld ms, "
                  "the records a race start reads %lld ms, the 40 events %lld ms, one event of 24 heats %lld ms",
                  round + 1, listMs, raceMs, cutMs, recordsMs, watchMs, eventsMs, eventMs);
            db.close();
            // The local handle is emptied before removeDatabase. Otherwise Qt would still see the
            // "read" connection in use and warn instead of removing it.
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(QStringLiteral("read"));
        }
    }
};

QTEST_GUILESS_MAIN(BenchResults)
#include "bench_results.moc"
