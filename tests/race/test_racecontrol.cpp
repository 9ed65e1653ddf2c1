/*
 * Tests the race controller against a faked CU on port 1: choosing a race on the setup panel and
 * handing it over, the step buttons and option marks, the menu entries offered and the function
 * keys, the race clock, the end of a race, and CU holds and pauses in a knock-out race. Each test
 * builds a ControlFixture, which wires the fake port into the configuration and enters two
 * drivers, and most then call begin to choose and start a race. Time moves only when a test
 * advances the manual clock. CU answers are queued on the port's reads before cupoll or
 * processlaps takes them.
 */
#include "culink/cupoll.h"
#include "culink/fakecuport.h"
#include "culink/startlight.h"
#include "race/raceclock.h"
#include "race/racecontrol.h"
#include "shell/holders.h"
#include "freshrace.h"
#include "testsupport.h"

#include <QSignalSpy>
#include <QtTest>

using namespace zvt;

namespace {
// How a knock-out race is stopped and goes on again.
enum class Stop { Pause, CableOut, CuSilent, CuStopped };
}
// Registers Stop with Qt's meta-type system so it can be a QTest data column and be read back with
// QFETCH.
Q_DECLARE_METATYPE(Stop)

// The race control with one faked CU on port 1 and two drivers; a race is
// chosen on the setup panel with the given boxes.
class ControlFixture {
public:
    ControlFixture()
    {
        // Points the configuration at CU port 1 and sets that port's MSComm slot to the fake port,
        // so the race control's reads and writes go to it. Entry 0 of portlist is left empty.
        ConfigForm &cf = configform();
        cf.cuports = QStringLiteral("1");
        cf.portlist = QStringList{QString(), QStringLiteral("1")};
        cf.MSComm[1] = &port;
        // Driver lines are "name\tcar\tcontroller\t"; row 2's driver name later reads back as
        // "Ben".
        tempform().fahrerlist[0] = QStringLiteral("Anna\tRed\t1\t");
        tempform().fahrerlist[1] = QStringLiteral("Ben\tBlue\t2\t");
    }
    // The port is a member and dies with the fixture, so the slot is cleared first; otherwise the
    // configuration would keep a dangling pointer.
    ~ControlFixture() { configform().MSComm[1] = nullptr; }
    RaceController &race() { return racecontrol(); }
    zvttest::FreshRaceCore core;
    // Chooses setup entry number entry with the time and laps boxes, then starts the race from the
    // handover text. A failing QCOMPARE or QVERIFY here returns from this helper only; the failure
    // is still recorded and the calling test goes on.
    void begin(int entry, const QString &minutes = QStringLiteral("5"), const QString &laps = QStringLiteral("50"))
    {
        QCOMPARE(chooseRaceMode(entry, minutes, laps, &race().parameters()), RaceModeChoice::Started);
        QVERIFY(race().startFromHandover());
    }
    // Lists which of menu entries 1, 3, 4, 5, 6, 8 and 10 are visible, comma-joined in that order,
    // e.g. "1,3,10" after an abort, or an empty string when none is. Other entry numbers are never
    // looked at.
    QString offered() const
    {
        QStringList on;
        for (int n : {1, 3, 4, 5, 6, 8, 10})
            if (racecontrol().menu().visible(n))
                on << QString::number(n);
        return on.join(',');
    }

    zvttest::TempAppData appdata;
    // A manual clock: the tests move it with advance, and nowMs reads it.
    zvttest::ScopedManualClock clock;
    // Records each sound played as a pair of file and channel; the start test reads the last one.
    zvttest::RecordingSound sound;
    // Answers appended to reads are taken by the next poll, writes collects what was sent, and
    // failWrite makes writes fail.
    zvttest::FakeCuPort port;
};

class TestRaceControl : public QObject {
    Q_OBJECT
private slots:
    // The handover is "mode\tlaps\tminutes", with the mode as shown on the panel ("SERIAL RACE").
    // In the parameters, arcemode has no space, restzeit is the minutes in seconds, and
    // sollrennzeit is one second more (300 gives 301).
    void chooseRaceMode_handoverAndParameters()
    {
        ControlFixture f;
        RaceParameters p;
        QCOMPARE(chooseRaceMode(1, QStringLiteral("5"), QStringLiteral("50"), &p), RaceModeChoice::Started);
        QCOMPARE(tempform().raceHandover, QStringLiteral("TRAINING\t50\t5"));
        QCOMPARE(p.arcemode, QStringLiteral("TRAINING"));
        QCOMPARE(p.sollrunden, QStringLiteral("50"));
        QCOMPARE(p.restzeit, QStringLiteral("300"));
        QCOMPARE(p.sollrennzeit, QStringLiteral("301"));
        // The minutes box takes a decimal comma: 2,5 min × 60 = 150 s. Zero laps is accepted.
        QCOMPARE(chooseRaceMode(4, QStringLiteral("2,5"), QStringLiteral("0"), &p), RaceModeChoice::Started);
        QCOMPARE(p.arcemode, QStringLiteral("SERIALRACE"));
        QCOMPARE(p.restzeit, QStringLiteral("150"));
        QCOMPARE(tempform().raceHandover, QStringLiteral("SERIAL RACE\t0\t2,5"));
        // Boxes a race cannot run on refuse the choice and change nothing.
        QCOMPARE(chooseRaceMode(3, QStringLiteral("abc"), QStringLiteral("50"), &p), RaceModeChoice::BadRaceTime);
        QCOMPARE(chooseRaceMode(3, QStringLiteral("0"), QStringLiteral("50"), &p), RaceModeChoice::BadRaceTime);
        QCOMPARE(chooseRaceMode(3, QStringLiteral("5"), QString(), &p), RaceModeChoice::BadLaps);
        QCOMPARE(chooseRaceMode(3, QStringLiteral("5"), QStringLiteral("-5"), &p), RaceModeChoice::BadLaps);
        QCOMPARE(chooseRaceMode(3, QStringLiteral("5"), QStringLiteral("2,5"), &p), RaceModeChoice::BadLaps);
        QCOMPARE(chooseRaceMode(0, QStringLiteral("5"), QStringLiteral("50"), &p), RaceModeChoice::NotAMode);
        // Both still hold the entry 4 choice, so none of the refusals wrote anything.
        QCOMPARE(p.arcemode, QStringLiteral("SERIALRACE"));
        QCOMPARE(tempform().raceHandover, QStringLiteral("SERIAL RACE\t0\t2,5"));
    }

    // Seconds are rounded up, so a race never ends early: 0,34 min is 20.4 s and becomes 21, 0,001
    // min is 0.06 s and becomes 1, and 1,999 min is 119.94 s and becomes 120.
    void raceTime_withAFraction_neverEndsEarly_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("seconds");
        QTest::newRow("whole minutes") << "5" << "300";
        QTest::newRow("half a minute") << "0,5" << "30";
        QTest::newRow("0,34 min is 20,4 s") << "0,34" << "21";
        QTest::newRow("0,001 min is 0,06 s") << "0,001" << "1";
        QTest::newRow("1,999 min is 119,94 s") << "1,999" << "120";
    }
    void raceTime_withAFraction_neverEndsEarly()
    {
        QFETCH(QString, box);
        QFETCH(QString, seconds);
        ControlFixture f;
        RaceParameters p;
        QCOMPARE(chooseRaceMode(1, box, QStringLiteral("50"), &p), RaceModeChoice::Started);
        QCOMPARE(p.restzeit, seconds);
    }

    // The box's leading number is read ("12x" as 12, "abc" as 0). A step that would leave 0 or
    // less keeps the text as it was ("5" with -5), while "6" with -5 gives "1". There is no upper
    // bound.
    void stepButtons_stayAboveZeroWithoutUpperLimit_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<int>("step");
        QTest::addColumn<QString>("result");
        QTest::newRow("laps 5 -10: unchanged") << "5" << -10 << "5";
        QTest::newRow("time 5 -5: 0 not allowed") << "5" << -5 << "5";
        QTest::newRow("time 6 -5") << "6" << -5 << "1";
        QTest::newRow("no upper limit") << "99995" << 10 << "100005";
        QTest::newRow("not a number counts as 0") << "abc" << 5 << "5";
        QTest::newRow("leading number") << "12x" << 10 << "22";
    }
    void stepButtons_stayAboveZeroWithoutUpperLimit()
    {
        QFETCH(QString, box);
        QFETCH(int, step);
        QFETCH(QString, result);
        QCOMPARE(stepBoxText(box, step), result);
    }

    void optionClicks_settingsAndMarks()
    {
        ControlFixture f;
        Settings &s = configform().setupdata;
        // The end-mode captions: with the fixture's settings, mode 1 starts out marked "O".
        QCOMPARE(raceOptionMark(1, s), QStringLiteral("O"));
        // Clicking option 3 toggles s[10] between empty and "X"; from the fixture's settings the
        // first click empties it.
        raceOptionClick(3, s);
        QCOMPARE(s[10], QString());
        raceOptionClick(3, s);
        QCOMPARE(s[10], QStringLiteral("X"));
        // Option 5 stores end mode 2 in s[12] and moves the "O" mark to caption 2.
        raceOptionClick(5, s);
        QCOMPARE(s[12], QStringLiteral("2"));
        QCOMPARE(raceOptionMark(1, s), QString());
        QCOMPARE(raceOptionMark(2, s), QStringLiteral("O"));
        raceOptionClick(1, s); // the RACE TIME caption selects end mode 1
        QCOMPARE(s[12], QStringLiteral("1"));
        // With the flag true, s[1] is "5" afterwards, not the box's 7. With false, both box texts
        // are stored in s[1] and s[2].
        raceBoxesChanged(QStringLiteral("7"), QStringLiteral("20"), true, s);
        QCOMPARE(s[1], QStringLiteral("5"));
        raceBoxesChanged(QStringLiteral("7"), QStringLiteral("20"), false, s);
        QCOMPARE(s[1] + "/" + s[2], QStringLiteral("7/20"));
    }

    // Only "2" gives end mode 2. Every other value shown, including 0, 7, an empty text and
    // letters, runs mode 1. The check marks caption mode, and caption 3 - mode stays unmarked.
    void endModeSetting_handEditedValuesRunAndShowModeOne_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<int>("mode");
        QTest::newRow("1") << "1" << 1;
        QTest::newRow("2") << "2" << 2;
        QTest::newRow("7") << "7" << 1;
        QTest::newRow("0") << "0" << 1;
        QTest::newRow("empty") << "" << 1;
        QTest::newRow("letters") << "zwei" << 1;
    }
    void endModeSetting_handEditedValuesRunAndShowModeOne()
    {
        QFETCH(QString, setting);
        QFETCH(int, mode);
        Settings s;
        s[12] = setting;
        QCOMPARE(RaceSettings::fromSettings(s).endMode, mode);
        // The panel marks the mode the race runs, and only that one.
        QCOMPARE(raceOptionMark(mode, s), QStringLiteral("O"));
        QCOMPARE(raceOptionMark(3 - mode, s), QString());
    }

    // A command lists entries as "!NN" and ends in ",word". "AUS" hides the listed entries and any
    // other word shows them. Without a comma nothing changes, and entries 2, 7, 9 and 11 are
    // ignored, so "!07!06,AN" shows only 6. Entries not named keep their state: the started race
    // offers "5".
    void showmenuitems_commands_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("offered");
        QTest::newRow("shows two, keeps the rest") << "!06!08,AN" << "5,6,8";
        QTest::newRow("other word shows") << "!10,EIN" << "5,10";
        QTest::newRow("AUS hides") << "!05,AUS" << "";
        QTest::newRow("no comma: nothing") << "!06" << "5";
        QTest::newRow("unknown entries: nothing") << "!02!07!09!11,AN" << "5";
        QTest::newRow("mixed") << "!07!06,AN" << "5,6";
    }
    void showmenuitems_commands()
    {
        QFETCH(QString, command);
        QFETCH(QString, offered);
        ControlFixture f;
        f.begin(3);
        QCOMPARE(f.offered(), QStringLiteral("5"));
        f.race().showmenuitems(command);
        QCOMPARE(f.offered(), offered);
    }

    // Function keys, one after the other, with the entries offered after each.
    void functionKeys_onlyOfferedEntriesRun_data()
    {
        // keys are pressed in order; offered and activities are checked after the last one.
        QTest::addColumn<QList<int>>("keys");
        QTest::addColumn<QString>("offered");
        QTest::addColumn<int>("activities");
        const int all = RaceController::AllActivities;
        // While running only PAUSE (5) is offered. F5 pauses, offering 6 and 8 and stopping all
        // activities. A second F5 does nothing because 5 is no longer offered, F6 continues, and
        // F8 aborts, offering 1, 3 and 10. F4 does nothing after that, because 4 is not offered,
        // while F1 starts again. Keys 2, 7 and 9 change nothing.
        QTest::newRow("running") << QList<int>{} << "5" << all;
        QTest::newRow("F5 pauses") << QList<int>{5} << "6,8" << 0;
        QTest::newRow("F5 twice") << QList<int>{5, 5} << "6,8" << 0;
        QTest::newRow("F6 continues") << QList<int>{5, 6} << "5" << all;
        QTest::newRow("F1 while running") << QList<int>{1} << "5" << all;
        QTest::newRow("ABORT while paused") << QList<int>{5, 8} << "1,3,10" << 0;
        QTest::newRow("F4 after ABORT") << QList<int>{5, 8, 4} << "1,3,10" << 0;
        QTest::newRow("F1 after ABORT") << QList<int>{5, 8, 1} << "5" << all;
        QTest::newRow("F2, F7, F9 ignored") << QList<int>{2, 7, 9} << "5" << all;
    }
    void functionKeys_onlyOfferedEntriesRun()
    {
        QFETCH(QList<int>, keys);
        QFETCH(QString, offered);
        QFETCH(int, activities);
        ControlFixture f;
        f.begin(3);
        for (int k : keys)
            f.race().functionKey(k);
        QCOMPARE(f.offered(), offered);
        QCOMPARE(f.race().activities(), activities);
    }

    void raceStart_resetsAndOffersPause()
    {
        ControlFixture f;
        QSignalSpy menuSpy(&f.race(), &RaceController::menuItemsChanged);
        // Entry 1 with 5 minutes and 12 laps: the clock shows "00:05.00", restzeit is 300 s, and
        // aktlap takes the laps box text.
        f.begin(1, QStringLiteral("5"), QStringLiteral("12"));
        QCOMPARE(f.race().parameters().arcemode, QStringLiteral("TRAINING"));
        QCOMPARE(f.race().modeTextNumber(), 61);
        QCOMPARE(f.race().akttime(), QStringLiteral("00:05.00"));
        QCOMPARE(f.race().engine().state().restzeit, qint64(300));
        QCOMPARE(f.race().engine().state().aktlap, QStringLiteral("12"));
        QCOMPARE(f.race().engine().row(2).drivername, QStringLiteral("Ben"));
        // The port already holds writes once the race has started.
        QVERIFY(!f.port.writes.isEmpty()); // flushed before the start
        QVERIFY(menuSpy.count() > 0);
        // The start sound is the last one played, on channel 104.
        QVERIFY(f.sound.calls.last().first.endsWith(QLatin1String("start.wav")));
        QCOMPARE(f.sound.calls.last().second, channelName(104));
        // A handover naming no mode starts nothing.
        tempform().raceHandover = QStringLiteral("TRAININGS\t50\t5");
        QVERIFY(!f.race().startFromHandover());
    }

    void raceClock_texts_data()
    {
        // Each updateraceclock call takes one second off restzeit. The clock text shows
        // hours:minutes.seconds of what is left: 5400 s is "01:30.00", and 3601 s is "01:00.01".
        // Past the end, restzeit goes negative (-2) while the text stays at "00:00.00".
        QTest::addColumn<QString>("minutes");
        QTest::addColumn<int>("ticks");
        QTest::addColumn<QString>("clock");
        QTest::addColumn<qint64>("rest");
        QTest::newRow("90 min at start") << "90" << 0 << "01:30.00" << qint64(5400);
        QTest::newRow("90 min +1799 s") << "90" << 1799 << "01:00.01" << qint64(3601);
        QTest::newRow("90 min +1801 s") << "90" << 1801 << "00:59.59" << qint64(3599);
        QTest::newRow("5 min over") << "5" << 300 << "00:00.00" << qint64(0);
        QTest::newRow("5 min past") << "5" << 302 << "00:00.00" << qint64(-2);
    }
    void raceClock_texts()
    {
        QFETCH(QString, minutes);
        QFETCH(int, ticks);
        QFETCH(QString, clock);
        QFETCH(qint64, rest);
        ControlFixture f;
        f.begin(3, minutes);
        for (int i = 0; i < ticks; ++i)
            f.race().updateraceclock();
        QCOMPARE(f.race().akttime(), clock);
        QCOMPARE(f.race().engine().state().restzeit, rest);
        // The hours are not cut to two digits: 100 h and 61 s is "100:01.01", since 61 s carries
        // into one minute and one second.
        QCOMPARE(raceClockText(100 * 3600 + 61), QStringLiteral("100:01.01"));
    }

    void raceEnd_ceremonyThenAbort()
    {
        ControlFixture f;
        // A one-lap race: car 1's first crossing starts its lap, with lapMs left as a default
        // CuLap has it. The second crossing, of 4000 ms, completes lap 1 and ends the race.
        f.begin(3, QStringLiteral("5"), QStringLiteral("1"));
        QString offeredAtCeremony;
        int activitiesAtCeremony = -1;
        // This callback records the menu during the ceremony. It shows no entry and no activity,
        // so PAUSE has been withdrawn before the ceremony begins.
        f.race().showResultCeremony = [&] {
            offeredAtCeremony = f.offered();
            activitiesAtCeremony = f.race().activities();
        };
        int ended = 0;
        QVector<StandingLine> standings;
        connect(&f.race().events(), &RaceEvents::raceEnded, this, [&](const QVector<StandingLine> &s) {
            ++ended;
            standings = s;
        });
        CuLap lap;
        lap.port = 1;
        lap.car = 1;
        cupoller().feed().putLap(lap);
        f.race().processlaps();
        lap.lapMs = 4000;
        cupoller().feed().putLap(lap);
        f.race().processlaps();
        QCOMPARE(ended, 1);
        QVERIFY(!standings.isEmpty());
        QCOMPARE(standings.at(0).laps, 1);
        QCOMPARE(standings.at(0).totalMs, qint64(4000));
        QCOMPARE(offeredAtCeremony, QString()); // PAUSE withdrawn first
        QCOMPARE(activitiesAtCeremony, 0);
        // After the ceremony the race stands aborted (1, 3 and 10 offered), and aktlap is back to
        // "0".
        QCOMPARE(f.offered(), QStringLiteral("1,3,10"));
        QCOMPARE(f.race().engine().state().aktlap, QStringLiteral("0"));
    }

    // The CU stops the race: only RACE MENU is offered and the activities
    // are off until the start light releases the race, or RACE MENU ends it.
    void cuHold_suspendsAndResumes()
    {
        ControlFixture f;
        f.begin(3);
        QSignalSpy startLight(&f.race(), &RaceController::startLightNeeded);
        QStringList told;
        RaceEvents &events = f.race().events();
        connect(&events, &RaceEvents::holdBegan, this, [&](RaceEvents::Hold why) {
            told << (why == RaceEvents::Hold::CuStopped ? "hold: CU stopped the race" : "hold: other");
        });
        connect(&events, &RaceEvents::holdEnded, this, [&] { told << "hold ended"; });
        // The status answer these tests use for a CU stop. One poll of it starts a hold and asks
        // for the start light once.
        f.port.reads.append(zvttest::statusMessage({15, 15, 15, 15, 15, 15}, 1));
        f.race().cupoll();
        QCOMPARE(startLight.count(), 1);
        QCOMPARE(told, QStringList{"hold: CU stopped the race"});
        QCOMPARE(f.offered(), QStringLiteral("10"));
        QCOMPARE(f.race().activities(), 0);
        // F5 is refused during the hold: only entry 10 is offered.
        QVERIFY(!f.race().functionKey(5));
        // Releasing the hold offers PAUSE again, turns all activities back on and reports the hold
        // as ended.
        QVERIFY(cupoller().releaseHold());
        QCOMPARE(f.offered(), QStringLiteral("5"));
        QCOMPARE(f.race().activities(), int(RaceController::AllActivities));
        QCOMPARE(told, (QStringList{"hold: CU stopped the race", "hold ended"}));
    }

    // A pause or a hold of any length puts no car out: the running lap
    // clocks stand meanwhile and go on from where they stood, and the lap
    // across the stop is counted (a pause taken off it) without judging it.
    // A car that then does not come within the maximum is still out.
    void stopInAKnockoutRace_nobodyOutLapClocksStand_data()
    {
        QTest::addColumn<Stop>("stop");
        QTest::addColumn<int>("stopMs");
        QTest::newRow("pause 3 s") << Stop::Pause << 3000;
        QTest::newRow("pause 10 s") << Stop::Pause << 10000;
        QTest::newRow("pause 60 s") << Stop::Pause << 60000;
        QTest::newRow("cable out 7 s") << Stop::CableOut << 7000;
        QTest::newRow("CU silent 8 s") << Stop::CuSilent << 8000;
        QTest::newRow("CU start light stop 8 s") << Stop::CuStopped << 8000;
    }
    void stopInAKnockoutRace_nobodyOutLapClocksStand()
    {
        QFETCH(Stop, stop);
        QFETCH(int, stopMs);
        ControlFixture f;
        Settings &s = configform().setupdata;
        // Knock-out on, with a lap between 1 s and 5 s; a car whose running lap passes 5 s is out.
        s[setting::Knockout] = QStringLiteral("X");
        s[setting::KnockoutMinSeconds] = QStringLiteral("1,00");
        s[setting::KnockoutMaxSeconds] = QStringLiteral("5,00");
        f.begin(3);
        RaceController &race = f.race();
        const RaceEngine &engine = race.engine();
        QStringList outs;
        connect(&race.events(), &RaceEvents::carOut, this,
                [&](int row, RaceEvents::OutReason) { outs << engine.row(row).drivername; });
        // The CU's clock, 50 s ahead of the program's.
        auto cuNow = [&] { return qint32(f.clock.nowMs() + 50000); };
        auto poll = [&](const QByteArray &answer) {
            f.port.reads.append(answer);
            race.cupoll();
            race.processlaps();
        };
        auto cross = [&](int car) { poll(zvttest::lapMessage(car, cuNow())); };
        // Two crossings per car give each car one lap (car 1 of 3000 ms, car 2 of 3100 ms). Both
        // are then 2000 ms into lap 2 when the stop comes.
        cross(1);
        f.clock.advance(500);
        cross(2);
        f.clock.advance(2500);
        cross(1);
        f.clock.advance(600);
        cross(2);
        QCOMPARE(engine.row(1).laps, 1);
        QCOMPARE(engine.row(2).laps, 1);
        f.clock.advance(2000);

        // Indexed by row; index 0 is unused.
        std::array<qint64, 3> clockAtStop{-1, -1, -1};
        auto keepLapClocks = [&] {
            for (int r = 1; r <= 2; ++r)
                clockAtStop[size_t(r)] = engine.lapClockMs(r);
        };
        // The lap clocks are taken at the moment the hold or the pause begins, so the values after
        // the resume can be compared with them.
        connect(&race.events(), &RaceEvents::holdBegan, this, keepLapClocks);
        connect(&race.events(), &RaceEvents::paused, this, keepLapClocks);
        // The start light screen, stepped every 100 ms with the CU's answers.
        auto startLight = [&](const QList<QByteArray> &answers) {
            // Steps the start light screen once per interval, each step taking one queued answer.
            // It must have finished by the last answer.
            StartLightSequence light(cupoller());
            light.open();
            for (const QByteArray &a : answers) {
                f.port.reads.append(a);
                f.clock.advance(StartLightSequence::stepIntervalMs());
                light.step();
            }
            QVERIFY(light.finished());
        };
        const QByteArray status = zvttest::statusMessage();
        switch (stop) {
        case Stop::Pause:
            // Command 5 pauses and command 6 continues; the lap clocks are to stand for stopMs.
            race.racecommand(5);
            f.clock.advance(stopMs);
            race.racecommand(6);
            break;
        case Stop::CableOut:
            // With a failing write, one poll puts the poller into a hold. A single plain status
            // answer on the start light then releases it.
            f.port.failWrite = true;
            race.cupoll();
            QVERIFY(cupoller().holding());
            f.clock.advance(stopMs);
            f.port.failWrite = false;
            startLight({status});
            break;
        case Stop::CuSilent:
            // Empty answers every 50 ms until the poller gives up on the CU and holds.
            while (!cupoller().holding()) {
                f.clock.advance(50);
                poll(QByteArray());
            }
            f.clock.advance(stopMs);
            startLight({status});
            break;
        case Stop::CuStopped: {
            poll(zvttest::statusMessage({15, 15, 15, 15, 15, 15}, 1));
            QVERIFY(cupoller().holding());
            // The stop answer is held for stopMs, then the answer is repeated with lights 2 to 6,
            // and then the plain status releases the race.
            QList<QByteArray> lights{status};
            for (int t = 0; t < stopMs; t += StartLightSequence::stepIntervalMs())
                lights << zvttest::statusMessage({15, 15, 15, 15, 15, 15}, 1);
            for (int light = 2; light <= 6; ++light)
                lights << zvttest::statusMessage({15, 15, 15, 15, 15, 15}, light);
            lights << status;
            startLight(lights);
            break;
        }
        }
        // After any kind of stop, the race runs again with nobody out. Each lap clock is exactly
        // where it stood when the stop began, so the stop time was not counted.
        QCOMPARE(race.activities(), int(RaceController::AllActivities));
        race.processlaps();
        QCOMPARE(outs, QStringList());
        for (int r = 1; r <= 2; ++r)
            QCOMPARE(engine.lapClockMs(r), clockAtStop[size_t(r)]);

        // Car 1 comes round 1 s later: its lap counts, and the clock that
        // stood showed the time the lap has once a pause is taken off.
        f.clock.advance(1000);
        const qint64 shown = engine.lapClockMs(1);
        cross(1);
        QCOMPARE(engine.row(1).laps, 2);
        // Only for a pause and a CU stop is the counted lap checked to equal the lap clock shown
        // just before the crossing.
        if (stop == Stop::Pause || stop == Stop::CuStopped)
            QCOMPARE(engine.row(1).lastMs, shown);
        QCOMPARE(outs, QStringList());
        // Car 2 never comes: out once its lap clock passes the maximum.
        while (engine.lapClockMs(2) <= 5000) {
            f.clock.advance(50);
            poll(status);
        }
        QCOMPARE(outs, QStringList{"Ben"});
        QVERIFY(!engine.row(1).out);
    }

    void cuHold_raceMenuEndsItWithoutResuming()
    {
        ControlFixture f;
        f.begin(3);
        QSignalSpy closeLight(&f.race(), &RaceController::startLightCloseRequested);
        QSignalSpy raceMenu(&f.race(), &RaceController::raceMenuRequested);
        int abandoned = 0;
        connect(&f.race().events(), &RaceEvents::raceAbandoned, this, [&] { ++abandoned; });
        f.port.reads.append(zvttest::statusMessage({15, 15, 15, 15, 15, 15}, 1));
        f.race().cupoll();
        // RACE MENU during a CU hold abandons the race once, asks for the start light to close and
        // for the race menu, and clears the hold without resuming. Only entry 10 stays offered and
        // activities stay off.
        QVERIFY(f.race().functionKey(10));
        QCOMPARE(abandoned, 1);
        QCOMPARE(closeLight.count(), 1);
        QCOMPARE(raceMenu.count(), 1);
        QVERIFY(!cupoller().holding());
        QCOMPARE(f.race().activities(), 0);
        QCOMPARE(f.offered(), QStringLiteral("10"));
    }
};

// Runs the tests without a GUI. The moc include is needed because the Q_OBJECT class is declared
// in this file.
QTEST_GUILESS_MAIN(TestRaceControl)
#include "test_racecontrol.moc"
