// A CU pulled out and plugged back during a race, over a real serial line:
// the simulator serves the CU on a pseudo-terminal under a fixed link name.
// Either the simulator is killed and a new one starts under the same name
// (its clock going on where the old one stood, as a CU that kept running),
// or the simulator itself takes its device away and brings a new one while
// its cars go on driving. The race runs on the program's own timers and the
// real clock, and nobody clicks anything.
#include "culink/cumessage.h"
#include "culink/cupoll.h"
#include "culink/ports.h"
#include "culink/register.h"
#include "culink/startlightcu.h"
#include "cusimprocess.h"
#include "race/racecontrol.h"
#include "racescreens/racecontrolscreen.h"
#include "racescreens/racesetuppanel.h"
#include "racescreens/register.h"
#include "shell/controls.h"
#include "shell/format.h"
#include "shell/holders.h"
#include "shell/language.h"
#include "shell/screen.h"
#include "shell/screenmanager.h"
#include "freshrace.h"
#include "testsupport.h"

#include <QLabel>
#include <QProcess>
#include <QSet>
#include <QtTest>
#include <chrono>

using namespace zvt;

namespace {
Screen *live(const char *name)
{
    Screen *s = screens().find(QString::fromLatin1(name));
    return (s && !s->isClosing()) ? s : nullptr;
}

class StubScreen : public Screen {
public:
    using Screen::Screen;
};

using zvttest::nowUs;
using zvttest::readSent;
using zvttest::SentLap;

QByteArray carsJson()
{
    return R"([{"car": 1, "lap_ms": 400, "jitter_ms": 0, "first_ms": 200},
               {"car": 2, "lap_ms": 450, "jitter_ms": 0, "first_ms": 250}])";
}
}

class TestRaceCuPull : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

private slots:
    void cableOut_raceHeldAndGoesOnByItself_data()
    {
        QTest::addColumn<bool>("kill");
        QTest::addColumn<int>("outages");
        QTest::addColumn<int>("outMs");
        QTest::addColumn<bool>("knockout");
        QTest::newRow("simulator killed, a new one after 5 s") << true << 1 << 5000 << false;
        // The time the CU is away never counts against a knock-out car.
        QTest::newRow("knock-out, simulator killed, a new one after 5 s") << true << 1 << 5000 << true;
        QTest::newRow("three outages of 2 s") << false << 3 << 2000 << false;
        // Recorded in the quality figures; a minute of waiting is kept out of
        // the everyday run.
        QTest::newRow("out for 60 s") << false << 1 << 60000 << false;
    }
    void cableOut_raceHeldAndGoesOnByItself()
    {
        QFETCH(bool, kill);
        QFETCH(int, outages);
        QFETCH(int, outMs);
        QFETCH(bool, knockout);
        if (outMs > 10000 && qEnvironmentVariableIsEmpty("ZVT_LONG_TESTS"))
            QSKIP("a 60 s outage runs with ZVT_LONG_TESTS=1");
        QVERIFY(QFile::exists(zvttest::cusimPath()));
        const QString link = m_dir.filePath(QStringLiteral("zvtrace%1").arg(QCoreApplication::applicationPid()));
        qputenv("ZVT_COM1", link.toLocal8Bit());
        for (int k = 2; k <= 16; ++k)
            qputenv(QByteArray("ZVT_COM" + QByteArray::number(k)).constData(), "none");

        zvttest::TempAppData appdata;
        zvttest::RecordingSound sound;
        appdata.installShippedLanguage();
        loadlanguage();
        tempform().fahrerlist[0] = QStringLiteral("Anna\tRed\t1\t");
        tempform().fahrerlist[1] = QStringLiteral("Ben\tBlue\t2\t");
        Settings &setup = configform().setupdata;
        setup[setting::Knockout] = knockout ? QStringLiteral("X") : QString();
        setup[setting::KnockoutMinSeconds] = QStringLiteral("0,20"); // the cars lap in 0,40 and 0,45 s
        setup[setting::KnockoutMaxSeconds] = QStringLiteral("1,00");
        installPorts();
        zvttest::FreshRaceCore core;
        configform().cuports = QStringLiteral("1");
        configform().portlist = QStringList{QString(), QStringLiteral("1")};

        QWidget host;
        host.resize(1024, 768);
        host.show();
        screens().setHost(&host);
        screens().setScreenSize(1024, 768);
        RaceControlScreen::setRealTimeDriving(true);
        registerRaceScreens();
        registerCulinkScreens();
        screens().registerScreen(QStringLiteral("menue"),
                                 [](QWidget *h) { return new StubScreen(QStringLiteral("menue"), h); });
        int reports = 0;
        setErrorPresenter([&reports] {
            ++reports;
            return true;
        });

        // The first simulator; with outages of its own it takes its device
        // away and brings a new one, its cars driving on.
        const qint64 firstOutAt = 4000;
        const qint64 gap = outMs + 3000;
        QByteArray events;
        if (!kill)
            for (int i = 0; i < outages; ++i)
                events += QStringLiteral(R"(%1{"type": "unplug", "at_ms": %2, "duration_ms": %3})")
                              .arg(i ? "," : "")
                              .arg(firstOutAt + i * gap)
                              .arg(outMs)
                              .toLatin1();
        const QString scenario = m_dir.filePath(QStringLiteral("pull.json"));
        zvttest::writeAll(scenario, R"({"answer_delay_ms": 5, "cars": )" + carsJson() + R"(, "events": [)" + events
                                        + "]}");
        QStringList sentFiles{m_dir.filePath(QStringLiteral("sent1.txt"))};
        QElapsedTimer simClock;
        QProcess first;
        simClock.start();
        QVERIFY(zvttest::startCusim(first, {scenario, "--link", link, "--sent", sentFiles.last()}).startsWith("/dev/"));

        RaceController &rc = racecontrol();
        QStringList outs;
        connect(&rc.events(), &RaceEvents::carOut, this,
                [&](int row, RaceEvents::OutReason) { outs << rc.engine().row(row).drivername; });
        struct Hold {
            CuPoller::Hold kind;
            qint64 clockAtStart;
            qint64 startUs;
            qint64 clockAtEnd = -1;
            qint64 endUs = -1;
        };
        QVector<Hold> holds;
        connect(&rc, &RaceController::startLightNeeded, this,
                [&] { holds.append({cupoller().hold(), rc.lfdzeit(), nowUs()}); });
        connect(&rc, &RaceController::activitiesChanged, this, [&](int a) {
            if (a == RaceController::AllActivities && !holds.isEmpty() && holds.last().endUs < 0) {
                holds.last().clockAtEnd = rc.lfdzeit();
                holds.last().endUs = nowUs();
            }
        });
        struct Counted {
            qint64 atUs;
            int car;
            qint32 timer;
            qint64 lapMs;
        };
        QVector<Counted> counted;
        connect(&rc.events(), &RaceEvents::lapCounted, this, [&](const LapCount &l) {
            counted.append({nowUs(), l.car, qint32(l.cuTimerMs), l.lapMs});
        });

        screens().show(QStringLiteral("RBS"));
        QTRY_VERIFY(live("RBS_STATUS"));
        auto *panel = qobject_cast<RaceSetupPanel *>(live("RBS_STATUS"));
        QTest::mouseClick(panel->menuEntry(1), Qt::LeftButton);
        QTRY_VERIFY(live("racing"));
        QTRY_VERIFY_WITH_TIMEOUT(rc.engine().row(1).laps >= (kill ? 4 : 2), 6500);

        QProcess second;
        for (int i = 0; i < outages; ++i) {
            if (kill) {
                first.kill();
                QVERIFY(first.waitForFinished(2000));
            }
            // Held at once, saying why, with no report to click away.
            QTRY_COMPARE_WITH_TIMEOUT(holds.size(), i + 1, kill ? 2000 : int(firstOutAt + i * gap + 2000));
            // The hold is timed above; the screen's fade-in may take longer
            // on a machine busy with other tests.
            QTRY_VERIFY_WITH_TIMEOUT(live("startlightcu"), 15000);
            QCOMPARE(holds.last().kind, CuPoller::Hold::LinkLost);
            QCOMPARE(rc.activities(), 0);
            QVERIFY(rc.menu().visible(10) && !rc.menu().visible(5));
            auto *light = qobject_cast<StartLightScreen *>(live("startlightcu"));
            QTRY_VERIFY(light->message()->isVisible());
            QCOMPARE(light->message()->text(), langtext(95));
            QVERIFY(light->message()->text().contains("CONNECTION TO THE CU IS LOST"));
            QVERIFY(!light->label1()->isVisible());
            if (kill) {
                QTest::qWait(1500);
                QVERIFY(live("startlightcu")); // the light keeps trying; the race stays held
                QTest::qWait(outMs - 1500);
                // Plugged back in: a CU that kept running, its clock where it stood.
                const QString again = m_dir.filePath(QStringLiteral("again.json"));
                zvttest::writeAll(again, QStringLiteral(R"({"answer_delay_ms": 5, "clock_start_ms": %1, "cars": )")
                                                 .arg(simClock.elapsed())
                                                 .toLatin1()
                                             + carsJson() + "}");
                sentFiles << m_dir.filePath(QStringLiteral("sent2.txt"));
                QVERIFY(zvttest::startCusim(second, {again, "--link", link, "--sent", sentFiles.last()})
                            .startsWith("/dev/"));
            }
            QTRY_VERIFY_WITH_TIMEOUT(!live("startlightcu"), outMs + 5000);
            QTRY_COMPARE(rc.activities(), int(RaceController::AllActivities));
            QVERIFY(!cupoller().holding());
            QVERIFY(rc.menu().visible(5) && !rc.menu().visible(10));
        }
        const int lapsAtLastResume = rc.engine().row(1).laps;
        QTRY_VERIFY_WITH_TIMEOUT(rc.engine().row(1).laps >= lapsAtLastResume + 5, 6000);
        const qint64 stopUs = nowUs();
        rc.racecommand(5);
        screens().reset();
        for (QProcess *p : {&first, &second}) {
            if (p->state() != QProcess::NotRunning) {
                p->terminate();
                QVERIFY(p->waitForFinished(3000));
            }
        }
        setErrorPresenter({});

        QCOMPARE(reports, 0);
        QCOMPARE(outs, QStringList());
        QCOMPARE(holds.size(), outages);
        // Held until the CU could answer again: the device was away that long.
        for (const Hold &h : holds)
            QVERIFY2((h.endUs - h.startUs) / 1000 >= outMs - 500,
                     qPrintable(QStringLiteral("held %1 ms").arg((h.endUs - h.startUs) / 1000)));
        // The race clock stood while the CU was away.
        for (const Hold &h : holds)
            QCOMPARE(h.clockAtEnd, h.clockAtStart);

        // Every lap the CU sent reached the race once, and each counted lap
        // is the time between the car's two crossings.
        QVector<SentLap> sent;
        for (const QString &f : sentFiles)
            sent += readSent(f);
        QSet<QPair<int, qint32>> seen;
        for (const Counted &c : counted) {
            QVERIFY2(!seen.contains({c.car, c.timer}),
                     qPrintable(QStringLiteral("car %1 timer %2 counted twice").arg(c.car).arg(c.timer)));
            seen.insert({c.car, c.timer});
        }
        // A car's laps count from its first counted one on (the crossing
        // before it started the car).
        QMap<int, qint64> firstCountedSentUs;
        for (const Counted &c : counted)
            for (const SentLap &l : sent)
                if (l.car == c.car && l.timer == c.timer && !firstCountedSentUs.contains(c.car))
                    firstCountedSentUs[c.car] = l.atUs;
        auto inFlightAtPull = [&](qint64 atUs) {
            // Written just before the line died, never read: lost in the cable.
            for (const Hold &h : holds)
                if (atUs <= h.startUs && atUs > h.startUs - 200000)
                    return true;
            return false;
        };
        QMap<int, qint32> previous;
        int checked = 0;
        for (const SentLap &s : sent) {
            if (s.atUs > stopUs - 500000)
                break; // still on its way when the race was stopped
            if (s.atUs < firstCountedSentUs.value(s.car, stopUs)) {
                previous[s.car] = s.timer;
                continue;
            }
            if (inFlightAtPull(s.atUs) && !seen.contains({s.car, s.timer}))
                continue; // the next lap spans it
            QVERIFY2(seen.contains({s.car, s.timer}),
                     qPrintable(QStringLiteral("car %1 timer %2 sent but not counted").arg(s.car).arg(s.timer)));
            if (previous.contains(s.car)) {
                for (const Counted &c : counted)
                    if (c.car == s.car && c.timer == s.timer)
                        QCOMPARE(c.lapMs, qint64(s.timer - previous.value(s.car)));
                ++checked;
            }
            previous[s.car] = s.timer;
        }
        QVERIFY2(checked >= 8, qPrintable(QStringLiteral("%1 laps checked of %2 sent, %3 counted")
                                              .arg(checked).arg(sent.size()).arg(counted.size())));

        // Counting went on within a second of the CU's first answer: the
        // first lap it sent after each outage is on the board within 1 s.
        QStringList resume;
        for (const Hold &h : holds) {
            const SentLap *firstAfter = nullptr;
            for (const SentLap &l : sent)
                if (l.atUs > h.startUs && (!firstAfter || l.atUs < firstAfter->atUs))
                    firstAfter = &l;
            QVERIFY(firstAfter);
            qint64 countedAt = -1;
            for (const Counted &c : counted)
                if (c.car == firstAfter->car && c.timer == firstAfter->timer)
                    countedAt = c.atUs;
            QVERIFY(countedAt > 0);
            const qint64 ms = (countedAt - firstAfter->atUs) / 1000;
            resume << QString::number(ms);
            QVERIFY2(ms <= 1000, qPrintable(QStringLiteral("first lap after the outage counted after %1 ms").arg(ms)));
        }
        qInfo("outages %d of %d ms: first lap after each counted after %s ms; laps checked %d",
              outages, outMs, qPrintable(resume.join(QLatin1Char(' '))), checked);

        qunsetenv("ZVT_COM1");
        for (int k = 2; k <= 16; ++k)
            qunsetenv(QByteArray("ZVT_COM" + QByteArray::number(k)).constData());
    }
};

QTEST_MAIN(TestRaceCuPull)
#include "test_racecupull.moc"
