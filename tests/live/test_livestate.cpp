// The live page's picture of the race, from the race events alone: places
// and gaps as the board ranks, a training by best laps, the final order and
// podium from the race's own standings, records (one best of all at a
// time), waiting between races, the sequence numbers tools rely on, and the
// page's words in every snapshot.
#include "live/livestate.h"

#include <QJsonArray>
#include <QtTest>

using namespace zvt;

namespace {
RaceStart grid(int modeEntry = 3)
{
    RaceStart s;
    s.modeEntry = modeEntry;
    s.modeWord = QStringLiteral("SINGLE RACE");
    s.targetLaps = 10;
    for (int row = 1; row <= 3; ++row)
        s.entries.append({row, row, QStringLiteral("Driver %1").arg(row), QStringLiteral("Car %1").arg(row),
                          QString::number(row), QString()});
    return s;
}

LapCount lap(int row, int n, qint64 lapMs, qint64 totalMs, bool best = false)
{
    LapCount l;
    l.row = row;
    l.car = row;
    l.lap = n;
    l.lapMs = lapMs;
    l.totalMs = totalMs;
    l.raceMs = totalMs;
    l.personalBest = best;
    return l;
}

QStringList column(const QJsonObject &snapshot, const QString &key)
{
    QStringList out;
    for (const QJsonValue &v : snapshot.value("lines").toArray())
        out << v.toObject().value(key).toVariant().toString();
    return out;
}
}

class TestLiveState : public QObject {
    Q_OBJECT
private slots:
    void race_placesAndGapsAsTheBoardRanks()
    {
        LiveState s;
        QCOMPARE(s.snapshot().value("phase").toString(), QStringLiteral("waiting"));
        QVERIFY(s.lap(lap(1, 1, 4000, 4000)).isEmpty()); // no race: nothing
        const QJsonObject started = s.started(grid(), QStringLiteral("EINZELRENNEN"));
        QCOMPARE(started.value("type").toString(), QStringLiteral("started"));
        s.lap(lap(2, 1, 3900, 3900, true));
        s.lap(lap(1, 1, 4000, 4000, true));
        s.lap(lap(2, 2, 3800, 7700, true));
        s.lap(lap(3, 1, 4500, 4500, true));
        const QJsonObject e = s.lap(lap(1, 2, 3950, 7950));
        QCOMPARE(e.value("type").toString(), QStringLiteral("lap"));
        QCOMPARE(e.value("seq").toInteger(), 6);
        const QJsonObject snap = s.snapshot();
        QCOMPARE(snap.value("seq").toInteger(), 6);
        QCOMPARE(snap.value("mode").toString(), QStringLiteral("EINZELRENNEN"));
        QCOMPARE(snap.value("leaderLaps").toInt(), 2);
        QCOMPARE(column(snap, "row"), (QStringList{"2", "1", "3"}));
        QCOMPARE(column(snap, "place"), (QStringList{"1", "2", "3"}));
        QCOMPARE(column(snap, "gap"), (QStringList{"", "+0,250", "+1 L"}));
        QCOMPARE(column(snap, "bestMs"), (QStringList{"3800", "4000", "4500"})); // 3950 was no best lap
        QCOMPARE(column(snap, "lastMs"), (QStringList{"3800", "3950", "4500"}));
    }

    // The race director's decisions: a corrected car ranks by its corrected
    // values and shows its mark; its next counted lap does not show for a
    // moment before the corrected one; a disqualified car goes last; the
    // decisions' lines, newest first, the last five.
    void decisions_correctedCarsRankedMarkedAndListed()
    {
        LiveState s;
        s.started(grid(), QString());
        s.lap(lap(1, 1, 4000, 4000, true));
        s.lap(lap(2, 1, 4100, 4100, true));
        CorrectedCar c;
        c.row = 1;
        c.laps = 1;
        c.totalMs = 14000;
        c.lastMs = 4000;
        c.bestMs = 4000;
        c.bestLap = 1;
        c.mark = QStringLiteral("+10 s");
        Decision d;
        d.id = 1;
        d.kind = Decision::Kind::TimePenalty;
        d.row = 1;
        d.ms = 10000;
        const QJsonObject told = s.decided(d, QStringLiteral("+10 s  Driver 1"));
        QCOMPARE(told.value("type").toString(), QStringLiteral("decision"));
        QCOMPARE(told.value("kind").toString(), QStringLiteral("time penalty"));
        QCOMPARE(s.corrected(c).value("type").toString(), QStringLiteral("corrected"));
        QCOMPARE(column(s.snapshot(), "row"), (QStringList{"2", "1", "3"}));
        QCOMPARE(column(s.snapshot(), "mark"), (QStringList{"", "+10 s", ""}));
        // Its next lap as counted: the corrected values stay until the
        // corrected car follows.
        s.lap(lap(1, 2, 4000, 8000));
        QCOMPARE(column(s.snapshot(), "totalMs"), (QStringList{"4100", "14000", "0"}));
        c.laps = 2;
        c.totalMs = 18000;
        s.corrected(c);
        QCOMPARE(column(s.snapshot(), "row"), (QStringList{"1", "2", "3"}));
        c.disqualified = true;
        c.mark = QStringLiteral("DSQ");
        s.corrected(c);
        QCOMPARE(column(s.snapshot(), "row"), (QStringList{"2", "3", "1"}));
        QCOMPARE(column(s.snapshot(), "disqualified"), (QStringList{"false", "false", "true"}));
        for (int i = 2; i <= 7; ++i)
            s.decided(d, QStringLiteral("line %1").arg(i));
        const QJsonArray lines = s.snapshot().value("decisions").toArray();
        QCOMPARE(lines.size(), LiveState::decisionsShown);
        QCOMPARE(lines.first().toString(), QStringLiteral("line 7"));
        QCOMPARE(lines.last().toString(), QStringLiteral("line 3"));
    }

    void training_rankedByBestLap()
    {
        LiveState s;
        s.started(grid(1), QString());
        s.lap(lap(1, 1, 4000, 4000, true));
        s.lap(lap(1, 2, 3700, 7700, true));
        s.lap(lap(3, 1, 3600, 3600, true));
        const QJsonObject snap = s.snapshot();
        QVERIFY(snap.value("training").toBool());
        QCOMPARE(column(snap, "row"), (QStringList{"3", "1", "2"})); // no best lap last
        QCOMPARE(column(snap, "gap"), (QStringList{"", "", ""}));
    }

    void end_finalOrderAndPodiumFromTheStandings_thenWaiting()
    {
        LiveState s;
        s.started(grid(), QString());
        s.lap(lap(1, 1, 4000, 4000, true));
        s.lap(lap(2, 1, 4100, 4100, true));
        // The race's own order may differ from the live ranking (a penalty, a tie).
        const QVector<StandingLine> standings{{1, 2, "Driver 2", "Car 2", 1, 4100, 4100, 1, true},
                                              {2, 1, "Driver 1", "Car 1", 1, 4000, 4000, 1, true},
                                              {3, 3, "Driver 3", "Car 3", 0, 0, 0, 0, false}};
        QCOMPARE(s.ended(standings, 9000).value("order").toArray().first().toInt(), 2);
        QJsonObject snap = s.snapshot();
        QCOMPARE(snap.value("phase").toString(), QStringLiteral("ended"));
        QVERIFY(!snap.value("clockRunning").toBool());
        QCOMPARE(column(snap, "row"), (QStringList{"2", "1", "3"}));
        QCOMPARE(snap.value("podium").toArray().size(), 3);
        QCOMPARE(snap.value("podium").toArray().first().toObject().value("driver").toString(), QStringLiteral("Driver 2"));
        QVERIFY(s.phase(LiveState::Phase::Paused, 9100).isEmpty()); // over is over
        QCOMPARE(s.leftRace(9500).value("type").toString(), QStringLiteral("left"));
        snap = s.snapshot();
        QCOMPARE(snap.value("phase").toString(), QStringLiteral("waiting"));
        QVERIFY(snap.value("lines").toArray().isEmpty());
        QVERIFY(snap.value("podium").toArray().isEmpty());
    }

    void records_oneBestOfAllAtATime_pauseStopsTheClock()
    {
        LiveState s;
        s.started(grid(), QString());
        s.record(1, 3500, RaceEvents::Record::AllTime);
        s.record(2, 3600, RaceEvents::Record::Driver);
        QCOMPARE(column(s.snapshot(), "record"), (QStringList{"allTime", "driver", ""}));
        s.record(3, 3400, RaceEvents::Record::AllTime);
        QCOMPARE(column(s.snapshot(), "record"), (QStringList{"driver", "driver", "allTime"}));
        s.record(3, 3390, RaceEvents::Record::Driver); // never down from the best of all by its own lap
        QCOMPARE(column(s.snapshot(), "record").last(), QStringLiteral("allTime"));
        QVERIFY(s.snapshot().value("clockRunning").toBool());
        QCOMPARE(s.phase(LiveState::Phase::Paused, 5000).value("phase").toString(), QStringLiteral("paused"));
        QVERIFY(!s.snapshot().value("clockRunning").toBool());
        QCOMPARE(s.snapshot().value("raceMs").toInteger(), 5000);
        QVERIFY(s.out(9, RaceEvents::OutReason::TooSlow, 5100).isEmpty()); // no such row
    }

    void words_inEverySnapshot_englishUntilSet()
    {
        LiveState s;
        // None set (a tool without a language): the page keeps its English.
        QCOMPARE(s.snapshot().value("lang").toString(), QStringLiteral("en"));
        QVERIFY(s.snapshot().value("words").toObject().isEmpty());
        s.setWaitingText(QStringLiteral("WARTEN"));
        LiveWords w;
        w.lang = QStringLiteral("es");
        w.words.insert(QStringLiteral("driver"), QStringLiteral("PILOTO"));
        s.setWords(w); // no waiting text in it: the one set stays
        QCOMPARE(s.snapshot().value("waitingText").toString(), QStringLiteral("WARTEN"));
        s.started(grid(), QString());
        s.leftRace(1000);
        const QJsonObject snap = s.snapshot();
        QCOMPARE(snap.value("lang").toString(), QStringLiteral("es"));
        QCOMPARE(snap.value("words").toObject().value("driver").toString(), QStringLiteral("PILOTO"));
        w.waitingText = QStringLiteral("ESPERANDO");
        s.setWords(w);
        QCOMPARE(s.snapshot().value("waitingText").toString(), QStringLiteral("ESPERANDO"));
    }
};

QTEST_GUILESS_MAIN(TestLiveState)
#include "test_livestate.moc"
