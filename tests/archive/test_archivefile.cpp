// The race archive's file in good and bad cases: made when missing, a
// damaged one set aside, a newer one never changed, and a file that is
// locked, read-only or full: the race goes on, its loss is told once, and
// what was stored stays.
#include "archivefixture.h"
#include "archive/archivereader.h"
#include "testsupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QtTest>

using namespace zvt;
using zvttest::ArchiveFixture;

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
            QSqlQuery q(db);
            QVERIFY(q.exec("DROP TABLE decisions"));
            QVERIFY(q.exec("ALTER TABLE standings DROP COLUMN mark"));
            QVERIFY(q.exec("ALTER TABLE standings DROP COLUMN disqualified"));
            QVERIFY(q.exec("INSERT INTO standings (race_id, place, row, driver, car_name, laps, total_ms, best_ms,"
                           " best_lap, out) VALUES (1, 1, 1, 'Anna', 'Red', 2, 8000, 4000, 1, 1)"));
            QVERIFY(q.exec("PRAGMA user_version = 2"));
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
    // program holds locked, and a read-only medium.
    void unwritable_raceNotKeptToldOnceStoredStays_data()
    {
        QTest::addColumn<QString>("why");
        QTest::newRow("disk full") << "full";
        QTest::newRow("locked by another program") << "locked";
        QTest::newRow("read-only medium") << "readonly";
    }
    void unwritable_raceNotKeptToldOnceStoredStays()
    {
        QFETCH(QString, why);
        ArchiveFixture f;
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
        f.startWriter(options);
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

        int toldForRace = 0;
        for (const auto &p : f.problems())
            toldForRace += p.token == 2;
        QCOMPARE(toldForRace, 1);
        if (other.isValid()) {
            QSqlQuery(other).exec(QStringLiteral("ROLLBACK"));
            other.close();
        }
        f.writer.reset();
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
