/*
 * Checks the CU trace text format and its replay. parseCuTrace turns a header line plus
 * tab-separated time, port, direction and escaped-bytes lines into events, or gives an error with
 * the faulty line's number. escapeTraceBytes and unescapeTraceBytes turn raw bytes into a field
 * and back. TraceReplayPort serves one port's reads from a shared TraceFeed according to the test
 * clock, so ScopedManualClock must exist before the ports read.
 */
#include "culink/replayport.h"
#include "culink/tracereader.h"
#include "testsupport.h"

#include <QtTest>

using namespace zvt;

class TestTraceReader : public QObject {
    Q_OBJECT
private slots:
    void parse_eventsWithEscapes()
    {
        // CRLF line ends and a blank line are accepted: the four lines after the header give three
        // events, and the first event's bytes carry no carriage return.
        const QByteArray text = "# zvt cu trace 1\r\n"
                                "0\t1\tW\t\"?\r\n"
                                "\r\n"
                                "50\t1\tR\t?1\\x5C\\x09\\x00\\xff$\n"
                                "60\t0\tR\t\n";
        const CuTrace t = parseCuTrace(text);
        QVERIFY2(t.ok(), qPrintable(t.error));
        QCOMPARE(t.events.size(), 3);
        QCOMPARE(t.events.at(0).isRead, false);
        QCOMPARE(t.events.at(0).bytes, QByteArray("\"?"));
        QCOMPARE(t.events.at(1).ms, qint64(50));
        // The explicit length 7 is needed because the \x00 escape puts a zero byte in the expected
        // bytes, where a plain literal would stop.
        QCOMPARE(t.events.at(1).bytes, QByteArray("?1\\\t\0\xff$", 7));
        QCOMPARE(t.events.at(2).port, 0);
        QVERIFY(t.events.at(2).bytes.isEmpty());
    }

    void escape_roundTripsEveryByte()
    {
        QByteArray all;
        for (int b = 0; b < 256; ++b)
            all.append(char(b));
        // The field must hold no tab or newline, since those separate fields and lines, yet every
        // one of the 256 values must decode back unchanged.
        const QByteArray field = escapeTraceBytes(all);
        QVERIFY(!field.contains('\t'));
        QVERIFY(!field.contains('\n'));
        QByteArray back;
        QVERIFY(unescapeTraceBytes(field, &back));
        QCOMPARE(back, all);
    }

    void parse_badLineNamed_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("line");
        QTest::newRow("no header") << QByteArray("0\t1\tR\t?\n") << 1;
        QTest::newRow("empty file") << QByteArray() << 1;
        QTest::newRow("three fields") << QByteArray("# zvt cu trace 1\n0\t1\tR\n") << 2;
        QTest::newRow("bad time") << QByteArray("# zvt cu trace 1\n0\t1\tR\tx\n-5\t1\tR\tx\n") << 3;
        QTest::newRow("port 9") << QByteArray("# zvt cu trace 1\n0\t9\tR\tx\n") << 2;
        QTest::newRow("direction") << QByteArray("# zvt cu trace 1\n0\t1\tX\tx\n") << 2;
        QTest::newRow("short escape") << QByteArray("# zvt cu trace 1\n0\t1\tR\tab\\x4\n") << 2;
        QTest::newRow("not hex") << QByteArray("# zvt cu trace 1\n0\t1\tR\t\\xZZ\n") << 2;
        QTest::newRow("lone backslash") << QByteArray("# zvt cu trace 1\n0\t1\tR\t\\\n") << 2;
        QTest::newRow("huge time") << QByteArray("# zvt cu trace 1\n99999999999999999999\t1\tR\t\n") << 2;
    }
    void parse_badLineNamed()
    {
        QFETCH(QByteArray, text);
        QFETCH(int, line);
        const CuTrace t = parseCuTrace(text);
        QVERIFY(!t.ok());
        QCOMPARE(t.errorLine, line);
    }

    // A port read returns what piled up since the previous read.
    void replayPort_returnsReadsUpToNow()
    {
        zvttest::ScopedManualClock clock; // starts at 1000
        const CuTrace t = parseCuTrace("# zvt cu trace 1\n"
                                       "900\t1\tR\tA\n"
                                       "1000\t2\tR\tX\n"
                                       "1000\t1\tR\tB\n"
                                       "1040\t1\tR\t\n"
                                       "1050\t1\tR\tC\n");
        TraceFeed feed(TraceFeed::fromEvents(t.events));
        TraceReplayPort port(feed, 1);
        TraceReplayPort other(feed, 2);
        QVERIFY(port.open());
        QVERIFY(port.write("\"?"));
        // At 1000, port 1 gets A (900) and B (1000) together, while X at 1000 belongs to port 2
        // and stays queued.
        QCOMPARE(port.readAll(), QByteArray("AB"));
        QCOMPARE(port.readAll(), QByteArray());
        clock.advance(49);
        // At 1049 only the empty read at 1040 is due; C comes at 1050.
        QCOMPARE(port.readAll(), QByteArray());
        clock.advance(1);
        QVERIFY(feed.readsLeft()); // port 2's read waits
        QCOMPARE(port.readAll(), QByteArray("C"));
        QCOMPARE(other.readAll(), QByteArray("X"));
        QVERIFY(!feed.readsLeft());
    }
};

QTEST_GUILESS_MAIN(TestTraceReader)
#include "test_tracereader.moc"
