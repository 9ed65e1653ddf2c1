// The start light screen over a held race: lights, countdown, sounds, the
// release, and the stored state that outlives the screen.
#include "culink/cupoll.h"
#include "culink/fakecuport.h"
#include "culink/register.h"
#include "culink/startlightcu.h"
#include "shell/controls.h"
#include "shell/holders.h"
#include "shell/screenmanager.h"
#include "testsupport.h"

#include <QLabel>
#include <QtTest>

using namespace zvt;
using zvttest::statusMessage;

namespace {
// Sets up a fresh poller with one CU on race port 1, a fake port on COM1, and a shown 1024×768
// host with the culink screens registered. Its hooks record the race activity switch and open the
// "startlightcu" screen whenever the poller asks.
class LightWorld {
public:
    LightWorld()
    {
        resetCuPoller();
        ConfigForm &cf = configform();
        cf.cuports = QStringLiteral("1");
        cf.portlist = QStringList{QString(), QStringLiteral("1")};
        cf.MSComm[1] = &port;
        host.resize(1024, 768);
        // The host is shown because isVisible() on the lights is false while any ancestor is
        // hidden, and the checks rely on it.
        host.show();
        screens().setHost(&host);
        screens().setScreenSize(1024, 768);
        registerCulinkScreens();
        auto &h = cupoller().hooks();
        h.setRaceActivities = [this](bool on) { raceOn = on; };
        h.openStartLight = [] { screens().show(QStringLiteral("startlightcu")); };
    }
    // The screens are reset before the host widget and the fake port members are destroyed.
    // MSComm[1] is cleared so configform keeps no pointer to the destroyed port.
    ~LightWorld()
    {
        screens().reset();
        configform().MSComm[1] = nullptr;
    }
    StartLightScreen *screen() const
    {
        // A screen that is closing counts as gone, so tests see the release at once, before
        // deferred deletion.
        auto *s = qobject_cast<StartLightScreen *>(screens().find(QStringLiteral("startlightcu")));
        return s && !s->isClosing() ? s : nullptr;
    }
    // The fade-in runs now; the steps are then run by the test.
    StartLightScreen *fadedIn()
    {
        StartLightScreen *s = screen();
        if (!s)
            return nullptr;
        // Restarting Timer1 with a 0 ms interval runs the fade-in without real delays. The wait
        // gives up after 1 s and returns null.
        s->Timer1.start(0);
        if (!QTest::qWaitFor([s] { return !s->Timer1.isActive(); }, 1000))
            return nullptr;
        // Timer2 is stopped so no step fires by itself and only the test drives the sequence.
        s->Timer2.stop();
        return s;
    }
    // The CU falls silent: the poll cycles run until the poller holds the
    // race and opens the screen.
    void cuFallsSilent()
    {
        // Stops as soon as the poller holds the race, and gives up after 12 cycles.
        for (int i = 0; i < 12 && !cupoller().holding(); ++i)
            cupoll();
        QCOMPARE(cupoller().hold(), CuPoller::Hold::CuOut);
    }
    // One step with the CU reporting a start light state (-1: silent).
    void step(StartLightScreen *s, int state)
    {
        // A state of -1 queues no read, so the step sees a silent CU.
        if (state >= 0)
            port.reads.append(statusMessage({15, 15, 15, 15, 15, 15}, state));
        s->step();
        // Whatever the step did to Timer2, it is stopped again so the next step waits for the
        // test.
        s->Timer2.stop();
    }
    QStringList soundsSince(int from) const
    {
        QStringList out;
        for (int i = from; i < sound.calls.size(); ++i)
            out << QFileInfo(sound.calls.at(i).first).fileName() + "@" + sound.calls.at(i).second.mid(7);
        return out;
    }
    // Counts the lit red pairs, or returns -1 when the two lights of a pair differ or a lit pair
    // follows a dark one. Pairs 0 and 1 lit give 2; pairs 0 and 2 lit reach i = 2 with n = 1 and
    // give -1.
    int redPairs(StartLightScreen *s) const
    {
        int n = 0;
        for (int i = 0; i < 5; ++i) {
            const bool on = s->rot1(i)->isVisible();
            if (on != s->rot2(i)->isVisible())
                return -1; // a pair must light together
            if (on && i != n)
                return -1; // and in order
            n += on ? 1 : 0;
        }
        return n;
    }
    // Takes a row accessor such as gelb or gruen and checks that row's five lights.
    bool anyVisible(Picture *(StartLightScreen::*row)(int) const, StartLightScreen *s) const
    {
        for (int i = 0; i < 5; ++i)
            if ((s->*row)(i)->isVisible())
                return true;
        return false;
    }

    zvttest::TempAppData appdata;
    zvttest::ScopedManualClock clock;
    zvttest::RecordingSound sound;
    zvttest::FakeCuPort port;
    QWidget host;
    bool raceOn = false;
};
}

class TestStartLightScreen : public QObject {
    Q_OBJECT
private slots:
    void chaos_followsTheCuThroughTheCountdownAndReleasesTheRace()
    {
        LightWorld w;
        w.port.open();
        w.port.reads.append(statusMessage({15, 15, 15, 15, 15, 15}, 1));
        cupoll(); // the CU stopped the race: the poller holds it and opens the screen
        QVERIFY(cupoller().holding());
        StartLightScreen *s = w.fadedIn();
        QVERIFY(s);
        QCOMPARE(w.soundsSince(0), QStringList{"bremse.wav@104"});
        QVERIFY(!w.anyVisible(&StartLightScreen::gelb, s));
        QCOMPARE(w.redPairs(s), 0);

        w.step(s, 1); // the first step shows the CHAOS mark
        QCOMPARE(s->label1()->text(), QStringLiteral("36"));
        w.step(s, 1);
        QCOMPARE(s->label1()->text(), QStringLiteral("50"));
        QVERIFY(w.anyVisible(&StartLightScreen::gelb, s));
        for (int i = 0; i < 5; ++i)
            QVERIFY(s->gelb(i)->isVisible());
        const char *voices[] = {"five", "four", "three", "two", "one"};
        for (int state = 2; state <= 6; ++state) {
            const int mark = w.sound.calls.size();
            w.step(s, state);
            // States 2 to 6 count the label down from 5 to 1 and light state - 1 red pairs. State
            // 2, for example, plays rot.wav on channel 41 and five.wav on 40.
            QCOMPARE(s->label1()->text(), QString::number(7 - state));
            QCOMPARE(w.redPairs(s), state - 1);
            QVERIFY(!w.anyVisible(&StartLightScreen::gelb, s));
            QCOMPARE(w.soundsSince(mark), (QStringList{QStringLiteral("rot.wav@%1").arg(39 + state),
                                                      QStringLiteral("%1.wav@40").arg(voices[state - 2])}));
            w.step(s, state); // the same state again changes nothing
            QCOMPARE(w.sound.calls.size(), mark + 2);
        }
        QVERIFY(!w.anyVisible(&StartLightScreen::gruen, s));
        QVERIFY(cupoller().holding());

        const int mark = w.sound.calls.size();
        // The guard goes null only when the screen object is actually deleted, which the last
        // check waits for.
        QPointer<StartLightScreen> guard(s);
        w.step(s, 0);
        QCOMPARE(w.soundsSince(mark), QStringList{"start.wav@104"});
        // The screen is already closing right after the release step, so screen() is null before
        // deletion.
        QVERIFY(!w.screen());
        QCOMPARE(configform().temp4.tag, QString());
        QVERIFY(!cupoller().holding());
        QVERIFY(w.raceOn);
        QTRY_VERIFY(!guard);
    }

    void cuOut_staysWhileSilentAndStartsWhenTheCuAnswers()
    {
        LightWorld w;
        w.cuFallsSilent();
        StartLightScreen *s = w.fadedIn();
        QVERIFY(s);
        w.step(s, -1);
        w.step(s, -1);
        QVERIFY(w.screen());
        // While the CU stays silent the label shows "50" and the race stays held.
        QCOMPARE(s->label1()->text(), QStringLiteral("50"));
        w.step(s, 3); // any answer: the start at once
        QVERIFY(!w.screen());
        QCOMPARE(configform().temp3.tag, QStringLiteral("7"));
        QVERIFY(!cupoller().holding());
        QVERIFY(w.raceOn);

        // A second outage in the same race holds it just the same: the state
        // the first one ended with does not end it while the CU is silent.
        w.cuFallsSilent();
        s = w.fadedIn();
        QVERIFY(s);
        for (int i = 0; i < 5; ++i)
            w.step(s, -1);
        QVERIFY(w.screen());
        QCOMPARE(cupoller().hold(), CuPoller::Hold::CuOut);
        w.step(s, 3);
        QVERIFY(!w.screen());
        QVERIFY(!cupoller().holding());
    }

    void fadeIn_stopsAt195WhenTransparent_data()
    {
        QTest::addColumn<QString>("setting13");
        QTest::addColumn<int>("last");
        QTest::newRow("transparent") << "0" << 195;
        QTest::newRow("opaque") << "1" << 255;
    }
    void fadeIn_stopsAt195WhenTransparent()
    {
        QFETCH(QString, setting13);
        QFETCH(int, last);
        LightWorld w;
        configform().setupdata[13] = setting13;
        Screen *s = screens().show(QStringLiteral("startlightcu"));
        QVector<int> values;
        // Each opacity set during the fade is recorded, and the last one must match the screen's
        // final opacity.
        s->onOpacity = [&values](int v) { values << v; };
        QVERIFY(w.fadedIn());
        QCOMPARE(values.last(), last);
        QCOMPARE(s->opacity(), last);
    }

    void closedFromOutside_stepsNoMore()
    {
        LightWorld w;
        w.cuFallsSilent();
        StartLightScreen *s = w.fadedIn();
        QVERIFY(s);
        // Timer2 is running when the screen is closed, to show that closing stops it.
        s->Timer2.start();
        s->closeScreen();
        QVERIFY(!s->Timer2.isActive());
        QVERIFY(s->sequence().finished());
        const int writes = w.port.writes.size();
        // After closing, the sequence is finished, so a late step writes nothing to the port.
        s->step();
        QCOMPARE(w.port.writes.size(), writes);
    }
};

// A full application object rather than a GUI-less one, since the screens are widgets.
QTEST_MAIN(TestStartLightScreen)
#include "test_startlightcu.moc"
