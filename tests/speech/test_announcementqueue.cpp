// The announcer's queue rules: priority, then age; how long each kind may
// wait; the newest in a group replaces a waiting older one; the quiet gap
// after each announcement, which the urgent ones skip; what a busy moment
// still says.
#include "speech/announcementqueue.h"
#include "speech/announcer.h"

#include <QtTest>

using namespace zvt;
using Kind = Announcement::Kind;
Q_DECLARE_METATYPE(Announcement::Kind)

namespace {
Announcement make(Kind k, const QString &text, qint64 at, int priority = 1)
{
    Announcement a;
    a.kind = k;
    a.text = text;
    a.madeMs = at;
    a.priority = priority;
    return a;
}

// As the announcer makes them: its priorities.
Announcement made(Kind k, const QString &text, qint64 at)
{
    return make(k, text, at, Announcer::priorityOf(k));
}

// Says what waits from fromMs on, each taking utteranceMs, as the announcer
// does: the next when the queue gives one, else when it says the gap ends.
QStringList sayAll(AnnouncementQueue &q, qint64 fromMs, qint64 utteranceMs, QVector<qint64> *at = nullptr)
{
    QStringList said;
    qint64 now = fromMs;
    while (q.waiting() > 0) {
        if (const auto a = q.next(now)) {
            said << a->text;
            if (at)
                at->append(now);
            now += utteranceMs;
            q.spoken(now);
        } else if (q.nextTurnMs() > now) {
            now = q.nextTurnMs();
        } else {
            break; // nothing left that may be said
        }
    }
    return said;
}
}

class TestAnnouncementQueue : public QObject {
    Q_OBJECT
private slots:
    void order_priorityThenAge()
    {
        AnnouncementQueue q;
        q.add(make(Kind::Fuel, "fuel", 100, 1));
        q.add(make(Kind::CarOut, "out", 200, 3));
        q.add(make(Kind::CarOut, "out too", 50, 1));
        QCOMPARE(q.next(300)->text, QStringLiteral("out"));
        QCOMPARE(q.next(300)->text, QStringLiteral("out too"));
        QCOMPARE(q.next(300)->text, QStringLiteral("fuel"));
        QVERIFY(!q.next(300));
    }

    // How long each kind may wait for its turn: the news of the moment 3 s,
    // what stays true 10 s, the finish and the podium for ever.
    void freshness_byKind_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<qint64>("waitedMs");
        QTest::addColumn<bool>("said");
        QTest::newRow("laps to go at the limit") << Kind::LapsToGo << AnnouncementQueue::staleAfterMs << true;
        QTest::newRow("laps to go past it") << Kind::LapsToGo << AnnouncementQueue::staleAfterMs + 1 << false;
        QTest::newRow("positions past it") << Kind::Positions << AnnouncementQueue::staleAfterMs + 1 << false;
        QTest::newRow("start past it") << Kind::Start << AnnouncementQueue::staleAfterMs + 1 << false;
        QTest::newRow("leader after 8 s") << Kind::Leader << qint64(8000) << true;
        QTest::newRow("fastest lap after 8 s") << Kind::FastestLap << qint64(8000) << true;
        QTest::newRow("record after 8 s") << Kind::Record << qint64(8000) << true;
        QTest::newRow("fuel after 8 s") << Kind::Fuel << qint64(8000) << true;
        QTest::newRow("last lap at the limit") << Kind::LeaderLap << AnnouncementQueue::keptForMs << true;
        QTest::newRow("leader past it") << Kind::Leader << AnnouncementQueue::keptForMs + 1 << false;
        QTest::newRow("car out past it") << Kind::CarOut << AnnouncementQueue::keptForMs + 1 << false;
        QTest::newRow("finish after a minute") << Kind::Finish << qint64(60000) << true;
        QTest::newRow("podium after a minute") << Kind::Podium << qint64(60000) << true;
    }
    void freshness_byKind()
    {
        QFETCH(Kind, kind);
        QFETCH(qint64, waitedMs);
        QFETCH(bool, said);
        AnnouncementQueue q;
        q.add(make(kind, "it", 1000));
        q.add(make(Kind::Fuel, "fresh", 1000 + waitedMs, 0)); // said after it, or instead
        QCOMPARE(q.next(1000 + waitedMs)->text, said ? QStringLiteral("it") : QStringLiteral("fresh"));
        QCOMPARE(q.dropped(), said ? 0 : 1);
    }

    // Within a group the newest replaces a waiting older one, whatever
    // their priorities; other kinds queue up.
    void newestInGroup_replacesTheWaitingOne_data()
    {
        QTest::addColumn<Kind>("older");
        QTest::addColumn<Kind>("newer");
        QTest::addColumn<bool>("replaced");
        QTest::newRow("leader, leader") << Kind::Leader << Kind::Leader << true;
        QTest::newRow("leader, positions") << Kind::Leader << Kind::Positions << true;
        QTest::newRow("positions, leader") << Kind::Positions << Kind::Leader << true;
        QTest::newRow("fastest lap, fastest lap") << Kind::FastestLap << Kind::FastestLap << true;
        QTest::newRow("fastest lap, record") << Kind::FastestLap << Kind::Record << true;
        QTest::newRow("record, fastest lap") << Kind::Record << Kind::FastestLap << true;
        QTest::newRow("laps to go, last lap") << Kind::LapsToGo << Kind::LeaderLap << true;
        QTest::newRow("link lost, back") << Kind::CuLost << Kind::CuBack << true;
        QTest::newRow("paused, resumed") << Kind::Paused << Kind::Resumed << true;
        QTest::newRow("fuel, fuel: two cars") << Kind::Fuel << Kind::Fuel << false;
        QTest::newRow("car out, car out") << Kind::CarOut << Kind::CarOut << false;
        QTest::newRow("leader, fastest lap") << Kind::Leader << Kind::FastestLap << false;
        QTest::newRow("fastest lap, last lap") << Kind::FastestLap << Kind::LeaderLap << false;
    }
    void newestInGroup_replacesTheWaitingOne()
    {
        QFETCH(Kind, older);
        QFETCH(Kind, newer);
        QFETCH(bool, replaced);
        AnnouncementQueue q;
        q.add(made(older, "older", 100));
        q.add(made(newer, "newer", 200));
        QCOMPARE(q.discarded(), replaced ? 1 : 0);
        QStringList said = sayAll(q, 300, 0);
        said.sort();
        QCOMPARE(said, replaced ? QStringList{"newer"} : (QStringList{"newer", "older"}));
    }

    // After each announcement the voice is quiet for the gap before the
    // next one that can wait; the link, a pause, the last lap and the end
    // are said at once.
    void quietGap_heldUnlessUrgent_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<bool>("atOnce");
        QTest::newRow("leader") << Kind::Leader << false;
        QTest::newRow("fastest lap") << Kind::FastestLap << false;
        QTest::newRow("record") << Kind::Record << false;
        QTest::newRow("fuel") << Kind::Fuel << false;
        QTest::newRow("car out") << Kind::CarOut << false;
        QTest::newRow("laps to go") << Kind::LapsToGo << false;
        QTest::newRow("positions") << Kind::Positions << false;
        QTest::newRow("start") << Kind::Start << false;
        QTest::newRow("last lap") << Kind::LeaderLap << true;
        QTest::newRow("link lost") << Kind::CuLost << true;
        QTest::newRow("link back") << Kind::CuBack << true;
        QTest::newRow("paused") << Kind::Paused << true;
        QTest::newRow("resumed") << Kind::Resumed << true;
        QTest::newRow("finish") << Kind::Finish << true;
        QTest::newRow("podium") << Kind::Podium << true;
    }
    void quietGap_heldUnlessUrgent()
    {
        QFETCH(Kind, kind);
        QFETCH(bool, atOnce);
        AnnouncementQueue q;
        q.spoken(5000); // one just ended
        q.add(made(kind, "next", 5000));
        const qint64 gapEnd = 5000 + AnnouncementQueue::quietGapMs;
        if (atOnce) {
            QCOMPARE(q.next(5000)->text, QStringLiteral("next"));
            return;
        }
        QVERIFY(!q.next(gapEnd - 1));
        QCOMPARE(q.nextTurnMs(), gapEnd);
        QCOMPARE(q.next(gapEnd)->text, QStringLiteral("next"));
        QCOMPARE(q.nextTurnMs(), qint64(-1)); // nothing waits
    }

    // The urgent one goes before a waiting one of higher priority that the
    // gap holds.
    void quietGap_urgentPassesAHeldHigherOne()
    {
        AnnouncementQueue q;
        q.spoken(1000);
        q.add(made(Kind::CarOut, "Ben is out", 1000)); // 55, held
        q.add(made(Kind::LeaderLap, "Last lap", 1100)); // 50, urgent
        QCOMPARE(q.next(1200)->text, QStringLiteral("Last lap"));
        QVERIFY(!q.next(1200));
    }

    // A busy moment: a car out, a car low on fuel and a laps-to-go call
    // arrive with the row's kind while the voice is busy; 2 s each and the
    // gap between. The laps to go go stale and are dropped; the row's kind
    // is still said.
    void busyMoment_stillSaysWhatMatters_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<QString>("text");
        QTest::newRow("leader change") << Kind::Leader << "Anna leads";
        QTest::newRow("fastest lap") << Kind::FastestLap << "Fastest lap: Anna";
        QTest::newRow("record") << Kind::Record << "Track record! Anna";
        QTest::newRow("last lap") << Kind::LeaderLap << "Last lap";
        QTest::newRow("winner") << Kind::Finish << "Anna wins";
    }
    void busyMoment_stillSaysWhatMatters()
    {
        QFETCH(Kind, kind);
        QFETCH(QString, text);
        AnnouncementQueue q;
        q.spoken(2000); // the voice is busy until 2 s
        q.add(made(Kind::CarOut, "Dana is out", 0));
        q.add(made(Kind::Fuel, "Cleo, fuel low", 100));
        q.add(made(Kind::LapsToGo, "ten laps to go", 200));
        q.add(made(kind, text, 300));
        QVector<qint64> at;
        const QStringList said = sayAll(q, 2000, 2000, &at);
        QVERIFY2(said.contains(text) && said.contains("Dana is out") && said.contains("Cleo, fuel low"),
                 qPrintable(said.join(" / ")));
        QVERIFY(!said.contains("ten laps to go"));
        // One every few seconds: the gap before any that can wait.
        for (int i = 1; i < said.size(); ++i) {
            if (said.at(i) != text || !AnnouncementQueue::skipsTheGap(kind))
                QVERIFY(at.at(i) - at.at(i - 1) >= 2000 + AnnouncementQueue::quietGapMs);
        }
    }
};

QTEST_GUILESS_MAIN(TestAnnouncementQueue)
#include "test_announcementqueue.moc"
