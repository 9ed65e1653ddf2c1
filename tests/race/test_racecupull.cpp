// A CU pulled out and plugged back during a race, over a real serial line:
// the simulator serves the CU on a pseudo-terminal under a fixed link name,
// disconnects, and a second one appears under the same name. The race runs
// on the program's own timers and the real clock.
#include "culink/cupoll.h"
#include "culink/ports.h"
#include "culink/register.h"
#include "cusimprocess.h"
#include "race/racecontrol.h"
#include "race/racecontrolscreen.h"
#include "race/racesetuppanel.h"
#include "race/register.h"
#include "shell/controls.h"
#include "shell/holders.h"
#include "shell/language.h"
#include "shell/screen.h"
#include "shell/screenmanager.h"
#include "testsupport.h"

#include <QProcess>
#include <QtTest>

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
}

class TestRaceCuPull : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

private slots:
    void pulledAndPluggedBack_raceResumes()
    {
        QVERIFY(QFile::exists(zvttest::cusimPath()));
        const QString link = m_dir.filePath(QStringLiteral("zvtrace%1").arg(QCoreApplication::applicationPid()));
        qputenv("ZVT_COM1", link.toLocal8Bit());
        for (int k = 2; k <= 16; ++k)
            qputenv(QByteArray("ZVT_COM" + QByteArray::number(k)).constData(), "none");

        zvttest::TempAppData appdata;
        zvttest::RecordingSound sound;
        QDir().mkpath(appdata.zvt());
        QFile::copy(qEnvironmentVariable("ZVT_SHIPPED_DATA") + "/english.lan", appdata.zvt("english.lan"));
        loadlanguage();
        tempform().fahrerlist[0] = QStringLiteral("Anna\tRed\t1\t");
        tempform().fahrerlist[1] = QStringLiteral("Ben\tBlue\t2\t");
        configform().setupdata[9].clear(); // no knock-out: nobody drops out while the CU is away
        installPorts();
        resetCuPoller();
        resetRaceControl();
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
        QStringList errors;
        cupoller().hooks().showError = [&errors](const QString &t, const QString &) { errors << t; };

        const QString scenario = m_dir.filePath(QStringLiteral("pull.json"));
        zvttest::writeAll(scenario, R"({"answer_delay_ms": 5,
            "cars": [{"car": 1, "lap_ms": 400, "jitter_ms": 0, "first_ms": 200},
                     {"car": 2, "lap_ms": 450, "jitter_ms": 0, "first_ms": 250}],
            "events": [{"type": "disconnect", "at_ms": 7000}]})");
        QProcess first;
        QVERIFY(zvttest::startCusim(first, {scenario, "--link", link}).startsWith("/dev/"));

        screens().show(QStringLiteral("RBS"));
        QTRY_VERIFY(live("RBS_STATUS"));
        auto *panel = qobject_cast<RaceSetupPanel *>(live("RBS_STATUS"));
        QTest::mouseClick(panel->menuEntry(1), Qt::LeftButton);
        QTRY_VERIFY(live("racing"));
        RaceController &rc = racecontrol();
        // Slow builds (sanitizers) take seconds to open the screens: the
        // simulator only pulls the cable once the race has counted laps.
        QTRY_VERIFY_WITH_TIMEOUT(rc.engine().row(1).laps >= 2, 6500);

        // Pulled: the port closes itself, the CU is declared out, the start
        // light screen holds the race.
        QTRY_VERIFY_WITH_TIMEOUT(live("startlightcu"), 9000);
        QVERIFY(cupoller().holding());
        QCOMPARE(rc.activities(), 0);
        QVERIFY(rc.menu().visible(10) && !rc.menu().visible(5));
        QVERIFY(!configform().MSComm[1]->isOpen());
        QCOMPARE(errors.value(0), CuPoller::errorTitle()); // reported once, not every cycle
        QCOMPARE(errors.size(), 1);
        QVERIFY(first.state() == QProcess::NotRunning || first.waitForFinished(2000));
        QTest::qWait(300); // the light keeps trying; the race stays held
        QVERIFY(live("startlightcu"));
        const int lapsBefore = rc.engine().row(1).laps;

        // Plugged back in under the same name: the light opens it again,
        // sees the CU answer and releases the race.
        QProcess second;
        const QString again = m_dir.filePath(QStringLiteral("again.json"));
        zvttest::writeAll(again, R"({"answer_delay_ms": 5,
            "cars": [{"car": 1, "lap_ms": 400, "jitter_ms": 0, "first_ms": 200}]})");
        QVERIFY(zvttest::startCusim(second, {again, "--link", link}).startsWith("/dev/"));
        QTRY_VERIFY_WITH_TIMEOUT(!live("startlightcu"), 5000);
        QVERIFY(!cupoller().holding());
        QTRY_COMPARE(rc.activities(), int(RaceController::AllActivities));
        QVERIFY(rc.menu().visible(5) && !rc.menu().visible(10));
        QTRY_VERIFY_WITH_TIMEOUT(rc.engine().row(1).laps > lapsBefore + 1, 5000);

        rc.racecommand(5);
        screens().reset();
        second.terminate();
        QVERIFY(second.waitForFinished(2000));
        qunsetenv("ZVT_COM1");
        for (int k = 2; k <= 16; ++k)
            qunsetenv(QByteArray("ZVT_COM" + QByteArray::number(k)).constData());
    }
};

QTEST_MAIN(TestRaceCuPull)
#include "test_racecupull.moc"
