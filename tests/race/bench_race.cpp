// Scale figures: a 24-hour six-car race replayed by zvt-replay from a trace
// file (and, for comparison, in memory), and the engine's cost of one counted
// lap early in a race and 20,000 laps into it. Figures are printed, not
// asserted: they depend on the machine and build. Run by hand, best on a
// Release build: ctest -L benchmark -V
#include "culink/fakecuport.h"
#include "racefixture.h"
#include "race/replay.h"
#include "endurancetrace.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <array>

using namespace zvt;

class BenchRace : public QObject {
    Q_OBJECT
private slots:
    void replay24Hours()
    {
        int crossings = 0;
        const qint64 day = qint64(24) * 3600 * 1000;
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("day.trace"));
        {
            // Written, then let go: the tool's process starts as a copy of
            // this one, and its peak memory is to be the tool's own.
            const CuTrace trace = zvttest::endurance(day + 60000, &crossings);
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(cuTraceHeader().toLatin1() + '\n');
            for (const CuTraceEvent &ev : trace.events)
                f.write(QByteArray::number(ev.ms) + "\t1\tR\t" + escapeTraceBytes(ev.bytes) + '\n');
        }

        // The tool itself, file to output, as a user runs it.
        QProcess tool;
        QElapsedTimer timer;
        timer.start();
        tool.start(qEnvironmentVariable("ZVT_BIN_DIR") + QStringLiteral("/zvt-replay"),
                   {"--minutes", "1440", "--laps", "0", "--end-mode", "2", "--events", path});
        // Its peak memory (VmHWM), read while it runs: it only grows.
        long peakKb = -1;
        const QString status = QStringLiteral("/proc/%1/status").arg(tool.processId());
        QByteArray output;
        while (!tool.waitForFinished(20)) {
            output += tool.readAllStandardOutput();
            QFile f(status);
            if (f.open(QIODevice::ReadOnly)) {
                for (const QByteArray &line : f.readAll().split('\n'))
                    if (line.startsWith("VmHWM:"))
                        peakKb = qMax(peakKb, line.mid(6).trimmed().split(' ').value(0).toLong());
            }
        }
        const qint64 toolMs = timer.elapsed();
        QCOMPARE(tool.exitCode(), 0);
        output += tool.readAllStandardOutput();
        const QList<QByteArray> lines = output.split('\n');
        qInfo("zvt-replay on a 24-hour trace file (%lld MB): %lld ms wall time, peak %ld MB resident%s",
              QFileInfo(path).size() >> 20, toolMs, peakKb / 1024, peakKb < 0 ? " (not known here)" : "");
        int lapLines = 0;
        for (const QByteArray &l : lines)
            lapLines += l.startsWith("LAP\t");
        QVERIFY(lapLines > 110000);
        QVERIFY(lapLines <= crossings);

        // The simulation alone, the trace already in memory.
        const CuTrace trace = zvttest::endurance(day + 60000, &crossings);
        ReplayOptions o;
        o.minutes = QStringLiteral("1440");
        o.laps = QStringLiteral("0");
        o.endMode = 2;
        timer.restart();
        const ReplayOutcome out = runReplay(trace, o);
        qInfo("24-hour replay in memory: %d counted laps, %lld trace reads, %lld ms wall time",
              out.countedLaps, qint64(trace.events.size()), timer.elapsed());
        QVERIFY(out.ended);
        QVERIFY(out.endMs >= day);
        QCOMPARE(out.countedLaps, lapLines);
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
        // The same heap in both rows: 20,100 laps on the board, car 1 at the
        // lap measured and car 2 with the rest.
        constexpr int kOnBoard = 20100;
        for (int i = 0; i < kOnBoard; ++i)
            f.cross(i < laps ? 1 : 2, QStringLiteral("4,321"));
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
