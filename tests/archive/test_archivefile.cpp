// The race archive's file in good and bad cases: made when missing, a
// damaged one set aside, a newer one never changed, and a file that is
// locked, read-only or full: the race goes on, its loss is told once, and
// what was stored stays.
#include "archivefixture.h"
#include "archive/archivereader.h"
#include "archive/outboxrows.h"
#include "testsupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QSqlQuery>
#include <QtTest>

using namespace zvt;
using zvttest::ArchiveFixture;
using zvttest::poolDriver;

Q_DECLARE_METATYPE(zvt::archivefile::OpenState)

namespace {
bool run(const QString &program, const QStringList &arguments)
{
    QProcess p;
    p.start(program, arguments);
    return p.waitForFinished(10000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// The fixture's file made one the system will not let us change, as the
// machine allows (root: an immutable flag, a read-only bind mount of its
// folder), and made writable again however the test ends.
class UnwritableFile {
public:
    explicit UnwritableFile(ArchiveFixture &f) : m_f(f) {}
    ~UnwritableFile() { undo(); }

    bool makeImmutable()
    {
        if (!run(QStringLiteral("chattr"), {QStringLiteral("+i"), m_f.path}))
            return false;
        m_immutable = m_f.path;
        return true;
    }
    // The file is seen through a read-only view of its folder.
    bool mountReadOnly()
    {
        const QString medium = m_f.dir.filePath(QStringLiteral("medium"));
        if (!QDir().mkpath(medium) || !run(QStringLiteral("mount"), {QStringLiteral("--bind"), m_f.dir.path(), medium}))
            return false;
        m_medium = medium;
        if (!run(QStringLiteral("mount"), {QStringLiteral("-o"), QStringLiteral("remount,bind,ro"), medium}))
            return false;
        m_path = m_f.path;
        m_f.path = medium + QStringLiteral("/races.db");
        return true;
    }
    void undo()
    {
        m_f.writer.reset(); // its connection would keep the mount busy
        if (!m_immutable.isEmpty())
            run(QStringLiteral("chattr"), {QStringLiteral("-i"), std::exchange(m_immutable, QString())});
        if (!m_medium.isEmpty() && !run(QStringLiteral("umount"), {m_medium}))
            run(QStringLiteral("umount"), {QStringLiteral("-l"), m_medium}); // never left behind
        m_medium.clear();
        if (!m_path.isEmpty())
            m_f.path = std::exchange(m_path, QString());
    }

private:
    ArchiveFixture &m_f;
    QString m_immutable;
    QString m_medium;
    QString m_path;
};
}

class TestArchiveFile : public QObject {
    Q_OBJECT
private slots:
    void missingFile_isMadeAndKeepsARace()
    {
        ArchiveFixture f;
        f.startWriter();
        QCOMPARE(f.writer->state(), archivefile::OpenState::Ready);
        f.begin(1);
        f.laps(1, 1, 3);
        f.finish(1);
        f.writer->waitIdle();
        QVERIFY(f.problems().isEmpty());
        QCOMPARE(f.value(QStringLiteral("PRAGMA user_version")).toInt(), archivefile::schemaVersion);
        QCOMPARE(f.value(QStringLiteral("PRAGMA journal_mode")).toString(), QStringLiteral("wal"));
        QCOMPARE(f.value(QStringLiteral("SELECT status FROM races")).toString(), QStringLiteral("ended"));
        QCOMPARE(f.value(QStringLiteral("SELECT COUNT(*) FROM entries")).toInt(), 2);
        QCOMPARE(f.value(QStringLiteral("SELECT SUM(lap_ms) FROM laps WHERE row = 1")).toLongLong(), 12000);
    }

    // Today's files (schema 2) are brought up to date with their races; the
    // race director's decisions of a race come back with its resume point,
    // every field as made.
    void schema2File_migrated_andDecisionsComeBackForTheResume()
    {
        ArchiveFixture f;
        f.startWriter();
        f.begin(1);
        f.laps(1, 1, 2);
        f.finish(1);
        f.writer->waitIdle();
        f.writer.reset();
        {
            QSqlDatabase db = f.connection();
            QVERIFY(zvttest::takeBackSchema(db, 2));
            QSqlQuery q(db);
            QVERIFY(q.exec("INSERT INTO standings (race_id, place, row, driver, car_name, laps, total_ms, best_ms,"
                           " best_lap, out) VALUES (1, 1, 1, 'Anna', 'Red', 2, 8000, 4000, 1, 1)"));
            db.close();
        }
        f.startWriter();
        QCOMPARE(f.writer->state(), archivefile::OpenState::Ready);
        QCOMPARE(f.value(QStringLiteral("PRAGMA user_version")).toInt(), archivefile::schemaVersion);
        QCOMPARE(f.value(QStringLiteral("SELECT mark || '|' || disqualified FROM standings")).toString(), QStringLiteral("|0"));

        f.begin(2);
        f.laps(2, 1, 3);
        Decision d;
        d.id = 1;
        d.kind = Decision::Kind::StopAndGo;
        d.row = 1;
        d.car = 1;
        d.ms = 10000;
        d.laps = 3;
        d.medianMs = 4000;
        d.reason = QStringLiteral("Kontakt in Kurve 3; \"hart\"");
        d.raceMs = 9000;
        d.by = Decision::By::Rule;
        Decision undo;
        undo.id = 2;
        undo.kind = Decision::Kind::Undo;
        undo.row = 1;
        undo.undoes = 1;
        undo.raceMs = 11000;
        for (const Decision &x : {d, undo}) {
            ArchiveOp op;
            op.kind = ArchiveOp::Kind::Decide;
            op.token = 2;
            op.decision = x;
            f.writer->post(op);
        }
        f.writer->waitIdle();
        QSqlDatabase db = f.connection(QStringLiteral("QSQLITE_OPEN_READONLY"));
        QString error;
        const auto point = archivereader::resumePoint(db, 2, &error);
        QVERIFY2(point, qPrintable(error));
        QCOMPARE(point->decisions.size(), 2);
        const Decision &back = point->decisions.at(0);
        QCOMPARE(QStringList({decisionKindWord(back.kind), QString::number(back.row), QString::number(back.car),
                              QString::number(back.ms), QString::number(back.laps), QString::number(back.medianMs),
                              back.reason, QString::number(back.raceMs), decisionByWord(back.by)}),
                 QStringList({"stop and go", "1", "1", "10000", "3", "4000", d.reason, "9000", "rule"}));
        QCOMPARE(point->decisions.at(1).undoes, 1);
        // A row of a kind this program does not know (a newer one's) is left out.
        db.close();
        {
            QSqlDatabase w = f.connection();
            QSqlQuery q(w);
            QVERIFY(q.exec("INSERT INTO decisions VALUES (2, 3, 'sprinkler', 1, 1, 0, 0, 0, 0, '', 0, 'director', 0, '')"));
            w.close();
        }
        QSqlDatabase again = f.connection(QStringLiteral("QSQLITE_OPEN_READONLY"));
        QCOMPARE(archivereader::resumePoint(again, 2, &error)->decisions.size(), 2);
        again.close();
    }

    // Files of the version before events get the event and pool tables;
    // their races stay as they were, and events can be kept at once.
    void schema3File_migrated_racesIntactAndEventsKept()
    {
        ArchiveFixture f;
        f.startWriter();
        f.wholeRace(1);
        f.wholeRace(2);
        f.writer->waitIdle();
        f.writer.reset();
        const QStringList raceTables{"races", "entries", "laps", "events", "standings", "decisions", "series",
                                     "series_races"};
        QString error;
        QVERIFY2(f.execAll({"INSERT INTO series (name, points, add_new_races, created_at)"
                            " VALUES ('CUP', '10,8,6', 0, '2026-12-13T19:00:00')",
                            "INSERT INTO series_races VALUES (1, 2)", "DROP TABLE club_outbox",
                            "DROP TABLE club_outbox_confirmed", "DROP TABLE race_team_changes",
                            "DROP TABLE race_teams", "DROP TABLE series_events", "DROP TABLE club_event_drivers",
                            "DROP TABLE club_event_heats", "DROP TABLE club_events", "DROP TABLE driver_pool",
                            "PRAGMA user_version = 3"},
                           &error),
                 qPrintable(error));
        // A table's rows as text, in key order.
        auto tableText = [&f](const QString &table) {
            QSqlDatabase db = f.connection(QStringLiteral("QSQLITE_OPEN_READONLY"));
            QStringList rows;
            QSqlQuery q(db);
            q.exec(QStringLiteral("SELECT * FROM %1 ORDER BY 1, 2").arg(table));
            while (q.next()) {
                QStringList values;
                for (int c = 0; c < q.record().count(); ++c)
                    values << q.value(c).toString();
                rows << values.join(QLatin1Char(','));
            }
            q.finish();
            db.close();
            return table + QStringLiteral(": ") + rows.join(QLatin1Char(';'));
        };
        QStringList before;
        for (const QString &t : raceTables)
            before << tableText(t);
        QCOMPARE(f.value(QStringLiteral("SELECT COUNT(*) FROM laps")).toInt(), 6);

        f.startWriter();
        QCOMPARE(f.writer->state(), archivefile::OpenState::Ready);
        QVERIFY(f.problems().isEmpty());
        QCOMPARE(f.value(QStringLiteral("PRAGMA user_version")).toInt(), archivefile::schemaVersion);
        QStringList after;
        for (const QString &t : raceTables)
            after << tableText(t);
        QCOMPARE(after, before);

        // An event, a heat of it run as race 2, a pool driver it holds.
        const auto added = f.written(ArchiveFixture::pool(ArchiveOp::Kind::AddPoolDriver, poolDriver(0, "Cleo", "Silver", "fr.png", "SRC", 7)));
        QVERIFY2(added.ok, qPrintable(added.reason));
        const auto saved = f.written(ArchiveFixture::saveEvent(1, R"({"schema":"zvt-event"})", "running", {{3, added.rowId}}));
        QVERIFY2(saved.ok, qPrintable(saved.reason));
        ArchiveOp link = ArchiveFixture::linkHeat(1, 1, 0);
        link.raceId = 2;
        const auto linked = f.written(link);
        QVERIFY2(linked.ok, qPrintable(linked.reason));
        QCOMPARE(f.value(QStringLiteral("SELECT event_id || '/' || heat || '/' || race_id FROM club_event_heats")).toString(),
                 QStringLiteral("1/1/2"));
        QCOMPARE(f.value(QStringLiteral("SELECT pool_id FROM club_event_drivers WHERE driver_id = 3")).toLongLong(),
                 added.rowId);
        f.writer.reset();
        QCOMPARE(f.value(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
    }

    // The club broker's outbox in a file of schema 6 brought up: its races
    // kept; each message kept until confirmed, confirmations in any order,
    // the highest confirmed number kept once the backlog is empty, and
    // each channel on its own.
    void schema6File_migrated_outboxKeepsWhatIsNotConfirmed()
    {
        ArchiveFixture f;
        f.oneRaceWritten();
        {
            QSqlDatabase db = f.connection();
            QVERIFY(zvttest::takeBackSchema(db, 6));
            QString error = QStringLiteral("unset");
            const outboxrows::Kept none = outboxrows::keptOf(db, QStringLiteral("c/t"), &error);
            QVERIFY2(error.isEmpty(), qPrintable(error)); // read as it is: nothing kept, no error
            QCOMPARE(none.lastSeq, 0);
            db.close();
        }
        f.startWriter();
        QVERIFY(f.problems().isEmpty());
        QCOMPARE(f.value(QStringLiteral("PRAGMA user_version")).toInt(), archivefile::schemaVersion);
        QCOMPARE(f.value(QStringLiteral("SELECT COUNT(*) FROM laps WHERE race_id = 1")).toInt(), 3);

        auto op = [](ArchiveOp::Kind kind, const char *channel, qint64 seq) {
            ArchiveOp o;
            o.kind = kind;
            o.channel = QString::fromLatin1(channel);
            o.seq = seq;
            o.eventJson = QByteArray("{\"seq\":") + QByteArray::number(seq) + "}";
            return o;
        };
        auto kept = [&f](const char *channel) {
            f.writer->waitIdle();
            QSqlDatabase db = f.connection(QStringLiteral("QSQLITE_OPEN_READONLY"));
            QString error;
            const outboxrows::Kept k = outboxrows::keptOf(db, QString::fromLatin1(channel), &error);
            QStringList seqs;
            for (const outboxrows::Message &m : k.backlog) {
                if (m.json != QByteArray("{\"seq\":") + QByteArray::number(m.seq) + "}")
                    seqs << QStringLiteral("bad message %1").arg(QString::fromUtf8(m.json));
                seqs << QString::number(m.seq);
            }
            return QStringLiteral("%1: %2").arg(k.lastSeq).arg(seqs.join(QLatin1Char(',')));
        };
        for (qint64 seq : {11, 12, 13, 14})
            f.writer->post(op(ArchiveOp::Kind::OutboxKeep, "club/a", seq));
        f.writer->post(op(ArchiveOp::Kind::OutboxKeep, "club/b", 7));
        f.writer->post(op(ArchiveOp::Kind::OutboxKeep, "club/a", 12)); // sent again: kept once
        QCOMPARE(kept("club/a"), QStringLiteral("14: 11,12,13,14"));
        f.writer->post(op(ArchiveOp::Kind::OutboxConfirm, "club/a", 12));
        f.writer->post(op(ArchiveOp::Kind::OutboxConfirm, "club/a", 11));
        QCOMPARE(kept("club/a"), QStringLiteral("14: 13,14"));
        f.writer->post(op(ArchiveOp::Kind::OutboxConfirm, "club/a", 14));
        f.writer->post(op(ArchiveOp::Kind::OutboxConfirm, "club/a", 13));
        QCOMPARE(kept("club/a"), QStringLiteral("14: "));
        QCOMPARE(kept("club/b"), QStringLiteral("7: 7"));
        QCOMPARE(f.writer->stats().failedWrites, 0);
        QVERIFY(f.problems().isEmpty());
    }

    // Files of the version before team races get the team tables; their
    // races stay, and a race's teams and changes are kept and read back in
    // the order marked, the teams written anew when given again.
    void schema4File_migrated_teamsKeptAndReadBack()
    {
        ArchiveFixture f;
        f.oneRaceWritten();
        {
            QSqlDatabase db = f.connection();
            QVERIFY(zvttest::takeBackSchema(db, 4));
            // Read as it is (zvt-results on an older file): no teams, no error.
            QString error = QStringLiteral("unset");
            QVERIFY(!teamrows::teamsOf(db, 1, &error));
            QVERIFY2(error.isEmpty(), qPrintable(error));
            db.close();
        }
        f.startWriter();
        QCOMPARE(f.writer->state(), archivefile::OpenState::Ready);
        QVERIFY(f.problems().isEmpty());
        QCOMPARE(f.value(QStringLiteral("PRAGMA user_version")).toInt(), archivefile::schemaVersion);
        QCOMPARE(f.value(QStringLiteral("SELECT COUNT(*) FROM laps WHERE race_id = 1")).toInt(), 3);

        f.begin(2);
        f.teams(2, R"({"first":1})", {{60000, 1, 1}, {60000, 2, 2}, {30000, 1, 0}});
        f.laps(2, 1, 2);
        f.teams(2, R"({"second":2})", {{90000, 2, 1}});
        f.finish(2);
        f.writer->waitIdle();
        QCOMPARE(f.writer->stats().failedWrites, 0);

        QSqlDatabase db = f.connection(QStringLiteral("QSQLITE_OPEN_READONLY"));
        QString error;
        const std::optional<teamrows::Kept> kept = teamrows::teamsOf(db, 2, &error);
        QVERIFY2(kept, qPrintable(error));
        QCOMPARE(kept->teamsJson, QByteArray(R"({"second":2})"));
        QStringList changes;
        for (const teamrows::Change &c : kept->changes)
            changes << QStringLiteral("%1/%2/%3").arg(c.raceMs).arg(c.row).arg(c.driver);
        QCOMPARE(changes, QStringList({"60000/1/1", "60000/2/2", "30000/1/0", "90000/2/1"}));
        // The race before had no teams.
        QVERIFY(!teamrows::teamsOf(db, 1, &error));
        QVERIFY(error.isEmpty());
        db.close();
        f.writer.reset();
        QCOMPARE(f.value(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
    }

    void damagedFile_isSetAsideOnceAndANewOneStarted()
    {
        ArchiveFixture f;
        const QByteArray garbage = QByteArray("SQLite format 3") + QByteArray(4096, '\x5a');
        zvttest::writeAll(f.path, garbage);
        f.startWriter();
        QCOMPARE(f.writer->state(), archivefile::OpenState::Ready);
        const auto problems = f.problems();
        QCOMPARE(problems.size(), 1);
        QVERIFY(problems.at(0).brokenCopy.startsWith(f.path + QStringLiteral(".broken-")));
        QCOMPARE(zvttest::readAll(problems.at(0).brokenCopy), garbage); // nothing of it lost
        f.begin(1);
        f.laps(1, 1, 2);
        f.writer->waitIdle();
        QCOMPARE(f.value(QStringLiteral("SELECT COUNT(*) FROM laps")).toInt(), 2);
        QCOMPARE(f.problems().size(), 1);
    }

    // A table or column gone from a file of this version (dropped by hand or
    // by another program) would take every record written to it: at open it
    // is made again, once the file as it was is kept beside it; what cannot
    // be made again (a key column, a name taken) sets the file aside as a
    // damaged one. Either way it is told, and the next race is kept whole.
    void incompleteSchema_repairedOrSetAside_toldAndTheNextRaceKept_data()
    {
        QTest::addColumn<QStringList>("damage");
        QTest::addColumn<QString>("missing");
        QTest::addColumn<bool>("repaired");
        for (const char *table : {"races", "entries", "laps", "events", "standings", "decisions", "series",
                                  "series_races", "club_events", "club_event_heats", "driver_pool",
                                  "club_event_drivers", "series_events", "race_teams", "race_team_changes",
                                  "club_outbox", "club_outbox_confirmed"})
            QTest::addRow("table %s", table) << QStringList{QStringLiteral("DROP TABLE %1").arg(table)}
                                             << QString::fromLatin1(table) << true;
        QTest::newRow("column laps.out (NOT NULL)") << QStringList{"ALTER TABLE laps DROP COLUMN out"} << "laps.out"
                                                    << true;
        QTest::newRow("column races.ended_at") << QStringList{"ALTER TABLE races DROP COLUMN ended_at"}
                                               << "races.ended_at" << true;
        QTest::newRow("column club_events.updated_at (NOT NULL)")
            << QStringList{"ALTER TABLE club_events DROP COLUMN updated_at"} << "club_events.updated_at" << true;
        QTest::newRow("two tables and a column")
            << QStringList{"DROP TABLE laps", "DROP TABLE decisions", "ALTER TABLE standings DROP COLUMN mark"}
            << "laps, decisions, standings.mark" << true;
        QTest::newRow("key column entries.row")
            << QStringList{"CREATE TABLE e2 (race_id INTEGER NOT NULL, car INTEGER NOT NULL, driver TEXT NOT NULL,"
                           " car_name TEXT NOT NULL, controller TEXT NOT NULL, flag TEXT NOT NULL)",
                           "INSERT INTO e2 SELECT race_id, car, driver, car_name, controller, flag FROM entries",
                           "DROP TABLE entries", "ALTER TABLE e2 RENAME TO entries"}
            << "entries.row" << false;
        QTest::newRow("a view named laps")
            << QStringList{"DROP TABLE laps", "CREATE VIEW laps AS SELECT 1 AS race_id"} << "laps" << false;
    }
    void incompleteSchema_repairedOrSetAside_toldAndTheNextRaceKept()
    {
        QFETCH(QStringList, damage);
        QFETCH(QString, missing);
        QFETCH(bool, repaired);
        ArchiveFixture f;
        f.startWriter();
        f.wholeRace(1);
        f.teams(1, "{}", {{4000, 1, 1}}); // a team race
        // An event with heat 1 run as the race, holding a pool driver.
        const qint64 cleo = f.written(ArchiveFixture::pool(ArchiveOp::Kind::AddPoolDriver, poolDriver(0, "Cleo"))).rowId;
        QVERIFY(f.written(ArchiveFixture::saveEvent(1, "{}", "running", {{1, cleo}})).ok);
        QVERIFY(f.written(ArchiveFixture::linkHeat(1, 1, 1)).ok);
        f.writer.reset();
        QString error;
        QVERIFY2(f.execAll({"INSERT INTO series (name, points, add_new_races, created_at)"
                            " VALUES ('CUP', '10,8,6', 1, '2026-12-13T19:00:00')",
                            "INSERT INTO series_races VALUES (1, 1)"},
                           &error),
                 qPrintable(error));
        QVERIFY2(f.execAll(damage, &error), qPrintable(error));
        const QString before = f.contents(f.path);

        f.startWriter();
        QCOMPARE(f.writer->state(), archivefile::OpenState::Ready);
        const auto told = f.problems();
        QCOMPARE(told.size(), 1);
        QCOMPARE(told.at(0).token, 0);
        QCOMPARE(told.at(0).missing, missing);
        QVERIFY2(told.at(0).message.contains(missing), qPrintable(told.at(0).message));
        // The file as it was, kept whole beside the one in use.
        const QString kept = repaired ? told.at(0).repairCopy : told.at(0).brokenCopy;
        QVERIFY(kept.startsWith(f.path + (repaired ? ".before-repair-" : ".broken-")));
        QCOMPARE(QDir(f.dir.path()).entryList({"races.db.*"}, QDir::Files), QStringList{QFileInfo(kept).fileName()});
        QCOMPARE(f.contents(kept), before);
        QCOMPARE(f.value(QStringLiteral("PRAGMA user_version"), kept).toInt(), archivefile::schemaVersion);
        if (repaired) {
            QVERIFY(told.at(0).brokenCopy.isEmpty());
            // The first race's records are still there and still its own: a
            // lost races (or series) row is made again for them.
            QCOMPARE(f.value(QStringLiteral("SELECT COUNT(*) FROM races")).toInt(), 1);
            QCOMPARE(f.value(QStringLiteral("SELECT status FROM races WHERE id = 1")).toString(),
                     missing == "races" ? "interrupted" : "ended");
            QCOMPARE(f.value(QStringLiteral("SELECT name FROM series WHERE id = 1")).toString(),
                     missing == "series" ? "SERIES 1" : "CUP");
            // So are the event's heat and its pool driver.
            QCOMPARE(f.value(QStringLiteral("SELECT name FROM club_events WHERE id = 1")).toString(),
                     missing == "club_events" ? "EVENT 1" : "CLUB NIGHT");
            QCOMPARE(f.value(QStringLiteral("SELECT name FROM driver_pool WHERE id = %1").arg(cleo)).toString(),
                     missing == "driver_pool" ? QStringLiteral("DRIVER %1").arg(cleo) : "Cleo");
            QCOMPARE(f.value(QStringLiteral("SELECT COUNT(*) FROM club_event_heats WHERE race_id = 1")).toInt(),
                     missing == "club_event_heats" ? 0 : 1);
            // And the race's teams and driver change.
            QCOMPARE(f.value(QStringLiteral("SELECT COUNT(*) FROM race_teams WHERE race_id = 1")).toInt(),
                     missing == "race_teams" ? 0 : 1);
            QCOMPARE(f.value(QStringLiteral("SELECT COUNT(*) FROM race_team_changes WHERE race_id = 1")).toInt(),
                     missing == "race_team_changes" ? 0 : 1);
        } else {
            QVERIFY(told.at(0).repairCopy.isEmpty());
        }

        // The next race is kept in every table, the new series' too, and
        // an event and the pool are kept beside it.
        f.wholeRace(2);
        f.teams(2, "{}", {{4000, 1, 1}});
        const auto saved = f.written(ArchiveFixture::saveEvent(2, "{}"));
        QVERIFY2(saved.ok, qPrintable(saved.reason));
        QVERIFY(f.written(ArchiveFixture::linkHeat(2, 1, 2)).ok);
        QVERIFY(f.written(ArchiveFixture::pool(ArchiveOp::Kind::AddPoolDriver, poolDriver(0, "Dan"))).ok);
        QCOMPARE(f.problems().size(), 1);
        QCOMPARE(f.writer->stats().failedWrites, 0);
        const qint64 race = f.writer->raceIdOf(2);
        QCOMPARE(race, repaired ? 2 : 1); // after the first one, or first in a new file
        const QString of = QStringLiteral(" WHERE race_id = %1").arg(race);
        QCOMPARE(f.value("SELECT status FROM races WHERE id = " + QString::number(race)).toString(), "ended");
        QCOMPARE(f.value("SELECT COUNT(*) FROM entries" + of).toInt(), 2);
        QCOMPARE(f.value("SELECT COUNT(*) FROM events" + of).toInt(), 1);
        QCOMPARE(f.value("SELECT COUNT(*) FROM laps" + of).toInt(), 3);
        QCOMPARE(f.value("SELECT COUNT(*) FROM decisions" + of).toInt(), 1);
        QCOMPARE(f.value("SELECT COUNT(*) FROM standings" + of).toInt(), 2);
        QCOMPARE(f.value("SELECT COUNT(*) FROM race_teams" + of).toInt(), 1);
        QCOMPARE(f.value("SELECT COUNT(*) FROM race_team_changes" + of).toInt(), 1);
        QCOMPARE(f.value("SELECT event_id FROM club_event_heats" + of).toLongLong(), saved.rowId);
        // A series that takes every new race (still there when not dropped).
        QCOMPARE(f.value("SELECT COUNT(*) FROM series_races" + of).toInt(),
                 repaired && missing != "series" ? 1 : 0);
        f.writer.reset();
        QCOMPARE(f.value(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
    }

    void newerVersion_isReadOnlyAndNeverChanged()
    {
        ArchiveFixture f;
        {
            QSqlDatabase db = f.connection();
            QSqlQuery q(db);
            QVERIFY(q.exec(QStringLiteral("CREATE TABLE races (id INTEGER PRIMARY KEY, future TEXT)")));
            QVERIFY(q.exec(QStringLiteral("INSERT INTO races (future) VALUES ('kept')")));
            QVERIFY(q.exec(QStringLiteral("PRAGMA user_version = 99")));
            db.close();
        }
        const QByteArray before = f.fileHash();
        f.startWriter();
        QCOMPARE(f.writer->state(), archivefile::OpenState::ReadOnly);
        f.begin(1);
        f.laps(1, 1, 5);
        f.finish(1);
        f.writer->waitIdle();
        const auto problems = f.problems();
        QCOMPARE(problems.size(), 2); // the file once, the race once
        QVERIFY(problems.at(0).newerVersion);
        QCOMPARE(problems.at(1).token, 1);
        f.writer.reset();
        QCOMPARE(f.fileHash(), before);
        QVERIFY(!QFileInfo::exists(f.path + QStringLiteral("-wal")) || QFileInfo(f.path + QStringLiteral("-wal")).size() == 0);
    }

    // A disk that cannot take more (a size limit stands in for a full disk:
    // SQLite gives the same "database or disk is full"), a file another
    // program holds locked, and files the system will not let us change (a
    // read-only medium, an immutable file; SQLite opens them for reading
    // without a word): those are told once when the file is opened. The race
    // goes on, its loss is told once and counted, and what was stored stays.
    void unwritable_raceNotKeptToldOnceStoredStays_data()
    {
        QTest::addColumn<QString>("why");
        QTest::addColumn<QString>("toldAtOpen");
        QTest::addColumn<archivefile::OpenState>("state");
        const QString readOnly = QStringLiteral("the file is read-only");
        QTest::newRow("disk full") << "full" << QString() << archivefile::OpenState::Ready;
        QTest::newRow("locked by another program") << "locked" << QString() << archivefile::OpenState::Ready;
        // A lock is not a file that refuses writes: nothing told at open.
        QTest::newRow("locked already at open") << "locked at open" << QString() << archivefile::OpenState::Ready;
        QTest::newRow("opened read-only") << "readonly" << readOnly << archivefile::OpenState::ReadOnly;
        QTest::newRow("immutable file") << "immutable" << readOnly << archivefile::OpenState::ReadOnly;
        // Closed cleanly, a file in WAL mode cannot even be read there (no
        // -shm can be made); left by a crash, its -wal and -shm are there.
        QTest::newRow("read-only medium") << "medium" << readOnly << archivefile::OpenState::Unavailable;
        QTest::newRow("read-only medium, left open") << "medium open" << readOnly << archivefile::OpenState::ReadOnly;
    }
    void unwritable_raceNotKeptToldOnceStoredStays()
    {
        QFETCH(QString, why);
        QFETCH(QString, toldAtOpen);
        QFETCH(archivefile::OpenState, state);
        ArchiveFixture f;
        UnwritableFile unwritable(f);
        f.startWriter();
        f.begin(1);
        f.laps(1, 1, 10);
        f.writer->waitIdle();
        f.writer.reset();
        const qint64 pages = f.value(QStringLiteral("PRAGMA page_count")).toLongLong();

        archivefile::OpenOptions options;
        options.busyTimeoutMs = 100;
        QSqlDatabase other;
        if (why == QLatin1String("full"))
            options.maxPageCount = int(pages);
        if (why == QLatin1String("readonly"))
            options.readOnlyMedium = true;
        if (why == QLatin1String("locked at open")) {
            other = f.connection();
            QVERIFY(QSqlQuery(other).exec(QStringLiteral("BEGIN EXCLUSIVE")));
        }
        if (why == QLatin1String("medium")) {
            // Closed by a connection that may write: no -wal or -shm stays.
            QVERIFY(f.execAll({QStringLiteral("PRAGMA user_version")}));
            QVERIFY(!QFileInfo::exists(f.path + QStringLiteral("-shm")));
        }
        if (why == QLatin1String("medium open")) {
            other = f.connection(); // its -wal and -shm stay while it is open
            QVERIFY(QSqlQuery(other).exec(QStringLiteral("SELECT COUNT(*) FROM laps")));
        }
        if (why == QLatin1String("immutable") && !unwritable.makeImmutable())
            QSKIP("chattr +i is not possible here (it needs root and a file system that keeps the flag)");
        if (why.startsWith(QLatin1String("medium")) && !unwritable.mountReadOnly())
            QSKIP("a read-only bind mount is not possible here (it needs root and mount)");
        f.startWriter(options);
        QCOMPARE(f.writer->state(), state);
        // Told once, when the file is opened, before any race.
        const auto atOpen = f.problems();
        QCOMPARE(atOpen.size(), toldAtOpen.isEmpty() ? 0 : 1);
        if (!toldAtOpen.isEmpty()) {
            QCOMPARE(atOpen.at(0).token, 0);
            QCOMPARE(atOpen.at(0).message, toldAtOpen);
        }
        if (why == QLatin1String("locked")) {
            other = f.connection();
            QVERIFY(QSqlQuery(other).exec(QStringLiteral("BEGIN EXCLUSIVE")));
        }
        f.begin(2);
        // Posting never waits for the file, however it fares.
        QElapsedTimer posting;
        posting.start();
        qint64 slowest = 0;
        for (int lap = 1; lap <= 2000; ++lap) {
            const qint64 before = posting.nsecsElapsed();
            f.laps(2, lap, lap);
            slowest = qMax(slowest, posting.nsecsElapsed() - before);
        }
        qInfo("%s: the slowest of 2000 posts took %lld us", qPrintable(why), slowest / 1000);
        QVERIFY2(slowest < 20'000'000, qPrintable(QStringLiteral("a post took %1 us").arg(slowest / 1000)));
        f.finish(2);
        f.writer->waitIdle();
        // The pool is not written either: told as failed, not refused (a
        // full disk may still have room in a page the pool has).
        const auto pooled = f.written(ArchiveFixture::pool(ArchiveOp::Kind::AddPoolDriver, poolDriver(0, "Cleo")));
        if (why != QLatin1String("full")) {
            QVERIFY(!pooled.ok);
            QVERIFY(!pooled.refused);
            QVERIFY(!pooled.reason.isEmpty());
        }

        int toldForRace = 0;
        int toldForArchive = 0;
        for (const auto &p : f.problems()) {
            toldForRace += p.token == 2;
            toldForArchive += p.token == 0;
        }
        QCOMPARE(toldForRace, 1);
        QCOMPARE(toldForArchive, atOpen.size()); // not again with the race
        QVERIFY(f.writer->stats().failedWrites >= 1);
        if (other.isValid()) {
            QSqlQuery(other).exec(QStringLiteral("ROLLBACK"));
            other.close();
        }
        f.writer.reset();
        unwritable.undo();
        // What the first race stored is all there.
        QCOMPARE(f.value(QStringLiteral("SELECT COUNT(*) FROM laps WHERE race_id = 1")).toInt(), 10);
        QVERIFY(f.value(QStringLiteral("SELECT COUNT(*) FROM laps WHERE race_id <> 1")).toInt() < 2000);
        QCOMPARE(f.value(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));

        // Once the file can be written again, the next race is kept.
        f.startWriter();
        f.begin(3);
        f.laps(3, 1, 4);
        f.writer->waitIdle();
        QCOMPARE(f.value(QStringLiteral("SELECT COUNT(*) FROM laps l JOIN races r ON r.id = l.race_id"
                                        " WHERE r.id = (SELECT MAX(id) FROM races)")).toInt(), 4);
        QCOMPARE(f.writer->stats().failedWrites, 0);
    }

    // The club's operations share the race's writer and its batches: one
    // refused (a number taken, a status unknown, an event never saved) or
    // failed (SQLite refuses a row of it) takes back its own writes only,
    // and the race posted around it is kept whole.
    void clubOperationRefusedOrFailed_raceAroundItKept()
    {
        ArchiveFixture f;
        f.startWriter();
        const auto anna = f.written(ArchiveFixture::pool(ArchiveOp::Kind::AddPoolDriver, poolDriver(0, "Anna", "", "", "", 7)));
        QVERIFY(anna.ok);
        f.writer.reset();
        QVERIFY(f.execAll({"CREATE TRIGGER no_room BEFORE INSERT ON club_event_drivers WHEN NEW.pool_id = 99"
                           " BEGIN SELECT RAISE(ABORT, 'no room for driver 99'); END"}));
        f.startWriter();
        QVector<ArchiveOp> club{
            ArchiveFixture::pool(ArchiveOp::Kind::AddPoolDriver, poolDriver(0, "Ben", "", "", "", 7)),
            ArchiveFixture::saveEvent(1, "{}", "paused"),
            ArchiveFixture::linkHeat(2, 1, 1),
            // Its row is written, then its drivers fail: the row goes too.
            ArchiveFixture::saveEvent(3, "{}", "running", {{1, anna.rowId}, {2, 99}}),
            ArchiveFixture::pool(ArchiveOp::Kind::ChangePoolDriver, poolDriver(anna.rowId, "Anna B.", "", "", "SRC", 8)),
        };
        f.begin(1);
        for (int i = 0; i < club.size(); ++i) {
            f.laps(1, i + 1, i + 1);
            club[i].request = 100 + i;
            f.writer->post(club[i]);
        }
        f.finish(1);
        f.writer->waitIdle();

        QCOMPARE(f.value(QStringLiteral("SELECT COUNT(*) FROM laps WHERE race_id = 1")).toInt(), 5);
        QCOMPARE(f.value(QStringLiteral("SELECT status FROM races WHERE id = 1")).toString(), QStringLiteral("ended"));
        QVERIFY(f.problems().isEmpty());
        QStringList told;
        for (int request = 100; request < 105; ++request) {
            const auto o = f.outcome(request);
            told << QStringLiteral("%1 %2").arg(o.ok ? "ok" : o.refused ? "refused" : "failed", o.reason).trimmed();
        }
        QCOMPARE(told.mid(0, 3), (QStringList{"refused number 7 is taken by Anna (pool driver 1)",
                                              "refused an event is running, ended or abandoned, not \"paused\"",
                                              "refused the event is not in the archive (it was not saved)"}));
        QVERIFY2(told.at(3).startsWith("failed no room for driver 99"), qPrintable(told.at(3)));
        QCOMPARE(told.at(4), QStringLiteral("ok"));
        QCOMPARE(f.writer->stats().failedWrites, 1); // the event SQLite refused
        QCOMPARE(f.value(QStringLiteral("SELECT COUNT(*) FROM club_events")).toInt(), 0);
        QCOMPARE(f.writer->eventIdOf(3), 0);
        QCOMPARE(f.value(QStringLiteral("SELECT name || '/' || club || '/' || number FROM driver_pool")).toString(),
                 QStringLiteral("Anna B./SRC/8"));
        // Saved again, it is made then.
        const auto saved = f.written(ArchiveFixture::saveEvent(3, "{}", "running", {{1, anna.rowId}}));
        QVERIFY(saved.ok);
        QCOMPARE(f.writer->eventIdOf(3), saved.rowId);
        QCOMPARE(f.value(QStringLiteral("SELECT COUNT(*) FROM club_event_drivers")).toInt(), 1);
    }

    void postedLap_isInTheFileWithin100ms()
    {
        ArchiveFixture f;
        f.startWriter();
        f.begin(1);
        for (int lap = 1; lap <= 50; ++lap) {
            f.laps(1, lap, lap);
            QTest::qWait(5);
        }
        f.writer->waitIdle();
        const ArchiveWriter::Stats s = f.writer->stats();
        QCOMPARE(s.failedOps, 0);
        QVERIFY2(s.maxLatencyMs < 100, qPrintable(QStringLiteral("%1 ms").arg(s.maxLatencyMs)));
    }
};

QTEST_GUILESS_MAIN(TestArchiveFile)
#include "test_archivefile.moc"
