// Scale and cost figures of the race archive, printed, not asserted beyond
// sanity (they depend on the machine and build). Run by hand, best on a
// Release build: ctest -L benchmark -V
//  - a 24-hour six-car race kept by zvt-replay --archive: the file's size,
//    and the time to find it cut off, read it and resume it on the board;
//  - the archive's cost in a race run in real time (zvt-replay --pace 1):
//    the tool's CPU time with and without --archive over the same race.
#include "archive/racearchive.h"
#include "race/racecontrol.h"
#include "shell/holders.h"
#include "endurancetrace.h"
#include "freshrace.h"
#include "testsupport.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/resource.h>

using namespace zvt;

namespace {
QString tool()
{
    return qEnvironmentVariable("ZVT_BIN_DIR") + QStringLiteral("/zvt-replay");
}

// CPU seconds of the finished children so far.
double childCpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_CHILDREN, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Runs the tool; its CPU seconds.
double runTool(const QStringList &args, int timeoutMs)
{
    const double before = childCpuSeconds();
    QProcess p;
    p.setStandardOutputFile(QProcess::nullDevice());
    p.start(tool(), args);
    if (!p.waitForFinished(timeoutMs) || p.exitCode() != 0)
        return -1;
    // The tool's word on its archive: records, commits, the worst latency.
    for (const QByteArray &line : p.readAllStandardError().split('\n'))
        if (line.contains("records in"))
            qInfo("%s", line.constData());
    return childCpuSeconds() - before;
}

qint64 fileSize(const QString &path)
{
    qint64 size = 0;
    for (const char *suffix : {"", "-wal", "-shm"})
        size += QFileInfo(path + QLatin1String(suffix)).size();
    return size;
}
}

class BenchArchive : public QObject {
    Q_OBJECT
private slots:
    void day_sizeAndResume()
    {
        QTemporaryDir dir;
        const QString trace = dir.filePath(QStringLiteral("day.trace"));
        const qint64 day = qint64(24) * 3600 * 1000;
        int crossings = 0;
        QVERIFY(zvttest::writeEnduranceTrace(trace, day + 60000, &crossings));
        const QString db = dir.filePath(QStringLiteral("races.db"));
        QElapsedTimer wall;
        wall.start();
        const double cpu = runTool({"--minutes", "1440", "--laps", "0", "--end-mode", "2", "--archive", db, trace}, 600000);
        QVERIFY(cpu >= 0);
        const qint64 toolMs = wall.elapsed();
        const double cpuPlain = runTool({"--minutes", "1440", "--laps", "0", "--end-mode", "2", trace}, 600000);

        // Cut off, as a crash would leave it.
        qint64 laps = 0;
        {
            QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench"));
            d.setDatabaseName(db);
            QVERIFY(d.open());
            QSqlQuery q(d);
            QVERIFY(q.exec(QStringLiteral("UPDATE races SET status = 'running'")));
            QVERIFY(q.exec(QStringLiteral("DELETE FROM standings")));
            QVERIFY(q.exec(QStringLiteral("SELECT COUNT(*) FROM laps")) && q.next());
            laps = q.value(0).toLongLong();
            q.finish();
            QVERIFY(q.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)")));
            q.finish();
            d.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("bench"));
        const qint64 size = fileSize(db);
        qInfo("24-hour six-car race: %lld laps kept in %.1f MB (%.0f bytes a lap); zvt-replay %lld ms wall, "
              "%.2f s CPU with the archive, %.2f s without",
              laps, double(size) / 1e6, double(size) / double(qMax<qint64>(1, laps)), toolMs, cpu, cpuPlain);
        QVERIFY(laps > 100000);
        QVERIFY(size < 50'000'000);

        // The start-up's part: find it, read it, and put it on the board.
        zvttest::TempAppData appdata;
        zvttest::RecordingSound sound;
        zvttest::FreshRaceCore core;
        QElapsedTimer t;
        t.start();
        RaceArchive archive(db, racecontrol().events(), [] { return qint64(0); });
        const auto cut = archive.cutOffRace();
        QVERIFY(cut.has_value());
        const qint64 foundMs = t.elapsed();
        QString error;
        const auto point = archive.resumePoint(cut->id, &error);
        QVERIFY2(point.has_value(), qPrintable(error));
        const qint64 readMs = t.elapsed();
        racecontrol().resumeRace(*point);
        const qint64 resumedMs = t.elapsed();
        int boardLaps = 0;
        for (int r = 1; r <= RaceEngine::rowCount; ++r)
            boardLaps += racecontrol().engine().row(r).laps;
        QCOMPARE(qint64(boardLaps), laps);
        qInfo("resume of it: found %lld ms, read %lld ms, on the board %lld ms (total)", foundMs, readMs, resumedMs);
        racecontrol().cutOff();
    }

    void realTimeRace_cpuCost()
    {
        const int seconds = qEnvironmentVariableIntValue("ZVT_BENCH_SECONDS") > 0
                                ? qEnvironmentVariableIntValue("ZVT_BENCH_SECONDS") : 60;
        QTemporaryDir dir;
        const QString trace = dir.filePath(QStringLiteral("race.trace"));
        int crossings = 0;
        QVERIFY(zvttest::writeEnduranceTrace(trace, qint64(seconds) * 1000, &crossings));
        const QStringList race{"--pace", "1", "--minutes", "1440", "--laps", "0", trace};
        const double plain = runTool(race, (seconds + 60) * 1000);
        const double kept = runTool(QStringList{"--archive", dir.filePath(QStringLiteral("races.db"))} + race,
                                    (seconds + 60) * 1000);
        QVERIFY(plain >= 0 && kept >= 0);
        qInfo("a six-car race of %d s in real time (%d crossings): zvt-replay %.3f s CPU without the archive, "
              "%.3f s with it: %.3f %% of one core for the archive",
              seconds, crossings, plain, kept, 100.0 * (kept - plain) / seconds);
    }
};

QTEST_GUILESS_MAIN(BenchArchive)
#include "bench_archive.moc"
