// A six-car race end to end over a real serial line with CU faults: the
// simulator serves the CU on a pseudo-terminal, the program's ports open it
// through QSerialPort, and the poller, the start light sequence and the race
// engine run in real time. In turn the CU falls silent for 2 s, stops the
// race with its countdown, restarts its clock, a stream of random bytes fills
// the line for 30 s, answers come split across reads, and the cable is pulled
// and plugged back. The laps counted are compared with the simulator's own
// log of crossings.
#include "culink/comport.h"
#include "culink/cumessage.h"
#include "culink/cumodel.h"
#include "culink/cupoll.h"
#include "culink/ports.h"
#include "culink/searchcu.h"
#include "culink/startlight.h"
#include "race/activityschedule.h"
#include "race/racecontrol.h"
#include "race/replay.h"
#include "shell/holders.h"
#include "testsupport.h"

#include <QElapsedTimer>
#include <QMap>
#include <QSet>
#include <QProcess>
#include <QThread>
#include <QtTest>
#include <array>
#include <optional>

using namespace zvt;

// Freed memory is handed out again at once, so the resident size measures
// what the program keeps rather than the sanitizer's quarantine.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZVT_UNDER_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define ZVT_UNDER_ASAN 1
#endif
#ifdef ZVT_UNDER_ASAN
extern "C" const char *__asan_default_options()
{
    return "quarantine_size_mb=0";
}
#endif

namespace {
// The scenario's timeline (ms after the simulator started).
constexpr qint64 kSilenceAt = 8000;
constexpr qint64 kStopAt = 16000;       // start lights: 2 s of light 1, then 5 x 400 ms
constexpr qint64 kRestartAt = 26000;
constexpr qint64 kNoiseAt = 30000;
constexpr qint64 kNoiseMs = 30000;
constexpr qint64 kSplitAt = 62000;      // four split answers, 1 s apart
constexpr qint64 kUnplugAt = 70000;
constexpr qint64 kUnplugMs = 3000;
constexpr qint64 kRaceEndsAt = 84000;   // the loop stops; the simulator ends at 86 s

QByteArray scenarioJson()
{
    QByteArray cars;
    for (int c = 1; c <= 6; ++c) {
        if (c > 1)
            cars += ',';
        cars += QStringLiteral(R"({"car": %1, "lap_ms": %2, "jitter_ms": 150, "first_ms": %3, "fuel_per_lap": 0.6,
                                   "pit_ms": 1500})")
                    .arg(c)
                    .arg(1900 + 120 * c)
                    .arg(300 + 170 * c)
                    .toLatin1();
    }
    QByteArray splits;
    for (int i = 0; i < 4; ++i)
        splits += QStringLiteral(R"({"type": "split", "at_ms": %1, "first_bytes": %2, "delay_ms": 70, "lap": true},)")
                      .arg(kSplitAt + 1000 * i)
                      .arg(3 + 2 * i)
                      .toLatin1();
    return QStringLiteral(R"({"seed": 11, "end_ms": 86000, "clock_start_ms": 5000000, "answer_delay_ms": 8,
        "cars": [%1],
        "events": [
          {"type": "silence", "at_ms": %2, "duration_ms": 2000},
          {"type": "start_lights", "at_ms": %3, "hold_ms": 2000, "step_ms": 400},
          {"type": "restart_clock", "at_ms": %4},
          {"type": "noise", "at_ms": %5, "duration_ms": %6, "bytes_per_s": 1920},
          %7
          {"type": "unplug", "at_ms": %8, "duration_ms": %9}
        ]})")
        .arg(QString::fromLatin1(cars))
        .arg(kSilenceAt)
        .arg(kStopAt)
        .arg(kRestartAt)
        .arg(kNoiseAt)
        .arg(kNoiseMs)
        .arg(QString::fromLatin1(splits))
        .arg(kUnplugAt)
        .arg(kUnplugMs)
        .toLatin1();
}

// Who read from the port: only the poller's own cycle turns reads into laps;
// the start light sequence and the flush read and let go.
enum class Reader { Other, Poll, StartLight, OpenCall };
Reader g_reader = Reader::Other;
QElapsedTimer g_wall;

struct Read {
    Reader reader;
    QByteArray bytes;
    qint64 atMs;
};

// The race port as the program makes it, with every read written down.
class RecordingPort : public PortService {
public:
    RecordingPort(std::unique_ptr<PortService> inner, QVector<Read> *log) : m_inner(std::move(inner)), m_log(log) {}
    void setComNumber(int com) override { m_inner->setComNumber(com); }
    int comNumber() const override { return m_inner->comNumber(); }
    bool open() override
    {
        const bool ok = m_inner->open();
        // Kept apart from the reads (the dump shows who reopened the port).
        m_log->append({Reader::OpenCall, QByteArray::number(int(g_reader)) + (ok ? " open" : " open failed"),
                       g_wall.elapsed()});
        return ok;
    }
    void close() override { m_inner->close(); }
    bool isOpen() const override { return m_inner->isOpen(); }
    bool write(const QByteArray &bytes) override { return m_inner->write(bytes); }
    QByteArray readAll() override
    {
        const QByteArray b = m_inner->readAll();
        // A copy of its own size: what a serial port hands out may hold a
        // read chunk of many kB, and the log keeps every read.
        m_log->append({g_reader, QByteArray(b.constData(), b.size()), g_wall.elapsed()});
        return b;
    }
    Error lastError() const override { return m_inner->lastError(); }

private:
    std::unique_ptr<PortService> m_inner;
    QVector<Read> *m_log;
};

struct Crossing {
    qint64 atMs = 0;
    int car = 0;
    qint32 timer = 0;
    qint64 driven = 0;
};

qint64 residentKb()
{
    const QByteArray status = zvttest::readAll(QStringLiteral("/proc/self/status"));
    for (const QByteArray &line : status.split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

// Lap messages the poller read in its own cycles between two times, as one
// stream cut after each "$". Outside the noise the line carries nothing else,
// so every piece is one whole message, also when it came split across reads.
QVector<cu::LapMessage> lapsReadBetween(const QVector<Read> &reads, qint64 from, qint64 to)
{
    QByteArray stream;
    for (const Read &r : reads)
        if (r.reader == Reader::Poll && r.atMs >= from && r.atMs < to)
            stream += r.bytes;
    QVector<cu::LapMessage> laps;
    for (const QByteArray &piece : stream.split('$'))
        if (const auto lap = cu::decodeLap(cu::fromBytes(piece + '$')))
            laps.append(*lap);
    return laps;
}
}

class TestCuFaults : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

private slots:
    void sixCarRaceThroughCuFaults_countsEveryLapThatReachedTheProgramOnce()
    {
        zvttest::TempAppData appdata;
        const QString link = m_dir.filePath(QStringLiteral("zvtcu%1").arg(QCoreApplication::applicationPid()));
        qputenv("ZVT_COM1", link.toLocal8Bit());
        for (int k = 2; k <= 16; ++k)
            qputenv(QByteArray("ZVT_COM" + QByteArray::number(k)).constData(), "none");
        const QString scenario = m_dir.filePath(QStringLiteral("faults.json"));
        zvttest::writeAll(scenario, scenarioJson());
        const QString crossingsFile = m_dir.filePath(QStringLiteral("crossings.txt"));

        QVector<Read> reads;
        setPortFactory([&reads](int) -> std::unique_ptr<PortService> {
            return std::make_unique<RecordingPort>(std::make_unique<ComPort>(), &reads);
        });
        resetHolders();
        installPorts();
        resetCuPoller();
        resetRaceControl();

        QElapsedTimer &wall = g_wall;
        QProcess sim;
        sim.setProgram(qEnvironmentVariable("ZVT_BIN_DIR") + QStringLiteral("/zvt-cusim"));
        sim.setArguments({scenario, "--link", link, "--crossings", crossingsFile});
        wall.start();
        sim.start();
        QVERIFY(sim.waitForStarted(5000));
        QVERIFY(sim.waitForReadyRead(5000));
        QVERIFY(sim.readLine().startsWith("/dev/"));

        searchcu();
        QCOMPARE(configform().cuports, QStringLiteral("1"));

        // A single race long enough to outlast the test, six demo drivers.
        QStringList &drivers = tempform().fahrerlist;
        const QStringList demo = demoDrivers();
        for (int i = 0; i < drivers.size(); ++i)
            drivers[i] = demo.value(i);
        configform().setupdata[9].clear(); // no knock-out
        RaceController &race = racecontrol();
        QCOMPARE(chooseRaceMode(3, QStringLiteral("10"), QStringLiteral("999"), &race.parameters()),
                 RaceModeChoice::Started);

        QMap<int, QVector<qint64>> counted; // car -> lap times counted, in order
        QObject::connect(&race.events(), &RaceEvents::lapCounted,
                         [&](const LapCount &l) { counted[l.car].append(l.lapMs); });
        QStringList holds;
        std::optional<StartLightSequence> light;
        qint64 lightDue = -1;
        QObject::connect(&race, &RaceController::startLightNeeded, [&] {
            holds << (configform().Dzeitgeberinfo.tag + QStringLiteral("@") + QString::number(wall.elapsed()));
            light.emplace();
            light->open();
            lightDue = wall.elapsed() + StartLightSequence::fadeInMs() + StartLightSequence::stepIntervalMs();
        });

        // The race control screen's timers, in real time.
        ActivitySchedule schedule;
        QObject::connect(&race, &RaceController::activitiesChanged,
                         [&](int activities) { schedule.follow(activities, wall.elapsed()); });
        race.startFromHandover();
        schedule.follow(race.activities(), wall.elapsed());

        QVector<cu::LapMessage> accepted;
        qint64 rssNoiseStart = -1;
        qint64 rssNoiseEnd = -1;
        QStringList rssSeries; // every second, for the record
        qint64 nextRssSample = 0;
        while (wall.elapsed() < kRaceEndsAt) {
            qint64 next = schedule.nextDueMs();
            if (lightDue >= 0 && (next < 0 || lightDue < next))
                next = lightDue;
            QVERIFY(next >= 0);
            // The program's event loop runs between timer ticks; so does this one.
            QCoreApplication::processEvents();
            const qint64 wait = next - wall.elapsed();
            if (wait > 0)
                QThread::usleep(static_cast<unsigned long>(wait * 1000));
            const qint64 now = wall.elapsed();
            if (lightDue >= 0 && lightDue <= now) {
                g_reader = Reader::StartLight;
                light->step();
                g_reader = Reader::Other;
                lightDue = light->finished() ? -1 : now + StartLightSequence::stepIntervalMs();
            }
            schedule.runDue(now, race, [&](RaceController::Activity a) {
                if (a == RaceController::CuPoll) {
                    // What the poller accepted: the CU timer value of each
                    // lap it handed the engine this cycle.
                    const quint64 before = cupoller().feed().revision();
                    std::array<qint64, 9> timers{};
                    for (int c = 1; c <= 8; ++c)
                        timers[size_t(c)] = cupoller().lasttimer(1, c);
                    g_reader = Reader::Poll;
                    race.cupoll();
                    g_reader = Reader::Other;
                    for (int c = 1; before != cupoller().feed().revision() && c <= 8; ++c) {
                        if (cupoller().feed().hasLap(1, c) && cupoller().lasttimer(1, c) != timers[size_t(c)])
                            accepted.append({c, qint32(cupoller().lasttimer(1, c))});
                    }
                } else if (a == RaceController::Engine) {
                    race.processlaps();
                } else {
                    race.updateraceclock();
                }
            });
            if (now >= nextRssSample) {
                rssSeries << QString::number(residentKb());
                nextRssSample += 1000;
            }
            if (rssNoiseStart < 0 && now >= kNoiseAt + 3000)
                rssNoiseStart = residentKb();
            if (rssNoiseEnd < 0 && now >= kNoiseAt + kNoiseMs)
                rssNoiseEnd = residentKb();
        }
        race.processlaps();
        QVERIFY(sim.waitForFinished(10000));
        QCOMPARE(sim.exitCode(), 0);

        // ZVT_FAULTS_DUMP=FILE writes what the port read, for a failing run.
        if (qEnvironmentVariableIsSet("ZVT_FAULTS_DUMP")) {
            QFile dump(qEnvironmentVariable("ZVT_FAULTS_DUMP"));
            if (dump.open(QIODevice::WriteOnly)) {
                dump.write("holds " + holds.join(QLatin1Char(' ')).toLatin1() + '\n');
                for (const Read &r : reads)
                    dump.write(QByteArray::number(r.atMs) + '\t' + QByteArray::number(int(r.reader)) + '\t'
                               + r.bytes.toPercentEncoding("?:;<=>$#") + '\n');
                for (auto it = counted.cbegin(); it != counted.cend(); ++it) {
                    dump.write("car " + QByteArray::number(it.key()) + ":");
                    for (qint64 l : it.value())
                        dump.write(" " + QByteArray::number(l));
                    dump.write("\n");
                }
                dump.write(zvttest::readAll(crossingsFile));
            }
        }

        // The simulator's log of crossings.
        QMap<int, QVector<Crossing>> crossings;
        QMap<QPair<int, qint32>, int> indexOf; // (car, timer) -> index in the car's crossings
        const QList<QByteArray> lines = zvttest::readAll(crossingsFile).split('\n');
        QCOMPARE(lines.value(0), QByteArray("# zvt cusim crossings 1"));
        for (const QByteArray &line : lines.mid(1)) {
            const QList<QByteArray> f = line.split('\t');
            if (f.size() != 4)
                continue;
            const Crossing c{f[0].toLongLong(), f[1].toInt(), f[2].toInt(), f[3].toLongLong()};
            indexOf[{c.car, c.timer}] = int(crossings[c.car].size());
            crossings[c.car].append(c);
        }
        QCOMPARE(crossings.size(), 6);

        // Every lap the poller accepted is a crossing of the CU, none twice.
        QMap<int, QVector<int>> got; // car -> indices into its crossings, in the order accepted
        QSet<QPair<int, qint32>> seen;
        for (const cu::LapMessage &m : accepted) {
            QVERIFY2(indexOf.contains({m.car, m.timerMs}),
                     qPrintable(QStringLiteral("car %1 timer %2 never crossed").arg(m.car).arg(m.timerMs)));
            QVERIFY2(!seen.contains({m.car, m.timerMs}),
                     qPrintable(QStringLiteral("car %1 timer %2 taken twice").arg(m.car).arg(m.timerMs)));
            seen.insert({m.car, m.timerMs});
            got[m.car].append(indexOf.value({m.car, m.timerMs}));
        }
        // Outside the noise every lap message the poller read reached the
        // race (the noise may garble messages; the rules drop those).
        int readOutsideNoise = 0;
        for (const auto &window : {qMakePair(qint64(0), kNoiseAt),
                                   qMakePair(kNoiseAt + kNoiseMs + 2000, kRaceEndsAt - 1000)}) {
            for (const cu::LapMessage &m : lapsReadBetween(reads, window.first, window.second)) {
                QVERIFY2(seen.contains({m.car, m.timerMs}),
                         qPrintable(QStringLiteral("car %1 timer %2 was read but not taken").arg(m.car).arg(m.timerMs)));
                ++readOutsideNoise;
            }
        }

        // The lap messages that came split were put together again.
        int splitTaken = 0;
        for (const cu::LapMessage &m : accepted) {
            const QByteArray whole = CuModel::lapMessage(m.car, m.timerMs);
            bool inOneRead = false;
            for (const Read &r : reads)
                inOneRead = inOneRead || (r.reader == Reader::Poll && r.bytes.contains(whole));
            splitTaken += inOneRead ? 0 : 1;
        }
        QVERIFY2(splitTaken >= 4, qPrintable(QString::number(splitTaken)));

        int totalCounted = 0;
        int totalCrossings = 0;
        int exact = 0;
        int pauseLaps = 0;
        int restartLaps = 0;
        for (int car = 1; car <= 6; ++car) {
            const QVector<Crossing> &log = crossings.value(car);
            const QVector<int> order = got.value(car);
            const QVector<qint64> laps = counted.value(car);
            totalCounted += int(laps.size());
            totalCrossings += int(log.size());
            // In the order the car crossed.
            for (int i = 1; i < order.size(); ++i)
                QVERIFY2(order.at(i) > order.at(i - 1), qPrintable(QStringLiteral("car %1").arg(car)));
            // The first crossing starts the car; every later one is one lap.
            QVERIFY2(laps.size() == qMax(0, int(order.size()) - 1),
                     qPrintable(QStringLiteral("car %1: %2 laps counted, %3 crossings taken")
                                    .arg(car).arg(laps.size()).arg(order.size())));
            // Each lap is the time between the two crossings it spans.
            for (int k = 1; k < order.size(); ++k) {
                const Crossing &a = log.at(order.at(k - 1));
                const Crossing &b = log.at(order.at(k));
                qint64 driven = 0;
                for (int j = order.at(k - 1) + 1; j <= order.at(k); ++j)
                    driven += log.at(j).driven;
                const qint64 lap = laps.at(k - 1);
                const QString where = QStringLiteral("car %1 lap %2 (crossing at %3 ms): counted %4, driven %5")
                                          .arg(car).arg(k).arg(b.atMs).arg(lap).arg(driven);
                if (b.timer < a.timer) {
                    // The CU's clock restarted: the lap is its new reading.
                    QVERIFY2(lap == b.timer, qPrintable(where));
                    ++restartLaps;
                } else if (qint64(b.timer) - a.timer == driven) {
                    QVERIFY2(lap == driven, qPrintable(where));
                    ++exact;
                } else {
                    // The race stood still in between: the program takes its
                    // own measure of the pause out of the lap.
                    QVERIFY2(qAbs(lap - driven) <= 300, qPrintable(where));
                    ++pauseLaps;
                }
            }
            // The race went on after every fault: laps counted after the cable came back.
            int after = 0;
            for (int i : order)
                after += log.at(i).atMs > kUnplugAt + kUnplugMs + 2000 ? 1 : 0;
            QVERIFY2(after >= 2, qPrintable(QStringLiteral("car %1: %2 crossings after the replug").arg(car).arg(after)));
        }
        QVERIFY2(pauseLaps >= 6, qPrintable(QString::number(pauseLaps)));
        QVERIFY2(restartLaps >= 1, qPrintable(QString::number(restartLaps)));

        // The silent CU and the stopped race each held the race once; the
        // pulled cable held it too.
        const QString holdText = holds.join(QLatin1Char(' '));
        auto heldBetween = [&](const QString &why, qint64 from, qint64 to) {
            for (const QString &h : holds) {
                const qint64 at = h.section(QLatin1Char('@'), 1).toLongLong();
                if (h.startsWith(why) && at >= from && at <= to)
                    return true;
            }
            return false;
        };
        QVERIFY2(heldBetween(QStringLiteral("CUAUS"), kSilenceAt, kSilenceAt + 2000), qPrintable(holdText));
        QVERIFY2(heldBetween(QStringLiteral("CHAOS"), kStopAt, kStopAt + 500), qPrintable(holdText));
        QVERIFY2(heldBetween(QStringLiteral("CUAUS"), kUnplugAt, kUnplugAt + kUnplugMs), qPrintable(holdText));
        QVERIFY(!cupoller().holding());

        // Memory stays flat while the noise runs.
        QVERIFY(rssNoiseStart > 0 && rssNoiseEnd > 0);
        QVERIFY2(rssNoiseEnd - rssNoiseStart < 2048,
                 qPrintable(QStringLiteral("%1 kB -> %2 kB; by the second: %3")
                                .arg(rssNoiseStart).arg(rssNoiseEnd).arg(rssSeries.join(QLatin1Char(' ')))));

        int pollReads = 0;
        qint64 pollBytes = 0;
        for (const Read &r : reads) {
            pollReads += r.reader == Reader::Poll ? 1 : 0;
            pollBytes += r.reader == Reader::Poll ? r.bytes.size() : 0;
        }
        qInfo("crossings %d, taken by the poller %lld (%d read outside the noise, %d put together from split "
              "reads), laps counted %d (exact %d, over a pause %d, over a clock restart %d); holds: %s; "
              "poll reads %d (%lld bytes); VmRSS during the noise %lld -> %lld kB",
              totalCrossings, qint64(accepted.size()), readOutsideNoise, splitTaken, totalCounted, exact,
              pauseLaps, restartLaps, qPrintable(holdText), pollReads, pollBytes, rssNoiseStart,
              rssNoiseEnd);

        light.reset();
        resetRaceControl();
        resetCuPoller();
        setPortFactory(nullptr);
        installPorts();
    }

    void cleanupTestCase()
    {
        resetHolders();
        qunsetenv("ZVT_COM1");
        for (int k = 2; k <= 16; ++k)
            qunsetenv(QByteArray("ZVT_COM" + QByteArray::number(k)).constData());
    }
};

QTEST_GUILESS_MAIN(TestCuFaults)
#include "test_cufaults.moc"
