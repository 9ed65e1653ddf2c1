// Scale checks: a 24-hour six-car race replayed with simulated time, and the
// engine's cost of one counted lap early in a race and 20,000 laps into it.
// Figures are printed, not asserted: they depend on the machine and build.
#include "culink/fakecuport.h"
#include "racefixture.h"
#include "race/replay.h"

#include <QElapsedTimer>
#include <QtTest>
#include <array>

using namespace zvt;

namespace {
// One CU answering every 50 ms poll: a lap message when a car crossed since
// the last answer (one per answer, the others wait), else a status message.
CuTrace endurance(qint64 durationMs, int *crossings)
{
    CuTrace t;
    t.events.reserve(int(durationMs / 50) + 2);
    std::array<qint64, 7> next{};
    quint32 seed = 12345;
    auto jitter = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return qint64((seed >> 16) % 401) - 200; // -200..200 ms
    };
    for (int car = 1; car <= 6; ++car)
        next[size_t(car)] = 500 + 150 * car;
    QVector<QPair<int, qint64>> waiting;
    *crossings = 0;
    for (qint64 ms = 0; ms <= durationMs; ms += 50) {
        for (int car = 1; car <= 6; ++car) {
            while (next[size_t(car)] <= ms) {
                waiting.append({car, next[size_t(car)]});
                next[size_t(car)] += 4200 + 40 * car + jitter();
                ++*crossings;
            }
        }
        CuTraceEvent ev;
        ev.ms = ms;
        ev.port = 1;
        ev.isRead = true;
        if (!waiting.isEmpty()) {
            const auto c = waiting.takeFirst();
            ev.bytes = zvttest::lapMessage(c.first, qint32(c.second));
        } else {
            ev.bytes = zvttest::statusMessage({15, 14, 13, 12, 11, 10});
        }
        t.events.append(ev);
    }
    return t;
}
}

class BenchRace : public QObject {
    Q_OBJECT
private slots:
    void replay24Hours()
    {
        int crossings = 0;
        const qint64 day = qint64(24) * 3600 * 1000;
        const CuTrace trace = endurance(day + 60000, &crossings);
        ReplayOptions o;
        o.minutes = QStringLiteral("1440");
        o.laps = QStringLiteral("0");
        o.endMode = 2;
        ReplayOutcome out;
        QElapsedTimer timer;
        timer.start();
        out = runReplay(trace, o);
        const qint64 elapsed = timer.elapsed();
        qInfo("24-hour replay: %d counted laps, %lld trace reads, %lld ms wall time",
              out.countedLaps, qint64(trace.events.size()), elapsed);
        QVERIFY(out.ended);
        QVERIFY(out.endMs >= day);
        QVERIFY(out.countedLaps > 110000);
        QVERIFY(out.countedLaps <= crossings);
    }

    // Cost of one engine pass that counts a lap, after `laps` laps of the car.
    void lapCost_data()
    {
        QTest::addColumn<int>("laps");
        QTest::newRow("lap 100") << 100;
        QTest::newRow("lap 20000") << 20000;
    }
    void lapCost()
    {
        QFETCH(int, laps);
        zvttest::EngineFixture f({"Anna\tRed\t1\t", "Ben\tBlue\t2\t", "Cleo\tGold\t3\t", "Dora\tGrey\t4\t",
                                  "Emil\tPink\t5\t", "Fritz\tTeal\t6\t"});
        f.start(QStringLiteral("SINGLE RACE"), QStringLiteral("0"), 1000000);
        for (int car = 1; car <= 6; ++car)
            f.put(car, QStringLiteral("1,000"));
        f.pass();
        for (int i = 0; i < laps; ++i)
            f.cross(1, QStringLiteral("4,321"));
        // The best of several blocks: the machine is shared, the minimum is
        // the engine's own cost.
        constexpr int kBlocks = 5;
        constexpr int kBlock = 400;
        constexpr int kMeasured = kBlocks * kBlock;
        qint64 best = -1;
        for (int b = 0; b < kBlocks; ++b) {
            QElapsedTimer timer;
            timer.start();
            for (int i = 0; i < kBlock; ++i) {
                f.put(1, i % 2 ? QStringLiteral("4,100") : QStringLiteral("4,400"));
                f.engine.processlaps();
            }
            const qint64 ns = timer.nsecsElapsed() / kBlock;
            best = best < 0 ? ns : qMin(best, ns);
        }
        qInfo("engine pass with a counted lap at lap %d: %lld ns", laps, best);
        QCOMPARE(f.row(1).laps, laps + kMeasured);
        QCOMPARE(f.row(1).legende.size(), laps + kMeasured);
    }
};

QTEST_GUILESS_MAIN(BenchRace)
#include "bench_race.moc"
