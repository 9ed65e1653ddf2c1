#include "culink/crossingtrace.h"
#include "race/replay.h"
#include "replayrun.h"
#include "testsupport.h"

#include <QProcess>
#include <QtTest>

using namespace zvt;
using zvttest::ToolRun;

namespace {
QString dataFile(const QString &name)
{
    return qEnvironmentVariable("ZVT_SOURCE_DIR") + QStringLiteral("/tests/race/data/") + name;
}

ToolRun runTool(const QStringList &args)
{
    return zvttest::runReplay(args, 60000);
}

// A trace of port 1 read every 50 ms up to endMs: lap messages at the given
// crossings (trace ms -> car, on the poll grid), status messages otherwise,
// and nothing at all while silent.
CuTrace makeTrace(const QMap<qint64, int> &crossings, qint64 endMs, qint64 silentFrom = -1, qint64 silentTo = -1)
{
    const std::map<qint64, int> byTime = crossings.toStdMap();
    return zvttest::crossingTrace({byTime.begin(), byTime.end()}, endMs, silentFrom, silentTo);
}
}

class TestReplay : public QObject {
    Q_OBJECT
private slots:
    // The committed trace: two cars, three laps each, and a race the CU
    // stops at 10.5 s and starts again at 13.08 s (2.58 s off the next laps).
    void tool_shortTrace_eventsEndAndStandings()
    {
        const ToolRun r = runTool({"--events", "--laps", "3", "--drivers", dataFile("drivers.lst"),
                                   dataFile("short.trace")});
        QCOMPARE(r.exitCode, 0);
        const QStringList expected{
            "LAP\t5000\t1\t1\t4,000\t4,000\t4,000\t0",
            "LAP\t5800\t2\t1\t4,300\t4,300\t4,300\t0",
            "LAP\t9100\t1\t2\t4,100\t8,100\t4,000\t0",
            "LAP\t9900\t2\t2\t4,100\t8,400\t4,100\t0",
            "LAP\t16030\t1\t3\t4,320\t12,420\t4,000\t1",
            "LAP\t16630\t2\t3\t4,120\t12,520\t4,100\t1",
            "END\t16630",
            "POS\t1\tAnna\tRed Flash\t3\t12,420\t4,000",
            QString::fromUtf8("POS\t2\tJ\xc3\xb6rg\tBlue Arrow\t3\t12,520\t4,100"),
        };
        QCOMPARE(r.out, expected);
    }

    void tool_options_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("firstLine"); // stdout, or a part of stderr on failure
        QTest::newRow("trace ends first") << QStringList{"--laps", "10"} << 0 << "OPEN";
        QTest::newRow("end mode 2") << QStringList{"--laps", "3", "--end-mode", "2"} << 0 << "END\t16030";
        QTest::newRow("time limit") << QStringList{"--minutes", "0,1", "--end-mode", "2"} << 0 << "END\t9100";
        QTest::newRow("training") << QStringList{"--mode", "training", "--laps", "0"} << 0 << "OPEN";
        // The CU's stop (10.5 to 13.08 s) does not count against the lap
        // clocks: both cars are still in when the trace ends.
        QTest::newRow("knock-out clocks") << QStringList{"--knockout", "3,2,4,8"} << 0 << "OPEN";
        QTest::newRow("bad mode") << QStringList{"--mode", "race"} << 2 << "--mode";
        QTest::newRow("bad knock-out") << QStringList{"--knockout", "3"} << 2 << "--knockout";
        QTest::newRow("bad end mode") << QStringList{"--end-mode", "3"} << 2 << "--end-mode";
        QTest::newRow("bad minutes") << QStringList{"--minutes", "x"} << 2 << "race time";
        QTest::newRow("missing drivers") << QStringList{"--drivers", "/nonexistent/DRIVER.LST"} << 2 << "driver list";
        QTest::newRow("paced") << QStringList{"--laps", "3", "--end-mode", "2", "--pace", "400"} << 0 << "END\t16030";
        QTest::newRow("bad pace") << QStringList{"--pace", "0"} << 2 << "--pace";
        QTest::newRow("resume without an archive") << QStringList{"--resume"} << 2 << "--archive";
        QTest::newRow("nothing to resume") << QStringList{"--archive", "/nonexistent/races.db", "--resume"} << 2
                                           << "holds no cut-off race";
        QTest::newRow("live on a free port") << QStringList{"--laps", "3", "--end-mode", "2", "--live", "0"} << 0
                                             << "END\t16030";
        QTest::newRow("bad live port") << QStringList{"--live", "70000"} << 2 << "--live";
        QTest::newRow("live hold without live") << QStringList{"--live-hold", "3"} << 2 << "--live-hold needs";
    }
    void tool_options()
    {
        QFETCH(QStringList, args);
        QFETCH(int, exitCode);
        QFETCH(QString, firstLine);
        const ToolRun r = runTool(args << dataFile("short.trace"));
        QCOMPARE(r.exitCode, exitCode);
        if (exitCode == 0)
            QCOMPARE(r.out.value(0), firstLine);
        else
            QVERIFY2(r.err.contains(firstLine), qPrintable(r.err));
    }

    // A read between two polls is taken by the next poll, also when it is
    // the trace's last: the race ends on it instead of replaying as open.
    void lastReadOffThePollGrid_isTakenAndDecides()
    {
        CuTrace t = makeTrace({{1000, 1}, {5000, 1}}, 9000);
        CuTraceEvent last;
        last.ms = 9020;
        last.port = 1;
        last.isRead = true;
        last.bytes = zvttest::lapMessage(1, 9020);
        t.events.append(last);
        ReplayOptions o;
        o.laps = QStringLiteral("2");
        o.drivers = QStringList{QStringLiteral("Anna\tRed\t1\t")};
        const ReplayOutcome out = runReplay(t, o);
        QCOMPARE(out.countedLaps, 2);
        QVERIFY(out.ended);
        QVERIFY2(out.endMs >= 9050 && out.endMs <= 9070, qPrintable(QString::number(out.endMs)));
        QCOMPARE(out.lines.value(1), QStringLiteral("POS\t1\tAnna\tRed\t2\t8,020\t4,000"));
    }

    void tool_badTrace_namesTheLine()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("bad.trace"));
        zvttest::writeAll(path, "# zvt cu trace 1\n0\t1\tR\tok\n10\t1\tQ\tx\n");
        const ToolRun r = runTool({path});
        QCOMPARE(r.exitCode, 2);
        QVERIFY2(r.err.contains(QLatin1String("bad.trace:3:")), qPrintable(r.err));
        QCOMPARE(runTool({}).exitCode, 2);
        const ToolRun wrongLanguage = runTool({"--announce", "fr", path});
        QCOMPARE(wrongLanguage.exitCode, 2);
        QVERIFY2(wrongLanguage.err.contains(QLatin1String("--announce takes de, en or es")), qPrintable(wrongLanguage.err));
    }

    // What the announcer would say and when, in the language asked for: the
    // CU stopping the race and starting it again is a pause.
    void tool_announce_saysTheRaceInSpanish()
    {
        const ToolRun r = runTool({"--announce", "es", dataFile("short.trace")});
        QCOMPARE(r.exitCode, 0);
        const QStringList said = r.out.filter(QRegularExpression("^SAY\t"));
        QCOMPARE(said, (QStringList{QString::fromUtf8("SAY\t0\tCarrera individual, cincuenta vueltas"),
                                    QString::fromUtf8("SAY\t5000\tDRIVER 1 lidera"),
                                    QString::fromUtf8("SAY\t10500\tCarrera en pausa"),
                                    QString::fromUtf8("SAY\t13080\tLa carrera continúa")}));
    }

    void knockoutRange_splitAtTheSeparatingComma_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("range"); // "" when refused
        QTest::newRow("decimal commas") << "3,2,4,8" << "3,2/4,8";
        QTest::newRow("two decimals") << "3,20,4,80" << "3,20/4,80";
        QTest::newRow("points") << "3.2,4.8" << "3.2/4.8";
        QTest::newRow("whole") << "3,5" << "3/5";
        QTest::newRow("one number") << "3" << "";
        QTest::newRow("ambiguous") << "3,2,4" << "";
        QTest::newRow("letters") << "a,b" << "";
    }
    void knockoutRange_splitAtTheSeparatingComma()
    {
        QFETCH(QString, text);
        QFETCH(QString, range);
        QString lo;
        QString hi;
        const bool ok = parseKnockoutRange(text, &lo, &hi);
        QCOMPARE(ok ? lo + "/" + hi : QString(), range);
    }

    // A CU that falls silent for 2 s: the race is held until it answers
    // again, then counts on; no pause is taken off (only a stopped race's is).
    void replay_silentCuHoldsAndResumes()
    {
        ReplayOptions o;
        o.laps = QStringLiteral("0");
        o.events = true;
        const CuTrace t = makeTrace({{1000, 1}, {5000, 1}, {9000, 1}, {13000, 1}}, 14000, 6000, 8000);
        const ReplayOutcome out = runReplay(t, o);
        QCOMPARE(out.error, QString());
        QCOMPARE(out.countedLaps, 3);
        QVERIFY(!out.ended);
        QCOMPARE(out.lines.at(1).section('\t', 4, 4), QStringLiteral("4,000"));
        QCOMPARE(out.lines.at(2).section('\t', 4, 5), QStringLiteral("4,000\t12,000"));
        QCOMPARE(out.lines.at(3), QStringLiteral("OPEN"));
        QCOMPARE(out.lines.at(4).section('\t', 0, 4), QStringLiteral("POS\t1\tDRIVER 1\tCAR 1\t3"));
    }
};

QTEST_GUILESS_MAIN(TestReplay)
#include "test_replay.moc"
