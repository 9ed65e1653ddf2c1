// The announcer's queue rules: priority, then age; stale ones dropped but
// never the finish or the podium; a newer leader or fastest lap replaces a
// waiting one.
#include "speech/announcementqueue.h"

#include <QtTest>

using namespace zvt;
using Kind = Announcement::Kind;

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
}

class TestAnnouncementQueue : public QObject {
    Q_OBJECT
private slots:
    void order_priorityThenAge()
    {
        AnnouncementQueue q;
        q.add(make(Kind::Fuel, "fuel", 100, 1));
        q.add(make(Kind::CarOut, "out", 200, 3));
        q.add(make(Kind::LapsToGo, "ten to go", 50, 1));
        QCOMPARE(q.next(300)->text, QStringLiteral("out"));
        QCOMPARE(q.next(300)->text, QStringLiteral("ten to go"));
        QCOMPARE(q.next(300)->text, QStringLiteral("fuel"));
        QVERIFY(!q.next(300));
    }

    void stale_droppedButNeverTheFinishOrPodium()
    {
        AnnouncementQueue q;
        q.add(make(Kind::Finish, "winner", 0, 5));
        q.add(make(Kind::Podium, "podium", 0, 4));
        q.add(make(Kind::LeaderLap, "old lap", 0, 2));
        q.add(make(Kind::Fuel, "fresh fuel", 9000, 1));
        QCOMPARE(q.next(10000)->text, QStringLiteral("winner"));
        QCOMPARE(q.next(10000)->text, QStringLiteral("podium"));
        QCOMPARE(q.next(10000)->text, QStringLiteral("fresh fuel")); // "old lap" was 10 s old
        QCOMPARE(q.dropped(), 1);
        QVERIFY(!q.next(10000));
        // Exactly at the limit it is still said.
        q.add(make(Kind::Fuel, "edge", 1000, 1));
        QCOMPARE(q.next(1000 + AnnouncementQueue::staleAfterMs)->text, QStringLiteral("edge"));
    }

    void newerLeaderOrFastestLap_replacesTheWaitingOne()
    {
        AnnouncementQueue q;
        q.add(make(Kind::Leader, "Anna leads", 100));
        q.add(make(Kind::FastestLap, "Ben 3.5", 110));
        q.add(make(Kind::Leader, "Ben leads", 150));
        q.add(make(Kind::FastestLap, "Anna 3.4", 160));
        q.add(make(Kind::Fuel, "fuel", 170));
        q.add(make(Kind::Fuel, "fuel again", 180)); // other kinds queue up
        QCOMPARE(q.waiting(), 4);
        QStringList said;
        while (auto a = q.next(200))
            said << a->text;
        QCOMPARE(said, (QStringList{"Ben leads", "Anna 3.4", "fuel", "fuel again"}));
    }
};

QTEST_GUILESS_MAIN(TestAnnouncementQueue)
#include "test_announcementqueue.moc"
