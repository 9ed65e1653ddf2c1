// zvt-replay keeps a race in the archive while it is killed (SIGKILL) at
// random moments. After each kill the file is sound, holds every lap the
// tool had counted more than 100 ms before the kill, and none twice; the
// race resumed from it and replayed to the end gives the same laps and
// standings as a run without the kill. ZVT_KILL_RUNS sets how many kills
// (a few here; the 200-kill run is measured by hand).
#include "archive/archivefile.h"
#include "culink/fakecuport.h"
#include "culink/tracereader.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QtTest>

#include <array>

using namespace zvt;

namespace {
constexpr double kPace = 12;         // trace ms per real ms
constexpr qint64 kTraceMs = 24000;
const QStringList kRaceOptions{"--laps", "10", "--end-mode", "1", "--events"};

// The CU stops the race twice with its start light: light 1 for 2 s, the
// countdown 2..6 every 200 ms, then 0. The cars stand meanwhile; the CU's
// clock runs on.
constexpr std::array<qint64, 2> kStopsAt{6010, 14370};
constexpr qint64 kStopMs = 3000;

int startLightAt(qint64 ms)
{
    for (qint64 at : kStopsAt) {
        if (ms < at || ms >= at + kStopMs)
            continue;
        return ms < at + 2000 ? 1 : 2 + int((ms - at - 2000) / 200);
    }
    return 0;
}

// Six cars of about two seconds a lap on one CU, read every 50 ms; with
// stops, the CU stops the race twice.
void writeTrace(const QString &path, bool stops = false)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(cuTraceHeader().toLatin1() + '\n');
    std::array<qint64, 7> next{};
    for (int car = 1; car <= 6; ++car)
        next[size_t(car)] = 300 + 170 * car;
    quint32 seed = 7;
    QVector<QPair<int, qint64>> waiting;
    const qint64 traceMs = stops ? kTraceMs + 2 * kStopMs : kTraceMs;
    for (qint64 ms = 0; ms <= traceMs; ms += 50) {
        const int light = stops ? startLightAt(ms) : 0;
        if (light > 0) {
            for (int car = 1; car <= 6; ++car)
                next[size_t(car)] += 50; // standing
            f.write(QByteArray::number(ms) + "\t1\tR\t"
                    + escapeTraceBytes(zvttest::statusMessage({15, 14, 13, 12, 11, 10}, light)) + '\n');
            continue;
        }
        for (int car = 1; car <= 6; ++car) {
            while (next[size_t(car)] <= ms) {
                waiting.append({car, next[size_t(car)]});
                seed = seed * 1103515245u + 12345u;
                next[size_t(car)] += 1900 + 60 * car + qint64((seed >> 16) % 301) - 150;
            }
        }
        const QByteArray bytes = waiting.isEmpty() ? zvttest::statusMessage({15, 14, 13, 12, 11, 10})
                                                   : zvttest::lapMessage(waiting.first().first, qint32(waiting.first().second));
        if (!waiting.isEmpty())
            waiting.removeFirst();
        f.write(QByteArray::number(ms) + "\t1\tR\t" + escapeTraceBytes(bytes) + '\n');
    }
}

QString replayTool()
{
    return qEnvironmentVariable("ZVT_BIN_DIR") + QStringLiteral("/zvt-replay");
}

QStringList posLines(const QByteArray &output)
{
    QStringList out;
    for (const QByteArray &line : output.split('\n'))
        if (line.startsWith("POS\t") || line.startsWith("END\t") || line == "OPEN")
            out << QString::fromUtf8(line);
    return out;
}

QByteArray runTool(const QStringList &args)
{
    QProcess p;
    p.start(replayTool(), args);
    if (!p.waitForFinished(120000) || p.exitCode() != 0) {
        qWarning("zvt-replay %s: %s", qPrintable(args.join(' ')), p.readAllStandardError().constData());
        return QByteArray();
    }
    return p.readAllStandardOutput();
}

class Db {
public:
    explicit Db(const QString &path) : m_name(QStringLiteral("kill-%1").arg(++s_count))
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setDatabaseName(path);
        db.open();
    }
    ~Db()
    {
        QSqlDatabase::database(m_name, false).close();
        QSqlDatabase::removeDatabase(m_name);
    }
    QStringList rows(const QString &sql)
    {
        QStringList out;
        QSqlQuery q(QSqlDatabase::database(m_name, false));
        if (!q.exec(sql))
            return {QStringLiteral("error: ") + sql};
        while (q.next()) {
            QStringList fields;
            for (int i = 0; i < q.record().count(); ++i)
                fields << q.value(i).toString();
            out << fields.join(QLatin1Char(' '));
        }
        return out;
    }

private:
    QString m_name;
    static inline int s_count = 0;
};

const QString kLapsQuery = QStringLiteral(
    "SELECT row, lap, car, lap_ms, cu_timer_ms, total_ms, personal_best, out, after_clock_restart FROM laps"
    " ORDER BY row, lap");
// The same with when each lap was counted, in race time and on the clock.
const QString kTimedLapsQuery = QStringLiteral(
    "SELECT row, lap, car, lap_ms, cu_timer_ms, total_ms, personal_best, out, after_clock_restart, after_pause,"
    " race_ms, clock_ms FROM laps ORDER BY row, lap");
}

class TestArchiveKill : public QObject {
    Q_OBJECT
private slots:
    void killedAtRandomMoments_keepsEveryLapAndResumesToTheSameEnd()
    {
        QTemporaryDir dir;
        const QString trace = dir.filePath(QStringLiteral("race.trace"));
        writeTrace(trace);
        const QString refDb = dir.filePath(QStringLiteral("ref.db"));
        const QByteArray reference = runTool(kRaceOptions + QStringList{"--archive", refDb, trace});
        const QStringList refPos = posLines(reference);
        QVERIFY(refPos.value(0).startsWith(QLatin1String("END")));
        QStringList refLaps;
        {
            Db ref(refDb);
            refLaps = ref.rows(kLapsQuery);
        }
        QVERIFY(refLaps.size() > 50);

        const int runs = qEnvironmentVariableIntValue("ZVT_KILL_RUNS") > 0 ? qEnvironmentVariableIntValue("ZVT_KILL_RUNS") : 6;
        const quint32 seed = quint32(QDateTime::currentMSecsSinceEpoch());
        QRandomGenerator random(seed);
        // The kills fall anywhere in a whole run, start-up and end included.
        QElapsedTimer whole;
        whole.start();
        QVERIFY(!runTool(QStringList{"--pace", QString::number(kPace)} + kRaceOptions
                         + QStringList{"--archive", dir.filePath(QStringLiteral("whole.db")), trace})
                     .isEmpty());
        const qint64 runWallMs = whole.elapsed();
        qInfo("%d kills within %lld ms, seed %u; the race: %s", runs, runWallMs, seed, qPrintable(refPos.value(0)));
        int lapsDemanded = 0, lapsFound = 0, resumed = 0, endedBeforeKill = 0, beforeStart = 0;
        for (int run = 0; run < runs; ++run) {
            const QString db = dir.filePath(QStringLiteral("kill%1.db").arg(run));
            QProcess tool;
            tool.setReadChannel(QProcess::StandardOutput);
            QElapsedTimer wall;
            tool.start(replayTool(), QStringList{"--pace", QString::number(kPace)} + kRaceOptions
                                         + QStringList{"--archive", db, trace});
            QVERIFY(tool.waitForStarted());
            wall.start();
            const qint64 killAt = qint64(random.bounded(int(runWallMs + 100)));
            QVector<QPair<qint64, QString>> laps; // arrival, "row lap"
            QByteArray pending;
            while (wall.elapsed() < killAt && tool.state() == QProcess::Running) {
                tool.waitForReadyRead(int(qMax<qint64>(1, qMin<qint64>(5, killAt - wall.elapsed()))));
                pending += tool.readAllStandardOutput();
                const qint64 now = wall.elapsed();
                int cut;
                while ((cut = pending.indexOf('\n')) >= 0) {
                    const QList<QByteArray> f = pending.left(cut).split('\t');
                    pending.remove(0, cut + 1);
                    if (f.value(0) == "LAP")
                        laps.append({now, QString::fromLatin1(f.value(2) + ' ' + f.value(3))});
                }
            }
            const qint64 killedAt = wall.elapsed();
            tool.kill(); // SIGKILL
            tool.waitForFinished();

            // The file is sound and holds each lap told 100 ms before the kill, once.
            if (!QFileInfo::exists(db)) {
                QVERIFY2(laps.isEmpty() || laps.first().first > killedAt - 100, "laps counted but no archive");
                ++beforeStart;
                continue;
            }
            QStringList stored;
            {
                Db k(db);
                QCOMPARE(k.rows(QStringLiteral("PRAGMA integrity_check")), QStringList{"ok"});
                if (!k.rows(QStringLiteral("SELECT name FROM sqlite_master WHERE name = 'laps'")).isEmpty()) {
                    QCOMPARE(k.rows(QStringLiteral("SELECT COUNT(*) <= 1 FROM races")), QStringList{"1"});
                    stored = k.rows(QStringLiteral("SELECT row || ' ' || lap FROM laps"));
                }
            }
            for (const auto &lap : laps) {
                if (lap.first > killedAt - 100)
                    continue;
                ++lapsDemanded;
                QVERIFY2(stored.contains(lap.second),
                         qPrintable(QStringLiteral("run %1 (seed %2): lap %3 told at %4 ms, killed at %5 ms, not stored")
                                        .arg(run).arg(seed).arg(lap.second).arg(lap.first).arg(killedAt)));
                ++lapsFound;
            }

            // Resumed, or if the race was over or never begun, as it is.
            QString status;
            {
                Db k(db);
                // Killed before the schema's first commit: a file without tables.
                if (!k.rows(QStringLiteral("SELECT name FROM sqlite_master WHERE name = 'races'")).isEmpty())
                    status = k.rows(QStringLiteral("SELECT status FROM races")).join(QLatin1Char(','));
            }
            if (status.isEmpty()) {
                ++beforeStart;
                continue;
            }
            if (status == QLatin1String("running")) {
                const QByteArray out = runTool(kRaceOptions + QStringList{"--archive", db, "--resume", trace});
                QCOMPARE(posLines(out), refPos);
                ++resumed;
            } else {
                QCOMPARE(status, QStringLiteral("ended"));
                ++endedBeforeKill;
            }
            Db k(db);
            QCOMPARE(k.rows(kLapsQuery), refLaps);
            QCOMPARE(k.rows(QStringLiteral("SELECT status FROM races")), QStringList{"ended"});
        }
        qInfo("%d kills: %d resumed to the end, %d after the race had ended, %d before a race was stored; "
              "%d of %d laps told 100 ms before a kill were stored",
              runs, resumed, endedBeforeKill, beforeStart, lapsFound, lapsDemanded);
    }

    // A race the CU stopped twice, cut off at every tenth record after its
    // first stop (the file as a kill there leaves it) and resumed from the
    // file: the same laps, to the millisecond, and the same standings as the
    // run without a cut. The polls and the race clock go on in the phase the
    // stops gave them, and a stop not yet taken off a car's lap still is.
    void cutAfterTheCuStoppedTheRace_resumesToTheSameLaps()
    {
        QTemporaryDir dir;
        const QString trace = dir.filePath(QStringLiteral("stops.trace"));
        writeTrace(trace, true);
        const QString refDb = dir.filePath(QStringLiteral("ref.db"));
        const QStringList refPos = posLines(runTool(kRaceOptions + QStringList{"--archive", refDb, trace}));
        QVERIFY(refPos.value(0).startsWith(QLatin1String("END")));
        QStringList refLaps, cutClocks;
        {
            Db ref(refDb);
            refLaps = ref.rows(kTimedLapsQuery);
            QCOMPARE(ref.rows(QStringLiteral("SELECT COUNT(*) FROM events WHERE kind = 'hold'")), QStringList{"2"});
            const QStringList clocks = ref.rows(QStringLiteral(
                "SELECT clock_ms FROM laps UNION SELECT clock_ms FROM events WHERE kind IN ('started', 'out')"
                " ORDER BY 1"));
            const qint64 firstStop = kStopsAt[0];
            for (int i = 0; i < clocks.size(); i += 10)
                if (clocks.at(i).toLongLong() > firstStop)
                    cutClocks << clocks.at(i);
        }
        QVERIFY(cutClocks.size() >= 4);
        for (const QString &cutAt : std::as_const(cutClocks)) {
            const QString db = dir.filePath(QStringLiteral("cut%1.db").arg(cutAt));
            {
                Db ref(refDb);
                QVERIFY(ref.rows(QStringLiteral("VACUUM INTO '%1'").arg(db)).isEmpty());
            }
            {
                Db cut(db);
                for (const QString &sql :
                     {QStringLiteral("DELETE FROM laps WHERE clock_ms > %1").arg(cutAt),
                      QStringLiteral("DELETE FROM events WHERE clock_ms > %1").arg(cutAt),
                      QStringLiteral("DELETE FROM standings"),
                      QStringLiteral("UPDATE races SET status = 'running', ended_at = NULL, end_race_ms = NULL")})
                    QVERIFY2(cut.rows(sql).isEmpty(), qPrintable(sql));
            }
            const QByteArray out = runTool(kRaceOptions + QStringList{"--archive", db, "--resume", trace});
            QVERIFY2(posLines(out) == refPos, qPrintable(QStringLiteral("cut at %1").arg(cutAt)));
            Db k(db);
            const QStringList laps = k.rows(kTimedLapsQuery);
            for (int i = 0; i < qMax(laps.size(), refLaps.size()); ++i)
                QVERIFY2(laps.value(i) == refLaps.value(i),
                         qPrintable(QStringLiteral("cut at %1: %2 instead of %3").arg(cutAt, laps.value(i), refLaps.value(i))));
        }
    }
};

QTEST_GUILESS_MAIN(TestArchiveKill)
#include "test_archivekill.moc"
