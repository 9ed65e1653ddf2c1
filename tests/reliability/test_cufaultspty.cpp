// A six-car race over a real serial line for a few seconds: the simulator
// (zvt-cusim) serves the CU on a pseudo-terminal, the program's ports find
// and open it through QSerialPort, and the poller, the start light sequence
// and the race engine run on the real clock. Answers come split, and the
// cable is pulled and plugged back. Nothing here depends on how fast the
// machine is: the laps counted are compared with the simulator's log of the
// lap messages it sent, and the hold with the order of events. The faults'
// timing to the millisecond is test_cufaults.cpp, on simulated time.
#include "culink/searchcu.h"
#include "cusimprocess.h"
#include "linkedrace.h"
#include "race/replay.h"
#include "shell/holders.h"
#include "testsupport.h"

#include <QMap>
#include <QSet>
#include <QThread>
#include <QtTest>
#include <chrono>

using namespace zvt;

namespace {
constexpr int kCars = 6;
constexpr int kLapsAfterTheCable = 3;
// Only a hang ends the race by the clock (the simulator ends a little later).
constexpr qint64 kGiveUpMs = 40000;

QByteArray scenarioJson()
{
    QByteArray cars;
    for (int c = 1; c <= kCars; ++c)
        cars += QStringLiteral(R"(%1{"car": %2, "lap_ms": %3, "jitter_ms": 80, "first_ms": %4})")
                    .arg(c > 1 ? "," : "")
                    .arg(c)
                    .arg(600 + 60 * c)
                    .arg(200 + 90 * c)
                    .toLatin1();
    // The cable is out for a second; two answers after it come in two parts.
    return R"({"seed": 5, "end_ms": 45000, "clock_start_ms": 70000, "answer_delay_ms": 8,
        "cars": [)" + cars + R"(],
        "events": [
          {"type": "unplug", "at_ms": 3000, "duration_ms": 1000},
          {"type": "split", "at_ms": 4300, "first_bytes": 4, "delay_ms": 70, "lap": true},
          {"type": "split", "at_ms": 4800, "first_bytes": 7, "delay_ms": 70, "lap": true}
        ]})";
}

using zvttest::nowUs;
using zvttest::readSent;
using zvttest::SentLap;
}

class TestCuFaultsPty : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

private slots:
    void cablePulledOnARealLine_everyLapSentIsCountedOnceWithItsTime()
    {
        QVERIFY(QFile::exists(zvttest::cusimPath()));
        zvttest::TempAppData appdata;
        const QString link = m_dir.filePath(QStringLiteral("zvtcu%1").arg(QCoreApplication::applicationPid()));
        qputenv("ZVT_COM1", link.toLocal8Bit());
        for (int k = 2; k <= 16; ++k)
            qputenv(QByteArray("ZVT_COM" + QByteArray::number(k)).constData(), "none");
        const QString scenario = m_dir.filePath(QStringLiteral("pty.json"));
        zvttest::writeAll(scenario, scenarioJson());
        const QString sentFile = m_dir.filePath(QStringLiteral("sent.txt"));

        QProcess sim;
        QVERIFY(zvttest::startCusim(sim, {scenario, "--link", link, "--sent", sentFile}).startsWith("/dev/"));

        QElapsedTimer wall;
        wall.start();
        zvttest::LinkedRace race([&wall] { return wall.elapsed(); },
                                 [&wall](qint64 t) {
                                     // The program's event loop runs between timer ticks; so does this one.
                                     QCoreApplication::processEvents();
                                     const qint64 wait = t - wall.elapsed();
                                     if (wait > 0)
                                         QThread::usleep(static_cast<unsigned long>(wait * 1000));
                                 });
        race.installPorts();
        searchcu();
        QCOMPARE(configform().cuports, QStringLiteral("1"));

        QCOMPARE(zvttest::chooseLongDemoRace(), RaceModeChoice::Started);
        QVector<qint64> holdBeganUs;
        QObject::connect(&racecontrol().events(), &RaceEvents::holdBegan,
                         [&holdBeganUs](RaceEvents::Hold, qint64) { holdBeganUs << nowUs(); });
        race.start();
        // What the CU sent from here on is a lap of this race (the flush
        // before the start took the rest).
        const qint64 raceStartUs = nowUs();

        // Until every car has driven a few laps after the cable came back.
        const zvttest::RaceRecord &run = race.record();
        auto wentOn = [&run] {
            if (run.holds.isEmpty() || run.holds.last().endMs < 0)
                return false;
            QMap<int, int> after;
            for (const zvttest::CountedLap &l : run.counted)
                after[l.lap.car] += l.atMs > run.holds.last().endMs ? 1 : 0;
            for (int car = 1; car <= kCars; ++car)
                if (after.value(car) < kLapsAfterTheCable)
                    return false;
            return true;
        };
        QVERIFY(race.runUntil([&] { return wentOn() || wall.elapsed() > kGiveUpMs; }));
        racecontrol().processlaps();
        const qint64 endUs = nowUs();
        sim.terminate();
        QVERIFY(sim.waitForFinished(5000));
        QCOMPARE(sim.exitStatus(), QProcess::NormalExit);
        QCOMPARE(sim.exitCode(), 0);

        // The pulled cable held the race once, saying why; no lap was
        // counted meanwhile; then the race went on.
        QCOMPARE(run.holds.size(), 1);
        const zvttest::HoldSeen &hold = run.holds.first();
        QCOMPARE(hold.kind, CuPoller::Hold::LinkLost);
        QVERIFY(hold.endMs >= 0);
        for (const zvttest::CountedLap &l : run.counted)
            QVERIFY(!l.whileHeld);
        QVERIFY2(wentOn(), "the race did not go on after the cable came back");
        QVERIFY(!cupoller().holding());

        // Every lap the poller took was sent, and taken once, in the order sent.
        const QVector<SentLap> sent = readSent(sentFile);
        QMap<QPair<int, qint32>, int> sentIndex;
        for (int i = 0; i < sent.size(); ++i)
            sentIndex[{sent.at(i).car, sent.at(i).timer}] = i;
        QSet<QPair<int, qint32>> taken;
        QMap<int, int> lastIndex;
        for (const zvttest::TakenLap &m : run.taken) {
            const QString what = QStringLiteral("car %1 timer %2").arg(m.car).arg(m.timerMs);
            QVERIFY2(sentIndex.contains({m.car, m.timerMs}), qPrintable(what + QStringLiteral(" never sent")));
            QVERIFY2(!taken.contains({m.car, m.timerMs}), qPrintable(what + QStringLiteral(" taken twice")));
            taken.insert({m.car, m.timerMs});
            const int i = sentIndex.value({m.car, m.timerMs});
            QVERIFY2(i > lastIndex.value(m.car, -1), qPrintable(what + QStringLiteral(" out of order")));
            lastIndex[m.car] = i;
        }

        // Every lap sent during the race was taken, but for the last ones
        // on their way when the line went (the cable pulled, or the test
        // stopped reading): the answer to the last poll, and at most one
        // more the line had not handed over yet.
        QVector<qint64> lineEnds = holdBeganUs;
        lineEnds << endUs;
        QMap<qint64, int> lostBefore; // line end -> laps lost with it
        int sentDuringRace = 0;
        for (int i = 0; i < sent.size(); ++i) {
            const SentLap &s = sent.at(i);
            if (s.atUs <= raceStartUs || s.atUs >= endUs)
                continue;
            ++sentDuringRace;
            if (taken.contains({s.car, s.timer}))
                continue;
            const qint64 lineEnd = *std::find_if(lineEnds.cbegin(), lineEnds.cend(), [&](qint64 e) { return e > s.atUs; });
            for (int j = i + 1; j < sent.size() && sent.at(j).atUs < lineEnd; ++j)
                QVERIFY2(!taken.contains({sent.at(j).car, sent.at(j).timer}),
                         qPrintable(QStringLiteral("car %1 timer %2 was sent and never taken").arg(s.car).arg(s.timer)));
            ++lostBefore[lineEnd];
        }
        for (auto it = lostBefore.cbegin(); it != lostBefore.cend(); ++it)
            QVERIFY2(it.value() <= 2, qPrintable(QStringLiteral("%1 laps lost with the line").arg(it.value())));
        QVERIFY(sentDuringRace > 0);

        // Each car's laps: its taken crossings but the first, each the time
        // between its two CU clock readings.
        int counted = 0;
        for (int car = 1; car <= kCars; ++car) {
            QVector<qint32> timers;
            for (const zvttest::TakenLap &m : run.taken)
                if (m.car == car)
                    timers << m.timerMs;
            QVector<LapCount> laps;
            for (const zvttest::CountedLap &l : run.counted)
                if (l.lap.car == car)
                    laps << l.lap;
            QVERIFY2(laps.size() == qMax(0, int(timers.size()) - 1),
                     qPrintable(QStringLiteral("car %1: %2 laps counted, %3 crossings taken")
                                    .arg(car).arg(laps.size()).arg(timers.size())));
            for (int k = 1; k < timers.size(); ++k) {
                const LapCount &lap = laps.at(k - 1);
                QVERIFY2(lap.lapMs == timers.at(k) - timers.at(k - 1) && lap.cuTimerMs == timers.at(k),
                         qPrintable(QStringLiteral("car %1 lap %2: %3 ms counted, CU readings %4 and %5")
                                        .arg(car).arg(k).arg(lap.lapMs).arg(timers.at(k - 1)).arg(timers.at(k))));
            }
            counted += int(laps.size());
        }
        int lost = 0;
        for (int n : lostBefore)
            lost += n;
        qInfo("%lld s on the wall clock; sent during the race %d, taken %lld, lost with the line %d, laps counted "
              "%d; held %lld ms",
              wall.elapsed() / 1000, sentDuringRace, qint64(run.taken.size()), lost, counted,
              hold.endMs - hold.atMs);
    }

    void cleanupTestCase()
    {
        resetHolders();
        qunsetenv("ZVT_COM1");
        for (int k = 2; k <= 16; ++k)
            qunsetenv(QByteArray("ZVT_COM" + QByteArray::number(k)).constData());
    }
};

QTEST_GUILESS_MAIN(TestCuFaultsPty)
#include "test_cufaultspty.moc"
