#include "culink/cupoll.h"
#include "culink/fakecuport.h"
#include "culink/laptime.h"
#include "shell/holders.h"
#include "testsupport.h"

#include <QtTest>
#include <memory>

using namespace zvt;
using zvttest::lapMessage;
using zvttest::statusMessage;

// One CU on port index 1 (and optionally more), a fresh poller, a manual
// clock and hooks that record what the poller asks of the race.
class PollerFixture {
public:
    explicit PollerFixture(int ports = 1, const QString &type = QStringLiteral("CU"))
    {
        resetCuPoller();
        ConfigForm &cf = configform();
        cf.cuports = QString::number(ports);
        cf.portlist = QStringList{QString()};
        for (int r = 1; r <= ports; ++r) {
            cf.portlist << QString::number(r + 2);
            cf.MSComm[size_t(r)] = &port[size_t(r)];
            cf.cuslots[size_t(r)].cust.caption = QStringLiteral("PORT %1  %2").arg(r + 2, 2, 10, QLatin1Char('0')).arg(type);
        }
        auto &h = cupoller().hooks();
        h.showmenuitems = [this](const QString &c) { log << c; };
        h.setRaceActivities = [this](bool on) { log << (on ? "ON" : "OFF"); };
        h.openStartLight = [this] { log << "STARTLIGHT"; };
    }
    ~PollerFixture()
    {
        for (auto *&p : configform().MSComm)
            p = nullptr;
    }
    void cycle(const QByteArray &read, int r = 1)
    {
        port[size_t(r)].reads.append(read);
        cupoll();
    }
    // The lap waiting in the feed for a car, as the board shows it, taken as
    // the engine takes it; empty when none waits.
    QString takeLap(int car, int r = 1)
    {
        const auto lap = cupoller().feed().takeLap(r, car);
        return lap ? lapTimeText(lap->lapMs) : QString();
    }

    zvttest::TempAppData appdata;
    zvttest::ScopedManualClock clock;
    std::array<zvttest::FakeCuPort, 9> port;
    QStringList log;
};

class TestCuPoll : public QObject {
    Q_OBJECT
private slots:
    void lapTimeText_format_data()
    {
        QTest::addColumn<qint64>("ms");
        QTest::addColumn<QString>("text");
        QTest::newRow("12345") << qint64(12345) << "12,345";
        QTest::newRow("cap") << qint64(9999999) << "9999,999";
        QTest::newRow("under a second") << qint64(345) << ",345";
        QTest::newRow("two digits") << qint64(45) << ",045";
        QTest::newRow("zero") << qint64(0) << ",000";
        QTest::newRow("negative") << qint64(-1234) << "-1,234";
        QTest::newRow("negative small") << qint64(-5) << "-,005";
    }
    void lapTimeText_format()
    {
        QFETCH(qint64, ms);
        QFETCH(QString, text);
        QCOMPARE(lapTimeText(ms), text);
        QCOMPARE(secondsTextToMs(text), std::optional<qint64>(ms));
    }

    void secondsTextToMs_readsCommaPointAndRejectsGarbage_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("ms"); // -999999: not a number
        QTest::newRow("comma") << "3,20" << qint64(3200);
        QTest::newRow("point") << "4.8" << qint64(4800);
        QTest::newRow("whole") << "7" << qint64(7000);
        QTest::newRow("sentinel") << "99999,999" << qint64(99999999);
        QTest::newRow("four decimals round") << "0,0005" << qint64(1);
        QTest::newRow("blanks") << " 1,5 " << qint64(1500);
        QTest::newRow("empty") << "" << qint64(-999999);
        QTest::newRow("letters") << "abc" << qint64(-999999);
        QTest::newRow("trailing junk") << "3,2x" << qint64(-999999);
        QTest::newRow("lone comma") << "," << qint64(-999999);
        QTest::newRow("huge") << "99999999999999999999" << qint64(-999999);
    }
    void secondsTextToMs_readsCommaPointAndRejectsGarbage()
    {
        QFETCH(QString, text);
        QFETCH(qint64, ms);
        const auto v = secondsTextToMs(text);
        if (ms == -999999)
            QVERIFY(!v.has_value());
        else
            QCOMPARE(v, std::optional<qint64>(ms));
    }

    // Laps from successive timer values of one car, each taken by the engine
    // before the next arrives.
    void lap_differenceOfTimerValues_data()
    {
        QTest::addColumn<qint32>("first");
        QTest::addColumn<qint32>("second");
        QTest::addColumn<QString>("firstLap");
        QTest::addColumn<QString>("secondLap");
        QTest::newRow("12,345 at the second crossing") << qint32(1000) << qint32(13345) << "1,000" << "12,345";
        QTest::newRow("first lap capped") << qint32(20000000) << qint32(20004000) << "9999,999" << "4,000";
        QTest::newRow("clock restart") << qint32(50000) << qint32(3000) << "50,000" << "3,000";
        // After a restart the lap is the new reading, never more than the table shows.
        QTest::newRow("clock restart, long reading capped") << qint32(218086304) << qint32(11579400) << "9999,999"
                                                            << "9999,999";
        QTest::newRow("beyond float precision") << qint32(16777217) << qint32(16777217 + 4321) << "9999,999" << "4,321";
        QTest::newRow("near the top of the clock") << qint32(2147480000) << qint32(2147483647) << "9999,999" << "3,647";
    }
    void lap_differenceOfTimerValues()
    {
        QFETCH(qint32, first);
        QFETCH(qint32, second);
        QFETCH(QString, firstLap);
        QFETCH(QString, secondLap);
        PollerFixture f;
        f.cycle(lapMessage(3, first));
        QCOMPARE(f.takeLap(3), firstLap);
        f.cycle(lapMessage(3, second));
        // The CU timer it was measured to, and whether it spans a restart of
        // the CU's clock.
        const auto lap = cupoller().feed().takeLap(1, 3);
        QVERIFY(lap);
        QCOMPARE(lap->port, 1);
        QCOMPARE(lap->car, 3);
        QCOMPARE(lapTimeText(lap->lapMs), secondLap);
        QCOMPARE(lap->cuTimerMs, qint64(second));
        QCOMPARE(lap->afterClockRestart, second < first);
        QVERIFY(!lap->afterPause);
    }

    // A resumed race: the next lap is measured from the stored crossing; over
    // a gap (the program was away) that one lap is marked, the next is not.
    void resumedCar_nextLapFromTheStoredCrossing_data()
    {
        QTest::addColumn<bool>("overAGap");
        QTest::newRow("after the program was away") << true;
        QTest::newRow("a replay read again from the cut") << false;
    }
    void resumedCar_nextLapFromTheStoredCrossing()
    {
        QFETCH(bool, overAGap);
        PollerFixture f;
        cupoller().resumeCar(1, 4, 100000, overAGap);
        f.cycle(lapMessage(4, 131500));
        auto lap = cupoller().feed().takeLap(1, 4);
        QVERIFY(lap);
        QCOMPARE(lap->lapMs, qint64(31500));
        QCOMPARE(lap->afterResume, overAGap);
        f.cycle(lapMessage(4, 135600));
        lap = cupoller().feed().takeLap(1, 4);
        QVERIFY(lap);
        QCOMPARE(lap->lapMs, qint64(4100));
        QVERIFY(!lap->afterResume);
    }

    void lap_unconsumedValueIsOverwritten()
    {
        PollerFixture f;
        f.cycle(lapMessage(2, 1000));
        f.cycle(lapMessage(2, 5000));
        QCOMPARE(f.takeLap(2), QStringLiteral("4,000"));
    }

    // The same read twice in a row is one answer read twice: processed once,
    // also when it needed trimming or comes from an "RZ" device.
    void duplicateRead_processedOnce_data()
    {
        QTest::addColumn<QByteArray>("read");
        QTest::addColumn<QString>("type");
        QTest::newRow("plain") << lapMessage(1, 8000) << "CU";
        QTest::newRow("trailing J$") << lapMessage(1, 8000).left(12) + "J$" << "CU";
        QTest::newRow("trailing J") << lapMessage(1, 8000) + "J" << "CU";
        QTest::newRow("RZ device") << lapMessage(1, 8000) << "RZ";
    }
    void duplicateRead_processedOnce()
    {
        QFETCH(QByteArray, read);
        QFETCH(QString, type);
        PollerFixture f(1, type);
        f.cycle(lapMessage(1, 5000));
        f.takeLap(1);
        f.cycle(read);
        QCOMPARE(f.takeLap(1), QStringLiteral("3,000"));
        f.cycle(read);
        QVERIFY(!cupoller().feed().hasLap(1, 1));
        // A new crossing after the repeat counts from the one before.
        f.cycle(lapMessage(1, 12000));
        QCOMPARE(f.takeLap(1), QStringLiteral("4,000"));
    }

    void statusThenLap_statusNowLapNextCycle()
    {
        PollerFixture f;
        f.cycle(statusMessage({9, 8, 7, 6, 5, 4}) + lapMessage(4, 2500));
        QCOMPARE(cupoller().feed().fuel(1, 1), 9);
        QCOMPARE(cupoller().feed().fuel(1, 6), 4);
        QVERIFY(!cupoller().feed().hasLap(1, 4));
        f.cycle(statusMessage({9, 8, 7, 6, 5, 4}));
        QCOMPARE(f.takeLap(4), QStringLiteral("2,500"));
        QVERIFY(f.log.isEmpty());
    }

    // Messages held back from a long read (a flush burst) come first, in
    // order, even when a newer lap arrives whole or the CU repeats its status.
    void heldBackMessages_keepTheirOrder()
    {
        PollerFixture f;
        f.cycle(statusMessage() + lapMessage(1, 1000) + statusMessage());
        QVERIFY(!cupoller().feed().hasLap(1, 1));
        f.cycle(lapMessage(1, 4000));
        QCOMPARE(f.takeLap(1), QStringLiteral("1,000"));
        QStringList later;
        for (int i = 0; i < 4; ++i) {
            f.cycle(statusMessage());
            const QString lap = f.takeLap(1);
            if (!lap.isEmpty())
                later << lap;
        }
        QCOMPARE(later, QStringList{QStringLiteral("3,000")});
        QCOMPARE(cupoller().backlogSize(1), 0);
    }

    // A line that never sends "$" or sends messages faster than they are
    // taken keeps a bounded backlog.
    void backlog_staysBounded_data()
    {
        QTest::addColumn<QByteArray>("read");
        QTest::newRow("no $ at all") << QByteArray(96, 'x');
        QTest::newRow("a message every 2 bytes") << QByteArray("J$").repeated(48);
    }
    void backlog_staysBounded()
    {
        QFETCH(QByteArray, read);
        PollerFixture f;
        for (int i = 0; i < 200; ++i)
            f.cycle(read + QByteArray::number(i));
        QVERIFY(cupoller().backlogSize(1) <= CuPoller::maxBacklog);
        // A lap after the noise still comes through.
        for (int i = 0; i < 5; ++i)
            f.cycle(lapMessage(2, 9000 + i));
        QVERIFY(cupoller().feed().hasLap(1, 2));
    }

    void splitMessage_reassembledAcrossReads()
    {
        PollerFixture f;
        const QByteArray lap = lapMessage(5, 7777);
        f.cycle(lap.left(6));
        QVERIFY(!cupoller().feed().hasLap(1, 5));
        f.cycle(lap.mid(6));
        QCOMPARE(f.takeLap(5), QStringLiteral("7,777"));
    }

    // Each car's newest fuel level; only a changed level is news for the
    // engine (the feed's revision), so an unchanged gauge is not redrawn.
    void fuel_newestLevelIsNewsOnlyWhenChanged()
    {
        PollerFixture f;
        const CuFeed &feed = cupoller().feed();
        QCOMPARE(feed.fuel(1, 2), -1); // no status yet
        quint64 seen = feed.revision();
        f.cycle(statusMessage({15, 15, 15, 15, 15, 15}));
        QCOMPARE(feed.fuel(1, 2), 15);
        QVERIFY(feed.revision() != seen); // the first level must be drawn
        seen = feed.revision();
        f.cycle(statusMessage({15, 14, 15, 15, 15, 15}));
        QCOMPARE(feed.fuel(1, 2), 14);
        QCOMPARE(feed.fuel(1, 1), 15);
        QCOMPARE(feed.fuel(1, 7), -1); // the status carries cars 1..6 only
        QVERIFY(feed.revision() != seen);
        seen = feed.revision();
        f.cycle(statusMessage({15, 14, 15, 15, 15, 15}) + "x"); // differs, same fuel
        QCOMPARE(feed.fuel(1, 2), 14);
        QCOMPARE(feed.revision(), seen);
    }

    // Only a full 17-character answer with "1" at position 11 stops the race.
    void chaos_needsExactly17Characters_data()
    {
        QTest::addColumn<QByteArray>("read");
        QTest::addColumn<bool>("chaos");
        QTest::addColumn<int>("fuel1"); // -1: none read
        const QByteArray full = statusMessage({3, 15, 15, 15, 15, 15}, 1);
        QTest::newRow("17, light 1") << full << true << 3;
        QTest::newRow("16 chars") << full.left(15) + "$" << false << 3;
        QTest::newRow("17 without ?:") << QByteArray("xx3???????1000000") << true << -1;
        QTest::newRow("17, light 0") << statusMessage({3, 15, 15, 15, 15, 15}, 0) << false << 3;
        QTest::newRow("18 chars") << full + "$" << false << 3;
    }
    void chaos_needsExactly17Characters()
    {
        QFETCH(QByteArray, read);
        QFETCH(bool, chaos);
        QFETCH(int, fuel1);
        PollerFixture f;
        f.cycle(read);
        QCOMPARE(cupoller().hold(), chaos ? CuPoller::Hold::Chaos : CuPoller::Hold::None);
        QVERIFY(!cupoller().cuAway()); // the CU is there: the countdown ends this hold
        QCOMPARE(cupoller().feed().fuel(1, 1), fuel1);
        if (chaos)
            QCOMPARE(f.log, (QStringList{"!01!03!05,AUS", "!10,AN", "OFF", "STARTLIGHT"}));
    }

    void chaosPause_takenOffNextLapOnPorts1to4()
    {
        PollerFixture f(5);
        for (int r = 1; r <= 5; ++r)
            f.port[size_t(r)].reads.append(lapMessage(1, 1000));
        cupoll();
        for (int r = 1; r <= 5; ++r)
            f.takeLap(1, r);
        f.cycle(statusMessage({15, 15, 15, 15, 15, 15}, 1));
        QVERIFY(cupoller().holding());
        f.log.clear();
        // Held: no port is polled.
        const int writes = f.port[1].writes.size();
        cupoll();
        QCOMPARE(f.port[1].writes.size(), writes);

        f.clock.advance(12500);
        QVERIFY(cupoller().releaseHold());
        QCOMPARE(f.log, (QStringList{"!05,AN", "!10,AUS", "ON"}));
        QCOMPARE(cupoller().pausesum(4, 8), qint64(12500));

        for (int r = 1; r <= 5; ++r)
            f.port[size_t(r)].reads.append(lapMessage(1, 21000));
        cupoll();
        QCOMPARE(f.takeLap(1, 1), QStringLiteral("7,500"));
        QCOMPARE(cupoller().pausesum(1, 1), qint64(0));
        QCOMPARE(cupoller().pausesum(1, 2), qint64(12500)); // other cars keep theirs
        QCOMPARE(cupoller().lasttimer(5, 1), qint64(21000)); // port 5 has no pause, no row
    }

    void cuOut_atTwelfthEmptyRead()
    {
        PollerFixture f;
        f.cycle(lapMessage(1, 1000));
        for (int i = 1; i <= 11; ++i) {
            f.cycle(QByteArray());
            QVERIFY2(!cupoller().holding(), qPrintable(QString::number(i)));
        }
        f.cycle(QByteArray("\0\0", 2)); // a NUL counts as no answer too
        QCOMPARE(cupoller().hold(), CuPoller::Hold::CuOut);
        QVERIFY(cupoller().cuAway());
        QCOMPARE(f.log, (QStringList{"!01!03!05,AUS", "!10,AN", "OFF", "STARTLIGHT"}));

        // Released by the start light: race on again, nothing taken off; the
        // next lap is the time driven meanwhile and is marked as spanning
        // the hold, the one after it is not.
        f.log.clear();
        QVERIFY(cupoller().releaseHold());
        QCOMPARE(f.log, (QStringList{"!05,AN", "!10,AUS", "ON"}));
        QCOMPARE(cupoller().pausesum(1, 1), qint64(0));
        f.takeLap(1);
        f.cycle(lapMessage(1, 30000));
        auto lap = cupoller().feed().takeLap(1, 1);
        QVERIFY(lap);
        QCOMPARE(lap->lapMs, qint64(29000));
        QVERIFY(lap->acrossHold);
        QVERIFY(!lap->afterPause);
        f.cycle(lapMessage(1, 34000));
        lap = cupoller().feed().takeLap(1, 1);
        QVERIFY(lap);
        QVERIFY(!lap->acrossHold);
    }

    void abandonedHold_endsWithoutResuming()
    {
        PollerFixture f;
        f.cycle(statusMessage({15, 15, 15, 15, 15, 15}, 1));
        QVERIFY(cupoller().holding());
        f.log.clear();
        cupoller().abandonHold();
        QVERIFY(!cupoller().holding());
        QVERIFY(!cupoller().releaseHold()); // a start light closing late resumes nothing
        QVERIFY(f.log.isEmpty());
        QCOMPARE(cupoller().pausesum(1, 1), qint64(0));
    }

    void portFailure_holdsTheRaceOncePerOutageWithoutWaiting_data()
    {
        QTest::addColumn<bool>("failOpen");
        QTest::newRow("cannot open (cable out)") << true;
        QTest::newRow("cannot write") << false;
    }
    void portFailure_holdsTheRaceOncePerOutageWithoutWaiting()
    {
        QFETCH(bool, failOpen);
        PollerFixture f;
        f.cycle(statusMessage());
        f.log.clear();
        (failOpen ? f.port[1].failOpen : f.port[1].failWrite) = true;
        f.port[1].close();
        cupoll();
        // Held at once, as for a silent CU: activities off, the light screen
        // has the CU; nothing waits for a person.
        QCOMPARE(cupoller().hold(), CuPoller::Hold::LinkLost);
        QVERIFY(cupoller().cuAway());
        QCOMPARE(f.log, (QStringList{"!01!03!05,AUS", "!10,AN", "OFF", "STARTLIGHT"}));
        for (int i = 0; i < 5; ++i)
            cupoll(); // held: no cycle runs
        QCOMPARE(f.log.count("STARTLIGHT"), 1);

        // The light screen reached the CU again and released the race.
        (failOpen ? f.port[1].failOpen : f.port[1].failWrite) = false;
        QVERIFY(cupoller().releaseHold());
        cupoll();
        QVERIFY(!cupoller().holding());
        QCOMPARE(f.port[1].comNumber(), 3); // reopened on the COM number found for it
        // The next outage is a new one.
        f.port[1].failWrite = true;
        cupoll();
        QCOMPARE(cupoller().hold(), CuPoller::Hold::LinkLost);
        QCOMPARE(f.log.count("STARTLIGHT"), 2);
    }

    void portStillAway_afterTheHold_otherPortsGoOn()
    {
        PollerFixture f(2);
        f.port[1].failOpen = true;
        f.port[1].close();
        cupoll();
        QCOMPARE(cupoller().hold(), CuPoller::Hold::LinkLost);
        // The hold ended (the light got an answer); port 1 is still away:
        // the same outage holds nothing again, and port 2 goes on counting.
        QVERIFY(cupoller().releaseHold());
        f.log.clear();
        f.port[2].reads.append(lapMessage(3, 1000));
        cupoll();
        f.port[2].reads.append(lapMessage(3, 5000));
        cupoll();
        QVERIFY(!cupoller().holding());
        QVERIFY(!f.log.contains("STARTLIGHT"));
        QCOMPARE(f.takeLap(3, 2), QString("4,000"));
    }

    void keptRead_isTakenByTheNextCycle_data()
    {
        QTest::addColumn<QByteArray>("kept");
        QTest::addColumn<QByteArray>("next");
        QTest::newRow("a lap, then the same lap read again") << lapMessage(2, 9000) << lapMessage(2, 9000);
        QTest::newRow("a lap, then the status") << lapMessage(2, 9000) << statusMessage();
        QTest::newRow("the status kept, then a lap: not held back") << statusMessage() << lapMessage(2, 9000);
        QTest::newRow("a lap split over the kept read and the next")
            << lapMessage(2, 9000).left(4) << lapMessage(2, 9000).mid(4);
    }
    void keptRead_isTakenByTheNextCycle()
    {
        QFETCH(QByteArray, kept);
        QFETCH(QByteArray, next);
        PollerFixture f;
        f.cycle(lapMessage(2, 5000));
        f.takeLap(2);
        cupoller().keepRead(1, kept);
        f.cycle(next);
        QCOMPARE(f.takeLap(2), QString("4,000"));
        f.cycle(statusMessage());
        f.cycle(statusMessage());
        QVERIFY(!cupoller().feed().hasLap(1, 2)); // taken once
    }

    // The flush drains the laps the CU kept: it polls until two answers in
    // a row bring none, and none of what it read reaches the race.
    void flush_drainsKeptLapsUntilTwoAnswersWithoutOne()
    {
        PollerFixture f;
        f.port[1].reads = {lapMessage(1, 10), statusMessage(), lapMessage(2, 20) + lapMessage(3, 30), statusMessage(),
                           QByteArray(), lapMessage(4, 40)};
        flushcu();
        QCOMPARE(f.port[1].writes.size(), 5);
        QCOMPARE(f.port[1].reads, QList<QByteArray>{lapMessage(4, 40)}); // a crossing after the start
        f.port[1].reads.clear();
        for (int i = 0; i < 3; ++i)
            f.cycle(statusMessage());
        for (int car = 1; car <= 3; ++car)
            QVERIFY(!cupoller().feed().hasLap(1, car));
        QVERIFY(f.port[1].isOpen());
        // A port that never settles does not hang the start.
        PollerFixture g;
        for (int i = 0; i < 1000; ++i)
            g.port[1].reads.append(lapMessage(1, 100 * i));
        flushcu();
        QVERIFY(g.port[1].writes.size() < 100);
    }
};

QTEST_GUILESS_MAIN(TestCuPoll)
#include "test_cupoll.moc"
