// Requests per address as a bucket of tokens, on a stepped clock: a burst,
// then the rate; each address on its own; when to come back; addresses
// forgotten once full, so a flood from many addresses stays bounded.
#include "live/ratelimit.h"

#include <QtTest>

using namespace zvt;

class TestRateLimit : public QObject {
    Q_OBJECT
private slots:
    // Times in ms and what take() answers at each (all for one address).
    void take_burstThenRate_data()
    {
        QTest::addColumn<double>("perSecond");
        QTest::addColumn<int>("burst");
        QTest::addColumn<QList<qint64>>("at");
        QTest::addColumn<QList<bool>>("allowed");
        QTest::newRow("burst at once, then refused")
            << 2.0 << 3 << QList<qint64>{0, 0, 0, 0, 0} << QList<bool>{true, true, true, false, false};
        QTest::newRow("a token every 500 ms")
            << 2.0 << 1 << QList<qint64>{0, 100, 499, 500, 999, 1000} << QList<bool>{true, false, false, true, false, true};
        QTest::newRow("a long pause refills no more than the burst")
            << 2.0 << 2 << QList<qint64>{0, 0, 60000, 60000, 60000} << QList<bool>{true, true, true, true, false};
        QTest::newRow("refused asking does not cost")
            << 1.0 << 1 << QList<qint64>{0, 200, 400, 600, 800, 1000} << QList<bool>{true, false, false, false, false, true};
        QTest::newRow("the clock going back gives nothing")
            << 1.0 << 1 << QList<qint64>{5000, 1000, 5999, 6000} << QList<bool>{true, false, false, true};
    }
    void take_burstThenRate()
    {
        QFETCH(double, perSecond);
        QFETCH(int, burst);
        QFETCH(QList<qint64>, at);
        QFETCH(QList<bool>, allowed);
        RateLimit limit(perSecond, burst);
        QList<bool> got;
        for (qint64 t : at)
            got << limit.take(QStringLiteral("10.0.0.7"), t);
        QCOMPARE(got, allowed);
    }

    void addresses_eachHaveTheirOwn()
    {
        RateLimit limit(1, 2);
        QVERIFY(limit.take("a", 0));
        QVERIFY(limit.take("a", 0));
        QVERIFY(!limit.take("a", 0));
        QVERIFY(limit.take("b", 0));
        QVERIFY(limit.take("b", 0));
        QVERIFY(!limit.take("b", 0));
    }

    void retryAfter_wholeSecondsUntilATokenIsBack()
    {
        RateLimit slow(0.2, 1); // a token every 5 s
        QVERIFY(slow.take("a", 0));
        QCOMPARE(slow.retryAfterSeconds("a", 0), 5);
        QCOMPARE(slow.retryAfterSeconds("a", 3500), 2);
        QCOMPARE(slow.retryAfterSeconds("unknown", 0), 1);
    }

    // Past the bound, addresses whose bucket is full again are forgotten; a
    // newcomer waits only while every known one is still asking.
    void manyAddresses_bounded()
    {
        RateLimit limit(1, 1, 100);
        for (int i = 0; i < 100; ++i)
            QVERIFY(limit.take(QString::number(i), 0));
        QCOMPARE(limit.addresses(), 100);
        QVERIFY(!limit.take(QStringLiteral("newcomer"), 500)); // all 100 are empty still
        QVERIFY(limit.take(QStringLiteral("newcomer"), 1000)); // they are full again: forgotten
        QCOMPARE(limit.addresses(), 1);
    }
};

QTEST_GUILESS_MAIN(TestRateLimit)
#include "test_ratelimit.moc"
