// The framer alone: reads in, one message per cycle out.
#include "culink/cuframer.h"
#include "culink/cumessage.h"

#include <QtTest>

using namespace zvt;
using cu::encodeLap;

namespace {
QByteArray status(int light = 0)
{
    return cu::encodeStatus({15, 15, 15, 15, 15, 15, 0, 0}, light);
}

// Runs the reads one per cycle, then repeats the last read (as a CU repeats
// its status) until nothing waits; lists each lap taken as "car:timer".
QStringList lapsTaken(cu::Framer &framer, const QList<QByteArray> &reads, QStringList *messages = nullptr)
{
    QStringList laps;
    auto run = [&](const QByteArray &read) {
        const cu::Framer::Cycle c = framer.next(read);
        if (messages && !c.message.isEmpty())
            *messages << c.message;
        if (!c.lap)
            return;
        const auto lap = cu::decodeLap(c.message);
        laps << (lap ? QStringLiteral("%1:%2").arg(lap->car).arg(lap->timerMs) : QStringLiteral("bad"));
    };
    for (const QByteArray &read : reads)
        run(read);
    for (int i = 0; i < 5 || (framer.backlogSize() > 0 && i < 1000); ++i)
        run(reads.isEmpty() ? QByteArray() : reads.last());
    return laps;
}
}

class TestCuFramer : public QObject {
    Q_OBJECT
private slots:
    void laps_comeOutOncePerCrossingInOrder_data()
    {
        QTest::addColumn<QList<QByteArray>>("reads");
        QTest::addColumn<bool>("lapsOnly");
        QTest::addColumn<QStringList>("laps");
        const QByteArray a = encodeLap(1, 1000);
        const QByteArray b = encodeLap(2, 2000);
        const QByteArray c = encodeLap(1, 5000);
        QTest::newRow("one whole lap") << QList<QByteArray>{a} << false << QStringList{"1:1000"};
        QTest::newRow("the acknowledgement J") << QList<QByteArray>{a + "J"} << false << QStringList{"1:1000"};
        QTest::newRow("short form, J$") << QList<QByteArray>{a.left(12) + "J$"} << false << QStringList{"1:1000"};
        QTest::newRow("the same read twice is one answer") << QList<QByteArray>{a, a} << false << QStringList{"1:1000"};
        QTest::newRow("split over two reads") << QList<QByteArray>{a.left(5), a.mid(5)} << false
                                              << QStringList{"1:1000"};
        QTest::newRow("split over three reads") << QList<QByteArray>{a.left(3), a.mid(3, 4), a.mid(7)} << false
                                                << QStringList{"1:1000"};
        QTest::newRow("two laps glued") << QList<QByteArray>{a + b} << false << QStringList{"1:1000", "2:2000"};
        QTest::newRow("status, lap, status glued") << QList<QByteArray>{status() + a + status()} << false
                                                   << QStringList{"1:1000"};
        QTest::newRow("a whole lap queues behind waiting ones")
            << QList<QByteArray>{a + b, c} << false << QStringList{"1:1000", "2:2000", "1:5000"};
        QTest::newRow("glued across a split") << QList<QByteArray>{a + b.left(4), b.mid(4) + c} << false
                                              << QStringList{"1:1000", "2:2000", "1:5000"};
        QTest::newRow("noise costs no lap") << QList<QByteArray>{"xyz$" + a} << false << QStringList{"1:1000"};
        QTest::newRow("no answer between laps") << QList<QByteArray>{a, QByteArray(), c} << false
                                                << QStringList{"1:1000", "1:5000"};
        QTest::newRow("a NUL makes a read no answer") << QList<QByteArray>{QByteArray(a).replace(3, 1, "\0", 1)}
                                                      << false << QStringList{};
        QTest::newRow("lap counter: 12 characters") << QList<QByteArray>{a.left(12) + "JUNK"} << true
                                                    << QStringList{"1:1000"};
        // A lap counter sends no status; its first 12 characters would be
        // lap-shaped, and decoding (the poller's next step) refuses them.
        QTest::newRow("lap counter: a status is no lap") << QList<QByteArray>{status()} << true << QStringList{"bad"};
    }
    void laps_comeOutOncePerCrossingInOrder()
    {
        QFETCH(QList<QByteArray>, reads);
        QFETCH(bool, lapsOnly);
        QFETCH(QStringList, laps);
        cu::Framer framer(lapsOnly);
        QCOMPARE(lapsTaken(framer, reads), laps);
        QCOMPARE(framer.backlogSize(), 0);
    }

    void status_isTakenAsAMessageForItsFuel()
    {
        cu::Framer framer;
        QStringList messages;
        lapsTaken(framer, {status(0) + encodeLap(3, 700)}, &messages);
        QCOMPARE(messages.first(), QString::fromLatin1(status(0)));
        QVERIFY(cu::decodeStatus(messages.first())->fuel);
    }

    void freshness_followsTheReadAsItArrived()
    {
        cu::Framer framer;
        QVERIFY(framer.next(status()).fresh);
        QVERIFY(!framer.next(status()).fresh);
        QVERIFY(framer.next(QByteArray()).fresh); // silence after an answer is a change
        QVERIFY(!framer.next(QByteArray()).fresh);
        framer.discard(status(2));
        QVERIFY(!framer.next(status(2)).fresh); // a flushed answer read again is not new
    }

    void backlog_boundedWhenTheLineChatters()
    {
        cu::Framer framer;
        // Text that never ends a message, then messages faster than one a cycle.
        lapsTaken(framer, {QByteArray(3000, 'x')});
        QVERIFY(framer.backlogSize() <= cu::Framer::maxBacklog);
        QByteArray flood;
        for (int i = 0; i < 200; ++i)
            flood += encodeLap(1 + i % 8, 1000 * i);
        framer.next(flood);
        QVERIFY(framer.backlogSize() <= cu::Framer::maxBacklog);
        // The newest laps survive, from a message boundary on.
        cu::Framer fresh;
        const QStringList laps = lapsTaken(fresh, {flood});
        QVERIFY(!laps.isEmpty());
        QCOMPARE(laps.last(), QStringLiteral("8:199000"));
        QVERIFY(!laps.contains(QStringLiteral("bad")));
    }

    // A read taken while the race was held: its lap waits for the next
    // cycles; a status alone does not.
    void keep_lapWaitsStatusDoesNot_data()
    {
        QTest::addColumn<QByteArray>("kept");
        QTest::addColumn<QStringList>("laps");
        QTest::newRow("a lap") << encodeLap(2, 9000) << QStringList{"2:9000"};
        QTest::newRow("a lap in the short form") << encodeLap(2, 9000).left(12) << QStringList{"2:9000"};
        QTest::newRow("status and a lap") << status() + encodeLap(2, 9000) << QStringList{"2:9000"};
        QTest::newRow("the status alone") << status() << QStringList{};
        QTest::newRow("no answer") << QByteArray() << QStringList{};
    }
    void keep_lapWaitsStatusDoesNot()
    {
        QFETCH(QByteArray, kept);
        QFETCH(QStringList, laps);
        cu::Framer framer;
        framer.keep(kept);
        QCOMPARE(lapsTaken(framer, {status(), status()}), laps);
        // The kept read itself, read again next, is not a new answer: its
        // lap comes out once.
        cu::Framer again;
        again.keep(kept);
        const cu::Framer::Cycle c = again.next(kept);
        QVERIFY(!c.fresh);
        QCOMPARE(int(c.lap) + lapsTaken(again, {kept}).size(), laps.size());
    }
};

QTEST_APPLESS_MAIN(TestCuFramer)
#include "test_cuframer.moc"
