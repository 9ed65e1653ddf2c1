/*
 * Tests CuModel, the simulated CU, and the CuScenario parser. Each test builds a model from a JSON
 * scenario or from CuScenario::tryIt, sends polls with receive at a given time, and collects what
 * has arrived with takeOutput. Answers are decoded with the same cu decoders the program uses, so
 * the model's encoding is checked against them. Time is passed in as milliseconds, so no clock
 * runs, and each model's timeline depends only on its scenario and the times given. The last tests
 * check that the parser rejects bad scenarios with readable errors and sorts events by time.
 */
#include "culink/cumessage.h"
#include "culink/cumodel.h"
#include "culink/cuscenario.h"

#include <QtTest>

using namespace zvt;

namespace {
// The poll command, two bytes.
const QByteArray kPoll("\x22\x3F");

// A scenario that fails to parse aborts the whole run with the parser's message, so a test never
// runs on a scenario it did not mean to use.
CuScenario scenario(const QByteArray &json)
{
    QString error;
    const auto s = CuScenario::fromJson(json, &error);
    if (!s)
        qFatal("bad test scenario: %s", qPrintable(error));
    return *s;
}

// Polls at a time and returns what has arrived by then (answers come at once
// unless the scenario delays them).
QByteArray pollAt(CuModel &m, qint64 ms)
{
    // takeOutput is called at the same time as the poll, so any delayed answer is not yet
    // included.
    m.receive(kPoll, ms);
    return m.takeOutput(ms);
}

// Returns -1 when the answer is not a status or has no start light.
int lightOf(const QByteArray &answer)
{
    const auto s = cu::decodeStatus(QString::fromLatin1(answer));
    return s && s->startLight ? *s->startLight : -1;
}
}

class TestCuModel : public QObject {
    Q_OBJECT
private slots:
    // The encoder is checked against the decoder the program uses.
    void lapMessage_decodesToCarAndTimer_data()
    {
        QTest::addColumn<int>("car");
        QTest::addColumn<qint32>("timer");
        QTest::newRow("12345") << 1 << qint32(12345);
        QTest::newRow("zero") << 8 << qint32(0);
        // 16777217 needs the top byte, so this row checks that all four bytes are encoded.
        QTest::newRow("above 2^24") << 3 << qint32(16777217);
        QTest::newRow("largest") << 4 << qint32(2147483647);
        QTest::newRow("negative") << 6 << qint32(-2);
    }
    void lapMessage_decodesToCarAndTimer()
    {
        QFETCH(int, car);
        QFETCH(qint32, timer);
        const QByteArray m = CuModel::lapMessage(car, timer);
        QCOMPARE(m.size(), 13);
        QCOMPARE(cu::classify(QString::fromLatin1(m)), cu::MessageKind::Lap);
        const auto lap = cu::decodeLap(QString::fromLatin1(m));
        QVERIFY(lap);
        QCOMPARE(lap->car, car);
        QCOMPARE(lap->timerMs, timer);
    }

    void lapMessage_12345_sendsBytesLowNibbleFirst()
    {
        // 12345 is 0x3039, which becomes bytes 00 00 30 39, each written low nibble first.
        QCOMPARE(CuModel::lapMessage(1, 12345).mid(2, 8), QByteArray("00000393"));
    }

    void answers_lapAfterACrossingElseStatus()
    {
        // clock_start_ms offsets the CU timer, so a crossing at model time 500 is reported as
        // 7500.
        CuModel m(scenario(R"({"answer_delay_ms": 0, "clock_start_ms": 7000,
            "cars": [{"car": 2, "lap_ms": 1000, "first_ms": 500, "fuel_per_lap": 1.5}]})"));
        const QByteArray before = pollAt(m, 100);
        QCOMPARE(before.size(), 17);
        QCOMPARE(cu::classify(QString::fromLatin1(before)), cu::MessageKind::Status);
        // Fuel index 1 is car 2, and a full tank reads 15.
        QCOMPARE(cu::decodeStatus(QString::fromLatin1(before))->fuel->at(1), 15);

        const auto lap = cu::decodeLap(QString::fromLatin1(pollAt(m, 600)));
        QVERIFY(lap);
        QCOMPARE(lap->car, 2);
        QCOMPARE(lap->timerMs, 7500);

        // 15 - 1.5 = 13.5 is reported as 13, so a partly used unit is not counted as full.
        const auto after = cu::decodeStatus(QString::fromLatin1(pollAt(m, 650)));
        QVERIFY(after && after->fuel);
        QCOMPARE(after->fuel->at(1), 13); // 15 - 1.5, shown in whole units
        QCOMPARE(after->fuel->at(0), 15); // no car 1
    }

    void severalCrossings_oneLapMessagePerPollNewestPerCar()
    {
        CuModel m(scenario(R"({"answer_delay_ms": 0, "cars": [
            {"car": 1, "lap_ms": 1000, "first_ms": 300},
            {"car": 5, "lap_ms": 1000, "first_ms": 200}]})"));
        // Nobody polled for 1.5 s: car 5 crossed at 200 and 1200, car 1 at 300 and 1300.
        const auto first = cu::decodeLap(QString::fromLatin1(pollAt(m, 1500)));
        // Only the newest crossing of each car is kept (1200 and 1300; 200 and 300 are dropped).
        // They come out one per poll, oldest first, so car 5 comes before car 1.
        const auto second = cu::decodeLap(QString::fromLatin1(pollAt(m, 1550)));
        QVERIFY(first && second);
        QCOMPARE(first->car, 5);
        QCOMPARE(first->timerMs, 1200);
        QCOMPARE(second->car, 1);
        QCOMPARE(second->timerMs, 1300);
        // With both laps sent, the next poll gets a status again.
        QCOMPARE(cu::classify(QString::fromLatin1(pollAt(m, 1600))), cu::MessageKind::Status);
    }

    void startLights_runOneToSixThenZeroAndTheCarsWait()
    {
        CuModel m(scenario(R"({"answer_delay_ms": 0,
            "cars": [{"car": 1, "lap_ms": 800, "first_ms": 900}],
            "events": [{"type": "start_lights", "at_ms": 1000, "hold_ms": 500, "step_ms": 100}]})"));
        QVector<SimCrossing> crossings;
        m.onCrossing = [&](const SimCrossing &c) { crossings.append(c); };
        // The car's first crossing, at 900, happens before the lights start at 1000.
        QCOMPARE(cu::decodeLap(QString::fromLatin1(pollAt(m, 950)))->timerMs, 900);
        const QList<QPair<qint64, int>> expected = {
            {990, 0}, {1000, 1}, {1499, 1}, {1500, 2}, {1600, 3}, {1700, 4}, {1800, 5}, {1900, 6}, {2000, 0}};
        for (const auto &step : expected)
            QCOMPARE(lightOf(pollAt(m, step.first)), step.second);
        // The car would have crossed at 1700; it stood still for the 1 s stop.
        QCOMPARE(cu::classify(QString::fromLatin1(pollAt(m, 2650))), cu::MessageKind::Status);
        // 1700 plus the 1000 ms stop gives 2700.
        QCOMPARE(cu::decodeLap(QString::fromLatin1(pollAt(m, 2700)))->timerMs, 2700);
        QCOMPARE(crossings.size(), 2);
        // The second crossing reports 800 ms of driving, the lap time without the stop.
        QCOMPARE(crossings.at(1).drivenMs, qint64(800));
    }

    void restartClock_timerStartsAgainFromZero()
    {
        CuModel m(scenario(R"({"answer_delay_ms": 0, "clock_start_ms": 50000,
            "cars": [{"car": 3, "lap_ms": 600, "first_ms": 900}],
            "events": [{"type": "restart_clock", "at_ms": 1000}]})"));
        // 50000 + 900.
        QCOMPARE(cu::decodeLap(QString::fromLatin1(pollAt(m, 950)))->timerMs, 50900);
        // After the restart at 1000, the next crossing at 1500 (900 + 600) reads 1500 - 1000 =
        // 500.
        QCOMPARE(cu::decodeLap(QString::fromLatin1(pollAt(m, 1550)))->timerMs, 500);
    }

    void split_answerArrivesInTwoReads()
    {
        // The split covers the first answer after 100 ms. A poll at 200 is answered at 205: 4
        // bytes then, and the other 13 bytes 60 ms later, at 265.
        CuModel m(scenario(R"({"answer_delay_ms": 5,
            "events": [{"type": "split", "at_ms": 100, "first_bytes": 4, "delay_ms": 60}]})"));
        QCOMPARE(pollAt(m, 50).size(), 0); // not there yet: 5 ms on the line
        QCOMPARE(m.takeOutput(55).size(), 17);
        m.receive(kPoll, 200);
        QCOMPARE(m.nextOutputMs(), qint64(205));
        const QByteArray head = m.takeOutput(205);
        QCOMPARE(head.size(), 4);
        // At 264 ms, one ms before the tail is due, nothing has arrived yet.
        QCOMPARE(m.takeOutput(264).size(), 0);
        const QByteArray tail = m.takeOutput(265);
        QCOMPARE(tail.size(), 13);
        QCOMPARE(cu::classify(QString::fromLatin1(head + tail)), cu::MessageKind::Status);
        // Only the next answer is split.
        QCOMPARE(pollAt(m, 300).size(), 0);
        QCOMPARE(m.takeOutput(305).size(), 17);
    }

    void noise_arrivesAtItsTimeBeforeTheNextAnswer()
    {
        CuModel m(scenario(R"({"answer_delay_ms": 0,
            "events": [{"type": "noise", "at_ms": 300, "hex": "00 41", "text": "J"}]})"));
        QCOMPARE(m.takeOutput(299), QByteArray());
        const QByteArray read = pollAt(m, 310);
        // The noise bytes 00 41 and the text "J" arrive at 300, before the status answer to the
        // poll at 310.
        QVERIFY(read.startsWith(QByteArray("\x00" "AJ?:", 5)));
        QCOMPARE(read.size(), 3 + 17);
    }

    // A stream fills the line at its rate, random bytes from the seed, and
    // stops at its end.
    void noiseStream_sendsItsRateForItsDuration()
    {
        // 1920 bytes per second for 2000 ms gives 3840 bytes in all.
        const QByteArray json = R"({"seed": 5,
            "events": [{"type": "noise", "at_ms": 1000, "duration_ms": 2000, "bytes_per_s": 1920}]})";
        CuModel m(scenario(json));
        QCOMPARE(m.takeOutput(999), QByteArray());
        const QByteArray first = m.takeOutput(1999);
        // About half the total, give or take 20 bytes, has arrived by the end of the first second.
        QVERIFY2(qAbs(first.size() - 1920) <= 20, qPrintable(QString::number(first.size())));
        QCOMPARE(first.size() + m.takeOutput(5000).size(), 2 * 1920);
        QCOMPARE(m.takeOutput(9000), QByteArray());
        // The same seed gives the same bytes.
        CuModel again(scenario(json));
        QCOMPARE(again.takeOutput(1999), first);
    }

    // A split for laps leaves status answers whole and cuts the next lap.
    void lapSplit_waitsForTheNextLap()
    {
        CuModel m(scenario(R"({"answer_delay_ms": 0,
            "cars": [{"car": 3, "lap_ms": 1000, "first_ms": 500}],
            "events": [{"type": "split", "at_ms": 100, "first_bytes": 4, "delay_ms": 20, "lap": true}]})"));
        // A status answer after the split time is still sent whole.
        QCOMPARE(pollAt(m, 200).size(), 17);
        // The first lap answer after 100 ms is cut after 4 bytes. The rest follows 20 ms later,
        // and later answers are whole again.
        QCOMPARE(pollAt(m, 600), QByteArray(CuModel::lapMessage(3, 500).left(4)));
        QCOMPARE(m.takeOutput(620), CuModel::lapMessage(3, 500).mid(4));
        QCOMPARE(pollAt(m, 700).size(), 17);
    }

    // The cable out: polls go unheard, nothing arrives, the newest crossing
    // of each car waits for the cable to come back.
    void unplug_losesPollsAndOutput_crossingsWait()
    {
        CuModel m(scenario(R"({"answer_delay_ms": 0,
            "cars": [{"car": 2, "lap_ms": 400, "first_ms": 1100}],
            "events": [{"type": "unplug", "at_ms": 1000, "duration_ms": 1000}]})"));
        // The unplugged interval includes 1000 but not 2000.
        QVERIFY(!m.isUnpluggedAt(999) && m.isUnpluggedAt(1000) && !m.isUnpluggedAt(2000));
        QCOMPARE(m.nextPlugChangeMs(0), qint64(1000));
        QCOMPARE(m.nextPlugChangeMs(1000), qint64(2000));
        // A poll while unplugged is lost and gets no answer.
        QCOMPARE(pollAt(m, 1500), QByteArray());
        // Crossings at 1100, 1500 and 1900: the last one is sent.
        QCOMPARE(cu::decodeLap(QString::fromLatin1(pollAt(m, 2000)))->timerMs, 1900);
    }

    void silenceOtherDeviceAndDisconnect_followTheTimeline()
    {
        CuModel m(scenario(R"({"answer_delay_ms": 0,
            "cars": [{"car": 1, "lap_ms": 5000, "first_ms": 1500}],
            "events": [{"type": "silence", "at_ms": 1000, "duration_ms": 1000},
                       {"type": "other_device", "at_ms": 3000, "duration_ms": 500},
                       {"type": "disconnect", "at_ms": 4000}]})"));
        // From 1000 to 2000, polls get no answer, but crossings are not lost.
        QCOMPARE(pollAt(m, 1000), QByteArray());
        QCOMPARE(pollAt(m, 1999), QByteArray());
        // The lap of 1500 was kept through the silence.
        QCOMPARE(cu::decodeLap(QString::fromLatin1(pollAt(m, 2000)))->timerMs, 1500);
        // During the other_device window, the answer is "?#$" instead of a status.
        QCOMPARE(pollAt(m, 3000), QByteArray("?#$"));
        QCOMPARE(cu::classify(QString::fromLatin1(pollAt(m, 3500))), cu::MessageKind::Status);
        QCOMPARE(m.goneAtMs(), qint64(4000));
        QVERIFY(!m.isGoneAt(3999));
        QVERIFY(m.isGoneAt(4000));
        // After the disconnect time, polls get nothing.
        QCOMPARE(pollAt(m, 4000), QByteArray());
    }

    void pollSplitAcrossWrites_isStillOnePoll()
    {
        CuModel m(scenario(R"({"answer_delay_ms": 0})"));
        m.receive("\x22", 10);
        QCOMPARE(m.takeOutput(10), QByteArray());
        // The lone first byte waits. This write completes that poll, skips the J, and holds a
        // second poll, so two 17-byte statuses give 34 bytes.
        m.receive("\x3FJ\x22\x3F", 11);
        QCOMPARE(m.takeOutput(11).size(), 34);
    }

    // A newcomer's race: cars 1 to 6, laps inside the default knock-out
    // window of 3,20 to 4,80 s (but for pit stops), fuel going down.
    void tryIt_drivesSixCarsWithRealisticLapsAndFuelUse()
    {
        // Seed 42 runs 180 s, polled every 50 ms, and each answer is read 20 ms after its poll.
        CuModel m(CuScenario::tryIt(42));
        QMap<int, qint32> last;
        QMap<int, int> laps;
        int lowestFuel = 15;
        int pitLaps = 0;
        for (qint64 t = 0; t <= 180000; t += 50) {
            m.receive(kPoll, t);
            const QString answer = QString::fromLatin1(m.takeOutput(t + 20)); // 10 ms on the line
            if (const auto lap = cu::decodeLap(answer)) {
                if (last.contains(lap->car)) {
                    const qint32 ms = lap->timerMs - last.value(lap->car);
                    // A lap must take 3200 to 4800 ms, or that range plus 3500 ms for a pit stop.
                    // Any lap over 4800 is counted as a pit lap.
                    QVERIFY2(ms >= 3200 && (ms <= 4800 || (ms >= 3200 + 3500 && ms <= 4800 + 3500)),
                             qPrintable(QString::number(ms)));
                    ++laps[lap->car];
                    if (ms > 4800)
                        ++pitLaps;
                }
                last[lap->car] = lap->timerMs;
            } else if (const auto s = cu::decodeStatus(answer)) {
                // In the try-it scenario every status carries fuel and a start light of 0.
                QVERIFY(s->fuel && s->startLight);
                QCOMPARE(*s->startLight, 0);
                for (int f : *s->fuel)
                    lowestFuel = qMin(lowestFuel, f);
            } else {
                QFAIL("an answer that is neither lap nor status");
            }
        }
        QCOMPARE(laps.keys(), QList<int>({1, 2, 3, 4, 5, 6}));
        // Each car completes 38 to 50 timed laps in the 180 s.
        for (int n : laps)
            QVERIFY2(n >= 38 && n <= 50, qPrintable(QString::number(n)));
        QVERIFY(lowestFuel < 10);
        QVERIFY(pitLaps >= 1);
    }

    void driversOnTheGrid_goWithTheRaceStopForAPauseAndReturnAfterIt()
    {
        CuScenario s = CuScenario::tryIt(7);
        // With startsOnGrid set, the cars stand still until drive is called.
        s.startsOnGrid = true;
        CuModel m(s);
        // Crossings of each car between two times, polled every 50 ms.
        qint64 t = 0;
        auto crossingsUntil = [&](qint64 until) {
            QMap<int, QVector<qint32>> seen;
            for (; t <= until; t += 50) {
                m.receive(kPoll, t);
                if (const auto lap = cu::decodeLap(QString::fromLatin1(m.takeOutput(t + 20))))
                    seen[lap->car].append(lap->timerMs);
            }
            return seen;
        };
        QVERIFY(crossingsUntil(60000).isEmpty()); // nobody drives before a race
        // drive starts the race at the current time t, where the first loop stopped.
        m.drive(t);
        const qint64 start = t;
        auto race = crossingsUntil(start + 20000);
        QCOMPARE(race.keys(), QList<int>({1, 2, 3, 4, 5, 6}));
        for (const QVector<qint32> &laps : race) {
            // Off the grid across the line within the first lap, then lap after lap.
            QVERIFY2(laps.first() - m.cuClock(start) < 4000, qPrintable(QString::number(laps.first())));
            QVERIFY(laps.size() >= 4 && laps.size() <= 7);
        }
        // A pause: everyone stops; going on, each finishes the lap it was on.
        m.park(t, false);
        const qint64 pausedAt = t;
        QVERIFY(crossingsUntil(pausedAt + 30000).isEmpty());
        m.drive(t);
        const auto after = crossingsUntil(t + 5000);
        for (auto it = after.cbegin(); it != after.cend(); ++it) {
            // The lap across the pause includes the 30 s stop, so it must exceed 30000 and stay
            // below 30000 plus the longest lap plus a pit stop.
            const qint32 lapAcrossThePause = it.value().first() - race.value(it.key()).last();
            QVERIFY2(lapAcrossThePause > 30000, qPrintable(QString::number(lapAcrossThePause)));
            QVERIFY2(lapAcrossThePause < 30000 + 4800 + 3500, qPrintable(QString::number(lapAcrossThePause)));
        }
        QCOMPARE(after.size(), 6);
        // Race over: back to the grid, still until the next start.
        m.park(t, true);
        QVERIFY(crossingsUntil(t + 20000).isEmpty());
    }

    // Fuel does not carry over from one race to the next: a car that used
    // half its tank is full again on the grid, and no pit stop is due.
    void backToTheGrid_everyTankFullForTheNextRace()
    {
        CuScenario s = CuScenario::tryIt(3);
        s.startsOnGrid = true;
        CuModel m(s);
        m.drive(0);
        for (qint64 t = 0; t <= 90000; t += 50) {
            m.receive(kPoll, t);
            m.takeOutput(t + 20);
        }
        int lowest = 15;
        for (int car = 1; car <= 6; ++car)
            lowest = qMin(lowest, m.fuelLevel(car));
        // After 90 s of racing, at least one car is below 12 fuel units.
        QVERIFY2(lowest < 12, qPrintable(QString::number(lowest)));
        m.park(90000, true);
        // Parking on the grid refills every car to 15.
        for (int car = 1; car <= 6; ++car)
            QCOMPARE(m.fuelLevel(car), 15);
    }

    void badScenarios_giveAClearError_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("message");
        QTest::newRow("not json") << QByteArray("{cars: 1") << "not valid JSON";
        QTest::newRow("not an object") << QByteArray("[1]") << "must be a JSON object";
        // Car entries are numbered from 1 in the error message.
        QTest::newRow("car 9") << QByteArray(R"({"cars": [{"car": 9, "lap_ms": 5000}]})")
                               << "car entry 1: \"car\" must be a whole number from 1 to 8";
        QTest::newRow("lap missing") << QByteArray(R"({"cars": [{"car": 1}]})") << "\"lap_ms\" is missing";
        QTest::newRow("fractional ms") << QByteArray(R"({"cars": [{"car": 1, "lap_ms": 4000.5}]})") << "\"lap_ms\" must be";
        QTest::newRow("twice") << QByteArray(R"({"cars": [{"car": 1, "lap_ms": 4000}, {"car": 1, "lap_ms": 5000}]})")
                               << "car 1 appears twice";
        // Unknown keys are rejected, not ignored, so a misspelled key such as lap_time is
        // reported.
        QTest::newRow("typo") << QByteArray(R"({"cars": [{"car": 1, "lap_time": 4000}]})") << "unknown key \"lap_time\"";
        QTest::newRow("event type") << QByteArray(R"({"events": [{"type": "explode", "at_ms": 5}]})")
                                    << "event 1: unknown type \"explode\"";
        QTest::newRow("noise empty") << QByteArray(R"({"events": [{"type": "noise", "at_ms": 5}]})")
                                     << "noise needs";
        QTest::newRow("bad hex") << QByteArray(R"({"events": [{"type": "noise", "at_ms": 5, "hex": "0G"}]})")
                                 << "\"hex\" must be";
        QTest::newRow("silence without length") << QByteArray(R"({"events": [{"type": "silence", "at_ms": 5}]})")
                                                << "silence needs";
    }
    void badScenarios_giveAClearError()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, message);
        QString error;
        QVERIFY(!CuScenario::fromJson(json, &error));
        QVERIFY2(error.contains(message), qPrintable(error));
    }

    void scenarioEvents_areOrderedByTime()
    {
        // The events are listed out of order in the file. The parser sorts them by at_ms, and the
        // disconnect still sets goneAtMs.
        const CuScenario s = scenario(R"({"end_ms": 9000, "events": [
            {"type": "disconnect", "at_ms": 5000}, {"type": "restart_clock", "at_ms": 1000}]})");
        QCOMPARE(s.events.at(0).type, SimEvent::Type::RestartClock);
        QCOMPARE(CuModel(s).goneAtMs(), qint64(5000));
    }
};

QTEST_GUILESS_MAIN(TestCuModel)
#include "test_cumodel.moc"
