#include "culink/cupoll.h"
#include "culink/fakecuport.h"
#include "culink/startlight.h"
#include "shell/holders.h"
#include "testsupport.h"

#include <QtTest>

using namespace zvt;
using zvttest::statusMessage;

// The start light after the poller handed it a race: port 1 answers with
// start light states; the sounds are recorded by file and channel.
class LightFixture {
public:
    LightFixture()
    {
        resetCuPoller();
        ConfigForm &cf = configform();
        cf.cuports = QStringLiteral("1");
        cf.portlist = QStringList{QString(), QStringLiteral("1")};
        cf.MSComm[1] = &port;
        cupoller().hooks().setRaceActivities = [this](bool on) { resumed = on; };
    }
    ~LightFixture() { configform().MSComm[1] = nullptr; }
    // The CU stops the race (start light state 1): the poller holds it and
    // hands it to the light, as in a race.
    void cuStopsTheRace()
    {
        port.reads.append(statusMessage({15, 15, 15, 15, 15, 15}, 1));
        cupoll();
        QCOMPARE(cupoller().hold(), CuPoller::Hold::Chaos);
        light.open();
    }
    // The CU falls silent (or its port fails, with failOpen set): the poll
    // cycles run until the poller holds the race, then the light opens.
    void cuAway(CuPoller::Hold expected)
    {
        for (int i = 0; i < 12 && !cupoller().holding(); ++i)
            cupoll();
        QCOMPARE(cupoller().hold(), expected);
        light.open();
    }
    void stepWith(int state)
    {
        port.reads.append(statusMessage({15, 15, 15, 15, 15, 15}, state));
        light.step();
    }
    QStringList soundsSince(int from) const
    {
        QStringList out;
        for (int i = from; i < sound.calls.size(); ++i)
            out << QFileInfo(sound.calls.at(i).first).fileName() + "@" + sound.calls.at(i).second.mid(7);
        return out;
    }

    zvttest::TempAppData appdata;
    zvttest::ScopedManualClock clock;
    zvttest::RecordingSound sound;
    zvttest::FakeCuPort port;
    StartLightSequence light{cupoller()};
    bool resumed = false;
};

class TestStartLight : public QObject {
    Q_OBJECT
private slots:
    void chaos_countdownThenRelease()
    {
        LightFixture f;
        f.cuStopsTheRace();
        QCOMPARE(f.soundsSince(0), QStringList{"bremse.wav@104"});
        f.light.step(); // first step: the countdown starts again, once
        QCOMPARE(f.light.label(), QStringLiteral("36"));
        QCOMPARE(configform().temp3.tag, QStringLiteral("9"));

        f.stepWith(1);
        QCOMPARE(f.light.label(), QStringLiteral("50"));
        QVERIFY(f.light.yellowShown());
        int mark = f.sound.calls.size();
        f.stepWith(1); // the same state again changes nothing
        QCOMPARE(f.sound.calls.size(), mark);

        const char *voices[] = {"five", "four", "three", "two", "one"};
        for (int s = 2; s <= 6; ++s) {
            mark = f.sound.calls.size();
            f.stepWith(s);
            QCOMPARE(f.light.label(), QString::number(7 - s));
            QCOMPARE(f.light.redPairsShown(), s - 1);
            QVERIFY(!f.light.yellowShown());
            QCOMPARE(f.soundsSince(mark),
                     (QStringList{QStringLiteral("rot.wav@%1").arg(39 + s), QStringLiteral("%1.wav@40").arg(voices[s - 2])}));
        }
        QVERIFY(cupoller().holding());
        f.clock.advance(2000);
        mark = f.sound.calls.size();
        f.stepWith(0);
        QCOMPARE(f.light.label(), QStringLiteral("0"));
        QCOMPARE(f.soundsSince(mark), QStringList{"start.wav@104"});
        QVERIFY(f.light.finished());
        QCOMPARE(configform().temp4.tag, QString());
        QVERIFY(!cupoller().holding());
        QVERIFY(f.resumed);
        QVERIFY(cupoller().pausesum(1, 1) >= 2000);
    }

    void cuOut_answerAgainStartsAtOnce()
    {
        LightFixture f;
        f.cuAway(CuPoller::Hold::CuOut);
        f.light.step(); // still silent: stored 0, read 0
        QVERIFY(!f.light.finished());
        QVERIFY(cupoller().holding());
        f.stepWith(3);  // any answer: the start
        QVERIFY(f.light.finished());
        QCOMPARE(configform().temp3.tag, QStringLiteral("7"));
        QVERIFY(!cupoller().holding());
        QVERIFY(f.resumed);
    }

    void closedPort_isOpenedAgainAtEveryStep()
    {
        LightFixture f;
        f.port.failOpen = true; // the cable is out
        f.cuAway(CuPoller::Hold::LinkLost);
        // The device comes back under another COM number.
        configform().portlist = QStringList{QString(), QStringLiteral("3")};
        const int opens = f.port.opens;
        f.light.step();
        f.light.step();
        QCOMPARE(f.port.opens, opens + 2);
        QVERIFY(!f.light.finished());
        QCOMPARE(cupoller().hold(), CuPoller::Hold::LinkLost);

        f.port.failOpen = false; // plugged back in: opened, polled, answered
        f.light.step();
        QCOMPARE(f.port.opens, opens + 3);
        QCOMPARE(f.port.comNumber(), 3);
        QCOMPARE(f.port.writes.size(), 1);
        f.port.reads.append(statusMessage());
        f.light.step();
        QVERIFY(f.light.finished());
        QVERIFY(!cupoller().holding());
    }

    void jumpFromOneToZero_startsWithoutCountdown()
    {
        LightFixture f;
        f.cuStopsTheRace();
        f.light.step();
        f.stepWith(1);
        f.stepWith(0);
        QVERIFY(f.light.finished());
        QCOMPARE(f.light.redPairsShown(), 0);
    }

    // A car crossing the line while the lights count down: noted as a jump
    // start for the race once a status after it still shows the lights on;
    // its message is no light state (read as one, some timer values ended
    // the countdown at once or jumped it).
    void crossingDuringTheCountdown_notedAndTheCountdownGoesOn_data()
    {
        QTest::addColumn<qint32>("timerMs");
        for (qint32 t : {0, 1000, 123456, 4567890, 0x7FFFFFFF})
            QTest::newRow(qPrintable(QString::number(t))) << t;
    }
    void crossingDuringTheCountdown_notedAndTheCountdownGoesOn()
    {
        QFETCH(qint32, timerMs);
        LightFixture f;
        f.cuStopsTheRace();
        f.light.step();
        f.stepWith(1);
        f.stepWith(2);
        f.stepWith(3);
        const QString label = f.light.label();
        f.port.reads.append(zvttest::lapMessage(4, timerMs));
        f.light.step();
        QCOMPARE(f.light.label(), label);
        QCOMPARE(f.light.redPairsShown(), 2);
        QVERIFY(!f.light.finished());
        QVERIFY(cupoller().holding());
        for (int s = 4; s <= 6; ++s)
            f.stepWith(s);
        // Another car crossing just as the lights go out: the status after it
        // shows them out, so it may have crossed after: not a jump.
        f.port.reads.append(zvttest::lapMessage(5, timerMs));
        f.light.step();
        f.stepWith(0);
        QVERIFY(f.light.finished());
        QCOMPARE(cupoller().takeEarlyCrossings(), QVector<int>{4});
        QVERIFY(cupoller().takeEarlyCrossings().isEmpty()); // taken once
    }

    void fadeIn_dependsOnTransparencySetting()
    {
        LightFixture f;
        configform().setupdata[13] = QStringLiteral("0");
        QCOMPARE(StartLightSequence::fadeInMs(), 140); // 0..195
        configform().setupdata[13] = QStringLiteral("1");
        QCOMPARE(StartLightSequence::fadeInMs(), 180); // 0..255
    }
};

QTEST_GUILESS_MAIN(TestStartLight)
#include "test_startlight.moc"
