// A race cut off and resumed from the archive, as the live page has it: the
// snapshot after the resume has every car's laps, total, last and best lap,
// fuel, place and gap (and who is out or finished) as the snapshot had them
// before the cut. The live timing before the cut and after the resume are
// two, as the program before and after a crash would be; the race control
// resumes the race as the program does, and the live timing hears of it
// from the race events alone.
#include "archive/racearchive.h"
#include "culink/cupoll.h"
#include "live/livetiming.h"
#include "race/racecontrol.h"
#include "shell/holders.h"
#include "freshrace.h"
#include "resumefixture.h"
#include "testsupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QtTest>

using namespace zvt;
using zvttest::ResumeFixture;
using zvttest::Script;
using zvttest::knockoutScript;
using zvttest::raceScript;

namespace {
// Live timing on the loopback fed by the race control's events.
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

}

class TestLiveResume : public QObject {
    Q_OBJECT
private slots:
    void resumedRace_snapshotAsBeforeTheCut_data()
    {
        ResumeFixture::addCutPoints();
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
        const auto point = f.reopenCutOffRace();
        QVERIFY(point.has_value());
        std::unique_ptr<LiveTiming> live = liveOnTheRace();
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
