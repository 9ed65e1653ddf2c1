#pragma once
// One test's world for the race screens: a 1024 x 768 host with the race
// and start light screens registered, a stand-in main menu, the English
// texts, drivers in slots 0.., a faked CU on port 1, a manual clock and a
// sound recorder. The race activities are driven by the test.
#include "culink/cupoll.h"
#include "culink/fakecuport.h"
#include "culink/register.h"
#include "race/racecontrol.h"
#include "racescreens/racecontrolscreen.h"
#include "racescreens/racesetuppanel.h"
#include "shell/controls.h"
#include "racescreens/register.h"
#include "shell/holders.h"
#include "shell/language.h"
#include "shell/screen.h"
#include "shell/screenmanager.h"
#include "freshrace.h"
#include "testsupport.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QtTest>

namespace zvttest {

class StubScreen : public zvt::Screen {
public:
    using zvt::Screen::Screen;
};

// A CU that answers every poll: queued reads first, then its status
// message (fuel levels and start light state) unless it is silent.
class AnsweringCuPort : public FakeCuPort {
public:
    QByteArray readAll() override
    {
        if (!reads.isEmpty())
            return reads.takeFirst();
        return silent || !isOpen() ? QByteArray() : idle;
    }
    QByteArray idle = statusMessage();
    bool silent = false;
};

class RaceWorld {
public:
    explicit RaceWorld(const QStringList &drivers = {"Anna\tRed\t1\t", "Ben\tBlue\t2\t", "Cleo\tGreen\t3\t"})
    {
        QDir().mkpath(appdata.zvt());
        QFile::copy(qEnvironmentVariable("ZVT_SHIPPED_DATA") + "/english.lan", appdata.zvt("english.lan"));
        zvt::loadlanguage();
        for (int i = 0; i < drivers.size(); ++i)
            zvt::tempform().fahrerlist[i] = drivers.at(i);

        zvt::ConfigForm &cf = zvt::configform();
        cf.cuports = QStringLiteral("1");
        cf.portlist = QStringList{QString(), QStringLiteral("1")};
        cf.MSComm[1] = &port;
        port.setComNumber(1);

        host.resize(1024, 768);
        host.show();
        zvt::screens().setHost(&host);
        zvt::screens().setScreenSize(1024, 768);
        zvt::RaceControlScreen::setRealTimeDriving(false);
        zvt::registerRaceScreens();
        zvt::registerCulinkScreens();
        zvt::screens().registerScreen(QStringLiteral("menue"),
                                      [](QWidget *h) { return new StubScreen(QStringLiteral("menue"), h); });
    }
    ~RaceWorld()
    {
        zvt::screens().reset();
        zvt::configform().MSComm[1] = nullptr;
        zvt::RaceControlScreen::setRealTimeDriving(true);
    }

    template <typename T = zvt::Screen>
    T *live(const char *name) const
    {
        zvt::Screen *s = zvt::screens().find(QString::fromLatin1(name));
        return (s && !s->isClosing()) ? qobject_cast<T *>(s) : nullptr;
    }
    // Runs every pending fade-in tick now.
    void settle()
    {
        for (int round = 0; round < 5; ++round) {
            bool any = false;
            for (const char *n : {"RBS", "RBS_STATUS", "racing", "startlightcu", "menue"}) {
                zvt::Screen *s = live(n);
                if (s && s->Timer1.isActive()) {
                    s->Timer1.start(0);
                    any = true;
                }
            }
            QCoreApplication::processEvents();
            QCoreApplication::processEvents();
            if (!any)
                break;
        }
    }
    // Opens the race board, which opens the setup panel over itself.
    void openBoard()
    {
        zvt::screens().show(QStringLiteral("RBS"));
        settle();
    }

    // One poll cycle and one engine pass, as the timers of a running race.
    void cycle(qint64 advanceMs = 50)
    {
        clock.advance(advanceMs);
        zvt::RaceController &rc = zvt::racecontrol();
        if (rc.isActive(zvt::RaceController::CuPoll))
            rc.cupoll();
        if (rc.isActive(zvt::RaceController::Engine))
            rc.processlaps();
    }
    // A crossing of the car: its lap message arrives and is taken.
    void cross(int car, qint32 cuTimerMs)
    {
        port.reads.append(lapMessage(car, cuTimerMs));
        cycle();
    }
    QStringList soundFiles() const
    {
        QStringList out;
        for (const auto &c : sound.calls)
            out << QFileInfo(c.first).fileName() + "@" + c.second.mid(7);
        return out;
    }

    FreshRaceCore core;
    TempAppData appdata;
    ScopedManualClock clock;
    RecordingSound sound;
    AnsweringCuPort port;
    QWidget host;
};

// Opens the board, sets the panel's boxes and chooses a race mode entry
// (1 TRAINING, 3 SINGLE RACE) with a click; the control strip, once open.
inline zvt::RaceControlScreen *startRace(RaceWorld &w, int entry, const QString &minutes, const QString &laps)
{
    w.openBoard();
    auto *panel = w.live<zvt::RaceSetupPanel>("RBS_STATUS");
    if (!panel)
        return nullptr;
    panel->timeBox()->setText(minutes);
    panel->lapsBox()->setText(laps);
    QTest::mouseClick(panel->menuEntry(entry), Qt::LeftButton);
    w.settle();
    return w.live<zvt::RaceControlScreen>("racing");
}
}
