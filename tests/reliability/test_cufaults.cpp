// A six-car race end to end through CU faults, on simulated time: the
// simulated CU sits behind the program's port objects (found by the port
// search), and the poller, the start light sequence and the race engine run
// at their intervals on a manual clock. In turn the CU falls silent for 2 s,
// stops the race with its countdown, restarts its clock, a stream of random
// bytes fills the line for 30 s, answers come split across reads, and the
// cable is pulled and plugged back. The laps counted are compared with the
// simulated CU's own crossings; when each hold is seen and when it ends
// follows from the poll and start light steps, to the millisecond, however
// busy the machine is. The same faults over a real pseudo-terminal:
// test_cufaultspty.cpp.
#include "culink/cumessage.h"
#include "culink/cumodel.h"
#include "culink/searchcu.h"
#include "culink/simulatedport.h"
#include "linkedrace.h"
#include "race/replay.h"
#include "shell/holders.h"
#include "testsupport.h"

#include <QMap>
#include <QSet>
#include <QtTest>

using namespace zvt;
using zvttest::Reader;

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

Q_DECLARE_METATYPE(zvt::CuPoller::Hold)

namespace {
// The scenario's timeline (ms after the CU was switched on).
constexpr qint64 kRaceStartsAt = 200;   // after the port search
constexpr qint64 kSilenceAt = 8000;
constexpr qint64 kSilenceMs = 2000;
constexpr qint64 kStopAt = 16000;       // start lights: 2 s of light 1, then 5 x 400 ms
constexpr qint64 kStopLight1Ms = 2000;
constexpr qint64 kStopStepMs = 400;
constexpr qint64 kStopEndsAt = kStopAt + kStopLight1Ms + 5 * kStopStepMs; // the light goes out, the cars go
constexpr qint64 kRestartAt = 26000;
constexpr qint64 kNoiseAt = 30000;
constexpr qint64 kNoiseMs = 30000;
constexpr qint64 kSplitAt = 62000;      // four split answers, 1 s apart
constexpr int kSplits = 4;
constexpr qint64 kUnplugAt = 70000;
constexpr qint64 kUnplugMs = 3000;
constexpr qint64 kRaceEndsAt = 84000;
constexpr int kCars = 6;
// A CU is taken for silent when 11 polls in a row brought nothing new: the
// first read of nothing is news (it differs from the answer before), so the
// twelfth empty read holds.
constexpr int kUnansweredPollsToHold = 12;

QByteArray scenarioJson()
{
    QByteArray cars;
    for (int c = 1; c <= kCars; ++c) {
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
    for (int i = 0; i < kSplits; ++i)
        splits += QStringLiteral(R"({"type": "split", "at_ms": %1, "first_bytes": %2, "delay_ms": 70, "lap": true},)")
                      .arg(kSplitAt + 1000 * i)
                      .arg(3 + 2 * i)
                      .toLatin1();
    return QStringLiteral(R"({"seed": 11, "clock_start_ms": 5000000, "answer_delay_ms": 8,
        "cars": [%1],
        "events": [
          {"type": "silence", "at_ms": %2, "duration_ms": %3},
          {"type": "start_lights", "at_ms": %4, "hold_ms": %5, "step_ms": %6},
          {"type": "restart_clock", "at_ms": %7},
          {"type": "noise", "at_ms": %8, "duration_ms": %9, "bytes_per_s": 1920},
          %10
          {"type": "unplug", "at_ms": %11, "duration_ms": %12}
        ]})")
        .arg(QString::fromLatin1(cars))
        .arg(kSilenceAt)
        .arg(kSilenceMs)
        .arg(kStopAt)
        .arg(kStopLight1Ms)
        .arg(kStopStepMs)
        .arg(kRestartAt)
        .arg(kNoiseAt)
        .arg(kNoiseMs)
        .arg(QString::fromLatin1(splits))
        .arg(kUnplugAt)
        .arg(kUnplugMs)
        .toLatin1();
}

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
QVector<cu::LapMessage> lapsReadBetween(const QVector<zvttest::PortRead> &reads, qint64 from, qint64 to)
{
    QByteArray stream;
    for (const zvttest::PortRead &r : reads)
        if (r.reader == Reader::Poll && r.atMs >= from && r.atMs < to)
            stream += r.bytes;
    QVector<cu::LapMessage> laps;
    for (const QByteArray &piece : stream.split('$'))
        if (const auto lap = cu::decodeLap(cu::fromBytes(piece + '$')))
            laps.append(*lap);
    return laps;
}

// The index of the first time at or after t; -1 for none.
int firstAtOrAfter(const QVector<qint64> &times, qint64 t)
{
    for (int i = 0; i < times.size(); ++i)
        if (times.at(i) >= t)
            return i;
    return -1;
}

// What the poller read in its cycle at that time.
QByteArray pollReadAt(const QVector<zvttest::PortRead> &reads, qint64 atMs)
{
    for (const zvttest::PortRead &r : reads)
        if (r.reader == Reader::Poll && r.atMs == atMs)
            return r.bytes;
    return QByteArray();
}

QByteArray lightReadAt(const QVector<zvttest::PortRead> &reads, qint64 atMs)
{
    for (const zvttest::PortRead &r : reads)
        if (r.reader == Reader::StartLight && r.atMs == atMs)
            return r.bytes;
    return QByteArray();
}

bool isLightOne(const QByteArray &read)
{
    return read.size() == 17 && read.at(10) == '1';
}

QString holdText(const QVector<zvttest::HoldSeen> &holds)
{
    QStringList parts;
    for (const zvttest::HoldSeen &h : holds)
        parts << QStringLiteral("%1@%2-%3").arg(int(h.kind)).arg(h.atMs).arg(h.endMs);
    return parts.join(QLatin1Char(' '));
}
}

class TestCuFaults : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    zvttest::RaceRecord m_run;
    QMap<int, QVector<SimCrossing>> m_crossings; // car -> the CU's crossings, in order
    qint64 m_endedAt = 0;
    qint64 m_raceMsAtEnd = 0;
    bool m_heldAtEnd = true;
    qint64 m_rssNoiseStart = -1;
    qint64 m_rssNoiseEnd = -1;
    QStringList m_rssSeries; // every simulated second, for the record

    // The crossing a taken lap stands for: its index in the car's crossings.
    int crossingIndex(int car, qint32 timer) const
    {
        const QVector<SimCrossing> &log = m_crossings.value(car);
        for (int i = 0; i < log.size(); ++i)
            if (log.at(i).cuTimerMs == timer)
                return i;
        return -1;
    }

    const zvttest::HoldSeen *holdOf(CuPoller::Hold kind, qint64 from) const
    {
        for (const zvttest::HoldSeen &h : m_run.holds)
            if (h.kind == kind && h.atMs >= from)
                return &h;
        return nullptr;
    }

private slots:
    void initTestCase()
    {
        zvttest::TempAppData appdata;
        zvttest::ScopedManualClock clk;
        const QString scenario = m_dir.filePath(QStringLiteral("faults.json"));
        zvttest::writeAll(scenario, scenarioJson());
        qputenv("ZVT_COM1", "sim:" + scenario.toLocal8Bit());
        for (int k = 2; k <= 16; ++k)
            qputenv(QByteArray("ZVT_COM" + QByteArray::number(k)).constData(), "none");

        // The CU the port search will find, switched on now: its crossings
        // are the reference.
        QString why;
        const std::shared_ptr<SimulatedCu> cu = simulatedCu(1, scenario, &why);
        QVERIFY2(cu, qPrintable(why));
        cu->model.onCrossing = [this](const SimCrossing &c) { m_crossings[c.car].append(c); };
        const auto now = [&clk, cu] { return clk.nowMs() - cu->switchedOnMs; };
        zvttest::LinkedRace race(now, [&clk, now](qint64 t) {
            if (t > now())
                clk.advance(t - now());
        });

        race.installPorts();
        searchcu();
        QCOMPARE(configform().cuports, QStringLiteral("1"));
        QVERIFY(now() <= kRaceStartsAt);
        clk.advance(kRaceStartsAt - now());

        QCOMPARE(zvttest::chooseLongDemoRace(), RaceModeChoice::Started);
        race.start();

        qint64 nextRssSample = 0;
        QVERIFY(race.runUntil([&] {
            const qint64 t = now();
            if (t >= nextRssSample) {
                m_rssSeries << QString::number(residentKb());
                nextRssSample += 1000;
            }
            if (m_rssNoiseStart < 0 && t >= kNoiseAt + 3000)
                m_rssNoiseStart = residentKb();
            if (m_rssNoiseEnd < 0 && t >= kNoiseAt + kNoiseMs)
                m_rssNoiseEnd = residentKb();
            return t >= kRaceEndsAt;
        }));
        racecontrol().processlaps();
        m_run = race.record();
        m_endedAt = now();
        m_raceMsAtEnd = racecontrol().engine().raceMs();
        m_heldAtEnd = cupoller().holding();
        cu->model.onCrossing = nullptr;

        // ZVT_FAULTS_DUMP=FILE writes what the port read, for a failing run.
        if (qEnvironmentVariableIsSet("ZVT_FAULTS_DUMP")) {
            QFile dump(qEnvironmentVariable("ZVT_FAULTS_DUMP"));
            if (dump.open(QIODevice::WriteOnly)) {
                dump.write("holds " + holdText(m_run.holds).toLatin1() + '\n');
                for (const zvttest::PortRead &r : m_run.reads)
                    dump.write(QByteArray::number(r.atMs) + '\t' + QByteArray::number(int(r.reader)) + '\t'
                               + r.bytes.toPercentEncoding("?:;<=>$#") + '\n');
                for (const zvttest::CountedLap &l : m_run.counted)
                    dump.write("lap\t" + QByteArray::number(l.atMs) + '\t' + QByteArray::number(l.lap.car) + '\t'
                               + QByteArray::number(l.lap.lapMs) + '\n');
                for (const QVector<SimCrossing> &log : std::as_const(m_crossings))
                    for (const SimCrossing &c : log)
                        dump.write("crossing\t" + QByteArray::number(c.atMs) + '\t' + QByteArray::number(c.car)
                                   + '\t' + QByteArray::number(c.cuTimerMs) + '\t'
                                   + QByteArray::number(c.drivenMs) + '\n');
            }
        }
        QCOMPARE(m_crossings.size(), kCars);
    }

    void takenLaps_areCrossingsOfTheCuOnceEachInOrder()
    {
        QMap<int, int> lastIndex;
        QSet<QPair<int, qint32>> seen;
        for (const zvttest::TakenLap &m : std::as_const(m_run.taken)) {
            const int i = crossingIndex(m.car, m.timerMs);
            QVERIFY2(i >= 0, qPrintable(QStringLiteral("car %1 timer %2 never crossed").arg(m.car).arg(m.timerMs)));
            QVERIFY2(!seen.contains({m.car, m.timerMs}),
                     qPrintable(QStringLiteral("car %1 timer %2 taken twice").arg(m.car).arg(m.timerMs)));
            seen.insert({m.car, m.timerMs});
            QVERIFY2(i > lastIndex.value(m.car, -1), qPrintable(QStringLiteral("car %1 out of order").arg(m.car)));
            lastIndex[m.car] = i;
        }
    }

    void lapsReadOutsideTheNoise_allReachTheRace()
    {
        // The noise may garble messages (the rules drop those), also the
        // answer read with its last bytes, at the first poll after it; before
        // the noise and from the next poll on every lap message the poller
        // read was taken.
        QSet<QPair<int, qint32>> taken;
        for (const zvttest::TakenLap &m : std::as_const(m_run.taken))
            taken.insert({m.car, m.timerMs});
        const int lastNoisyRead = firstAtOrAfter(m_run.polls, kNoiseAt + kNoiseMs);
        QVERIFY(lastNoisyRead >= 0 && lastNoisyRead + 1 < m_run.polls.size());
        const qint64 clearFrom = m_run.polls.at(lastNoisyRead + 1);
        int read = 0;
        for (const auto &window : {qMakePair(qint64(0), kNoiseAt), qMakePair(clearFrom, kRaceEndsAt)}) {
            for (const cu::LapMessage &m : lapsReadBetween(m_run.reads, window.first, window.second)) {
                QVERIFY2(taken.contains({m.car, m.timerMs}),
                         qPrintable(QStringLiteral("car %1 timer %2 was read but not taken").arg(m.car).arg(m.timerMs)));
                ++read;
            }
        }
        QVERIFY(read > 0);
        qInfo("%d lap messages read outside the noise, all taken", read);
    }

    void splitLapMessages_arePutTogether()
    {
        int split = 0;
        for (const zvttest::TakenLap &m : std::as_const(m_run.taken)) {
            const QByteArray whole = CuModel::lapMessage(m.car, m.timerMs);
            bool inOneRead = false;
            // The start light sequence's read that found the CU back counts
            // too: what it read waits for the poller.
            for (const zvttest::PortRead &r : std::as_const(m_run.reads))
                inOneRead = inOneRead || r.bytes.contains(whole);
            split += inOneRead ? 0 : 1;
        }
        QCOMPARE(split, kSplits);
    }

    void countedLaps_areTheTimeBetweenTheirCrossings()
    {
        const zvttest::HoldSeen *stop = holdOf(CuPoller::Hold::Chaos, kStopAt);
        QVERIFY(stop && stop->endMs >= 0);
        const qint64 programPause = stop->endMs - stop->atMs;
        int exact = 0;
        int overTheStop = 0;
        int overTheRestart = 0;
        for (int car = 1; car <= kCars; ++car) {
            const QVector<SimCrossing> &log = m_crossings.value(car);
            QVector<int> order;
            for (const zvttest::TakenLap &m : std::as_const(m_run.taken))
                if (m.car == car)
                    order.append(crossingIndex(car, m.timerMs));
            QVector<LapCount> laps;
            for (const zvttest::CountedLap &l : std::as_const(m_run.counted))
                if (l.lap.car == car)
                    laps.append(l.lap);
            // The first crossing starts the car; every later one is one lap.
            QVERIFY2(laps.size() == qMax(0, int(order.size()) - 1),
                     qPrintable(QStringLiteral("car %1: %2 laps counted, %3 crossings taken")
                                    .arg(car).arg(laps.size()).arg(order.size())));
            for (int k = 1; k < order.size(); ++k) {
                const SimCrossing &a = log.at(order.at(k - 1));
                const SimCrossing &b = log.at(order.at(k));
                qint64 driven = 0;
                for (int j = order.at(k - 1) + 1; j <= order.at(k); ++j)
                    driven += log.at(j).drivenMs;
                const LapCount &lap = laps.at(k - 1);
                const QString where = QStringLiteral("car %1 lap %2 (crossings at %3 and %4 ms): counted %5, driven %6")
                                          .arg(car).arg(k).arg(a.atMs).arg(b.atMs).arg(lap.lapMs).arg(driven);
                QVERIFY2(lap.cuTimerMs == b.cuTimerMs, qPrintable(where));
                if (a.atMs < kRestartAt && b.atMs >= kRestartAt) {
                    // The CU's clock restarted: the lap is its new reading.
                    QVERIFY2(lap.lapMs == b.cuTimerMs && lap.afterClockRestart, qPrintable(where));
                    ++overTheRestart;
                } else if (a.atMs < kStopAt && b.atMs >= kStopEndsAt) {
                    // The race stood: the program takes its own measure of
                    // the stop out of the lap, which is close to the CU's.
                    QVERIFY2(lap.lapMs == b.cuTimerMs - a.cuTimerMs - programPause && lap.afterPause,
                             qPrintable(where));
                    QVERIFY2(qAbs(lap.lapMs - driven) <= 300, qPrintable(where));
                    ++overTheStop;
                } else {
                    QVERIFY2(lap.lapMs == driven && !lap.afterPause && !lap.afterClockRestart, qPrintable(where));
                    ++exact;
                }
            }
        }
        // One lap of each car spans the stop, one the restart.
        QCOMPARE(overTheStop, kCars);
        QCOMPARE(overTheRestart, kCars);
        int crossings = 0;
        for (const QVector<SimCrossing> &log : std::as_const(m_crossings))
            crossings += int(log.size());
        qInfo("crossings %d, taken %lld, laps counted %lld (exact %d, over the stop %d, over the clock restart %d)",
              crossings, qint64(m_run.taken.size()), qint64(m_run.counted.size()), exact, overTheStop, overTheRestart);
    }

    void everyCar_drivesOnAfterTheCableIsBack()
    {
        for (int car = 1; car <= kCars; ++car) {
            int after = 0;
            for (const zvttest::CountedLap &l : std::as_const(m_run.counted))
                after += l.lap.car == car && l.atMs > kUnplugAt + kUnplugMs ? 1 : 0;
            QVERIFY2(after >= 2, qPrintable(QStringLiteral("car %1: %2 laps after the replug").arg(car).arg(after)));
        }
        QVERIFY(!m_heldAtEnd);
    }

    void onlyTheFaultsHoldTheRace()
    {
        // The noise never looks like a silent CU or a stop.
        QVector<CuPoller::Hold> kinds;
        for (const zvttest::HoldSeen &h : std::as_const(m_run.holds))
            kinds << h.kind;
        QCOMPARE(kinds, (QVector<CuPoller::Hold>{CuPoller::Hold::CuOut, CuPoller::Hold::Chaos,
                                                  CuPoller::Hold::LinkLost}));
        for (const zvttest::CountedLap &l : std::as_const(m_run.counted))
            QVERIFY2(!l.whileHeld, qPrintable(QStringLiteral("car %1 at %2 ms").arg(l.lap.car).arg(l.atMs)));
        // The race clock ran only while the race did.
        qint64 held = 0;
        for (const zvttest::HoldSeen &h : std::as_const(m_run.holds))
            held += h.endMs - h.atMs;
        QCOMPARE(m_raceMsAtEnd, m_endedAt - m_run.startedAt - held);
        qInfo("holds (kind@from-to): %s", qPrintable(holdText(m_run.holds)));
    }

    void fault_holdsTheRaceFromThePollThatTellsUntilTheCuAnswers_data()
    {
        QTest::addColumn<CuPoller::Hold>("kind");
        QTest::addColumn<qint64>("faultAt");
        QTest::addColumn<qint64>("cuBackAt");
        QTest::newRow("silent CU") << CuPoller::Hold::CuOut << kSilenceAt << kSilenceAt + kSilenceMs;
        QTest::newRow("race stopped by the CU") << CuPoller::Hold::Chaos << kStopAt << kStopEndsAt;
        QTest::newRow("cable pulled") << CuPoller::Hold::LinkLost << kUnplugAt << kUnplugAt + kUnplugMs;
    }
    void fault_holdsTheRaceFromThePollThatTellsUntilTheCuAnswers()
    {
        QFETCH(CuPoller::Hold, kind);
        QFETCH(qint64, faultAt);
        QFETCH(qint64, cuBackAt);
        const zvttest::HoldSeen *h = holdOf(kind, faultAt);
        QVERIFY2(h, qPrintable(holdText(m_run.holds)));

        // The first poll after the fault: the CU does not answer it, answers
        // with a lap it kept or the stopped light, or the cable is out.
        const QVector<qint64> &polls = m_run.polls;
        const int first = firstAtOrAfter(polls, faultAt);
        QVERIFY(first >= 0);
        qint64 seenAt = -1;
        if (kind == CuPoller::Hold::CuOut) {
            // Its answer and the next ones are missing.
            QVERIFY(first + kUnansweredPollsToHold < polls.size());
            for (int i = 1; i <= kUnansweredPollsToHold; ++i)
                QVERIFY(cu::isNoAnswer(pollReadAt(m_run.reads, polls.at(first + i))));
            seenAt = polls.at(first + kUnansweredPollsToHold);
        } else if (kind == CuPoller::Hold::Chaos) {
            // Laps the CU kept come first, one a poll; then the light.
            int i = first + 1;
            while (i < polls.size() && cu::decodeLap(cu::fromBytes(pollReadAt(m_run.reads, polls.at(i)))))
                ++i;
            QVERIFY(i < polls.size());
            QVERIFY2(isLightOne(pollReadAt(m_run.reads, polls.at(i))), pollReadAt(m_run.reads, polls.at(i)).constData());
            seenAt = polls.at(i);
        } else {
            seenAt = polls.at(first); // its poll cannot be written
        }
        QCOMPARE(h->atMs, seenAt);

        // The start light sequence polls every step; its first poll the CU
        // answers again is read, and ends the hold, at the next step; after
        // the CU's own stop a car crossing the line then is told first (a
        // crossing is no light state), the light at the step after.
        const int back = firstAtOrAfter(m_run.lightSteps, cuBackAt);
        int release = back + 1;
        while (kind == CuPoller::Hold::Chaos && release < m_run.lightSteps.size()
               && cu::decodeLap(cu::fromBytes(lightReadAt(m_run.reads, m_run.lightSteps.at(release)))))
            ++release;
        QVERIFY(back >= 0 && release < m_run.lightSteps.size());
        QCOMPARE(h->releasedByStepAt, m_run.lightSteps.at(release));
        QVERIFY(h->endMs >= h->releasedByStepAt);

        // Meanwhile the race clock stood.
        QCOMPARE(h->raceMsAtEnd, h->raceMsAtStart);
    }

    void noise_leavesResidentMemoryFlat()
    {
        QVERIFY(m_rssNoiseStart > 0 && m_rssNoiseEnd > 0);
        QVERIFY2(m_rssNoiseEnd - m_rssNoiseStart < 2048,
                 qPrintable(QStringLiteral("%1 kB -> %2 kB; by the second: %3")
                                .arg(m_rssNoiseStart).arg(m_rssNoiseEnd).arg(m_rssSeries.join(QLatin1Char(' ')))));
        int pollReads = 0;
        qint64 pollBytes = 0;
        for (const zvttest::PortRead &r : std::as_const(m_run.reads)) {
            pollReads += r.reader == Reader::Poll ? 1 : 0;
            pollBytes += r.reader == Reader::Poll ? r.bytes.size() : 0;
        }
        qInfo("poll reads %d (%lld bytes); VmRSS during the noise %lld -> %lld kB", pollReads, pollBytes,
              m_rssNoiseStart, m_rssNoiseEnd);
    }

    void cleanupTestCase()
    {
        forgetSimulatedCus();
        resetHolders();
        qunsetenv("ZVT_COM1");
        for (int k = 2; k <= 16; ++k)
            qunsetenv(QByteArray("ZVT_COM" + QByteArray::number(k)).constData());
    }
};

QTEST_GUILESS_MAIN(TestCuFaults)
#include "test_cufaults.moc"
