// A race cut off and resumed from the archive, as the live page has it: the
// snapshot after the resume has every car's laps, total, last and best lap,
// fuel, place and gap (and who is out or finished) as the snapshot had them
// before the cut. The live timing before the cut and after the resume are
// two, as the program before and after a crash would be; the race control
// resumes the race as the program does, and the live timing is wired to its
// engine as the program wires it.
#include "archive/racearchive.h"
#include "culink/cupoll.h"
#include "live/livetiming.h"
#include "race/racecontrol.h"
#include "shell/holders.h"
#include "freshrace.h"
#include "testsupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QtTest>

using namespace zvt;

namespace {
// One crossing: after waitMs, car crosses with a lap of lapMs (the CU's
// timer moves on by the same); restart: the CU's clock went back.
struct Crossing {
    qint64 waitMs;
    int car;
    qint64 lapMs;
    bool restart = false;
    int fuel = -1;
};
using Script = QVector<Crossing>;

Script knockoutScript()
{
    // Car 3 stops after two laps: out, no crossing within 6 s.
    return {{900, 1, 0}, {100, 2, 0}, {100, 3, 0}, {4000, 1, 4000, false, 12}, {200, 2, 4100}, {300, 3, 4300},
            {3600, 1, 3900, false, 11}, {500, 2, 4200}, {100, 3, 4100}, {3500, 1, 3700}, {400, 2, 3800},
            {3800, 1, 3500}, {200, 2, 3600, true}, {3400, 1, 3300, false, 9}, {700, 2, 4000}};
}

Script raceScript()
{
    return {{500, 1, 0}, {200, 2, 0}, {300, 3, 0}, {4000, 1, 4000}, {100, 2, 3900}, {400, 3, 4100},
            {3900, 1, 3900, false, 14}, {150, 2, 3750}, {300, 3, 3800}, {3700, 1, 3800}, {100, 2, 3700, true},
            {4000, 3, 4300}, {100, 1, 4000}, {300, 2, 4100}, {3600, 3, 3600}, {200, 1, 3950}, {300, 2, 3700},
            {3800, 3, 3700}, {100, 1, 3900}, {300, 2, 3900}};
}

// Live timing on the loopback fed by the race control's events, its engine
// read at a resume as the program's wiring reads it.
std::unique_ptr<LiveTiming> liveOnTheRace()
{
    auto live = std::make_unique<LiveTiming>(racecontrol().events(), QString());
    const LiveTiming::Started s = live->start(QHostAddress(QHostAddress::LocalHost), 0, QStringLiteral("WAITING"));
    if (s.port == 0)
        qWarning("live timing: %s", qPrintable(s.error));
    return live;
}

// The snapshot the live timing has now (every event before this is in it).
QJsonObject snapshotOf(LiveTiming &live)
{
    QJsonObject out;
    live.inspect([&out](LiveServer &s) { out = s.state().snapshot(); });
    return out;
}

// The page's lines, one compact JSON text each, in place order.
QStringList linesOf(const QJsonObject &snapshot)
{
    QStringList out;
    for (const QJsonValue &v : snapshot.value("lines").toArray())
        out << QString::fromUtf8(QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact));
    return out;
}

// The race as a whole: phase, mode, laps to go, the leader's laps.
QStringList raceOf(const QJsonObject &snapshot)
{
    QStringList out;
    for (const char *key : {"phase", "mode", "training", "targetLaps", "raceTimeMs", "leaderLaps", "clockRunning"})
        out << QStringLiteral("%1=%2").arg(QLatin1String(key), snapshot.value(QLatin1String(key)).toVariant().toString());
    return out;
}

class ResumeFixture {
public:
    ResumeFixture()
    {
        for (int i = 0; i < 3; ++i)
            tempform().fahrerlist[i] = QStringLiteral("Driver %1\tCar %1\t%1\t").arg(i + 1);
        path = dir.filePath(QStringLiteral("races.db"));
    }
    void useFeed() { racecontrol().engine().setFeed(&feed); }
    void openArchive() { archive = std::make_unique<RaceArchive>(path, racecontrol().events(), [this] { return clock.nowMs(); }); }
    void begin(const QString &knockout, int entry, const QString &laps)
    {
        configform().setupdata[setting::Knockout] = knockout;
        configform().setupdata[setting::KnockoutMinSeconds] = QStringLiteral("1");
        configform().setupdata[setting::KnockoutMaxSeconds] = QStringLiteral("6");
        useFeed();
        QCOMPARE(chooseRaceMode(entry, QStringLiteral("60"), laps, &racecontrol().parameters()), RaceModeChoice::Started);
        QVERIFY(racecontrol().startFromHandover());
        racecontrol().processlaps();
    }
    void run(const Script &script, int from, int to)
    {
        for (int i = from; i < to && racecontrol().running(); ++i) {
            const Crossing &c = script.at(i);
            clock.advance(c.waitMs);
            racecontrol().processlaps(); // lap clocks past a knock-out maximum
            if (!racecontrol().running())
                break;
            qint64 &timer = cuTimer[size_t(c.car)];
            timer = c.restart ? c.lapMs : timer + c.lapMs;
            CuLap lap;
            lap.port = 1;
            lap.car = c.car;
            lap.lapMs = c.lapMs;
            lap.cuTimerMs = timer;
            lap.afterClockRestart = c.restart;
            feed.putLap(lap);
            if (c.fuel >= 0)
                feed.putFuel(1, c.car, c.fuel);
            racecontrol().processlaps();
        }
    }

    zvttest::TempAppData appdata;
    zvttest::ScopedManualClock clock;
    zvttest::RecordingSound sound;
    zvttest::FreshRaceCore core;
    QTemporaryDir dir;
    QString path;
    CuFeed feed;
    std::array<qint64, 9> cuTimer{};
    std::unique_ptr<RaceArchive> archive;
};
}

class TestLiveResume : public QObject {
    Q_OBJECT
private slots:
    void resumedRace_snapshotAsBeforeTheCut_data()
    {
        QTest::addColumn<int>("entry");
        QTest::addColumn<QString>("knockout");
        QTest::addColumn<QString>("laps");
        QTest::addColumn<int>("cutAfter");
        QTest::newRow("single race, early") << 3 << "" << "5" << 4;
        QTest::newRow("single race, the leader finished") << 3 << "" << "5" << 16;
        QTest::newRow("serial race, no lap limit") << 4 << "" << "0" << 11;
        QTest::newRow("training") << 1 << "" << "0" << 9;
        QTest::newRow("knock-out, a car out") << 3 << "X" << "0" << 13;
        QTest::newRow("knock-out, before the first lap") << 3 << "X" << "0" << 2;
    }
    void resumedRace_snapshotAsBeforeTheCut()
    {
        QFETCH(int, entry);
        QFETCH(QString, knockout);
        QFETCH(QString, laps);
        QFETCH(int, cutAfter);
        const Script script = knockout.isEmpty() ? raceScript() : knockoutScript();

        ResumeFixture f;
        QJsonObject beforeCut;
        {
            // The program before the cut: the page follows the race's events.
            std::unique_ptr<LiveTiming> live = liveOnTheRace();
            QVERIFY(live->running());
            f.openArchive();
            f.begin(knockout, entry, laps);
            f.run(script, 0, cutAfter);
            beforeCut = snapshotOf(*live);
            racecontrol().cutOff();
            QCOMPARE(snapshotOf(*live).value("phase").toString(), QStringLiteral("waiting"));
            f.archive.reset(); // the program is gone
        }
        QCOMPARE(beforeCut.value("phase").toString(), QStringLiteral("running"));
        const QStringList linesBefore = linesOf(beforeCut);
        QCOMPARE(linesBefore.size(), 3);

        // The program again: a fresh race core and live timing; the race
        // resumed from the archive.
        resetRaceControl();
        resetCuPoller();
        racecontrol().attachPoller();
        f.clock.advance(0);
        f.useFeed();
        std::unique_ptr<LiveTiming> live = liveOnTheRace();
        f.openArchive();
        const auto cut = f.archive->cutOffRace();
        QVERIFY(cut.has_value());
        QString error;
        const auto point = f.archive->resumePoint(cut->id, &error);
        QVERIFY2(point.has_value(), qPrintable(error));
        f.archive->continueRace(cut->id);
        racecontrol().resumeRace(*point);
        QVERIFY(racecontrol().running());

        const QJsonObject resumed = snapshotOf(*live);
        QCOMPARE(raceOf(resumed), raceOf(beforeCut));
        QCOMPARE(linesOf(resumed), linesBefore);
        // The race time goes on from the newest crossing (the page heard of
        // the last lap, not of a car's first crossing after it).
        QCOMPARE(resumed.value("raceMs").toInteger(), point->raceMs);
        QVERIFY(beforeCut.value("raceMs").toInteger() <= point->raceMs);

        // And it goes on from there: the next lap counts on from the cut.
        f.run(script, cutAfter, script.size());
        const QJsonObject later = snapshotOf(*live);
        for (const QJsonValue &v : later.value("lines").toArray()) {
            const QJsonObject l = v.toObject();
            QCOMPARE(l.value("laps").toInt(), racecontrol().engine().row(l.value("row").toInt()).laps);
            QCOMPARE(l.value("totalMs").toInteger(), racecontrol().engine().row(l.value("row").toInt()).totalMs);
        }
        live.reset();
        f.archive.reset();
    }
};

QTEST_GUILESS_MAIN(TestLiveResume)
#include "test_liveresume.moc"
