// Error messages as a person sees them: on the xcb platform under a virtual
// X server, each path that reports a failure shows its message screen whole
// (the X server's pixels match Qt's own rendering), and its button, which
// lies on top where it is drawn, closes it. A CU port lost during a race
// shows the hold screen instead, which waits for nobody.
#include "config/register.h"
#include "culink/cupoll.h"
#include "culink/fakecuport.h"
#include "culink/register.h"
#include "culink/startlightcu.h"
#include "drivers/driverlist.h"
#include "drivers/register.h"
#include "online/infoscreen.h"
#include "online/messagepresenters.h"
#include "online/register.h"
#include "racescreens/racesetuppanel.h"
#include "racescreens/register.h"
#include "shell/controls.h"
#include "shell/format.h"
#include "shell/holders.h"
#include "shell/language.h"
#include "shell/screen.h"
#include "shell/screenmanager.h"
#include "testsupport.h"
#include "xcbsupport.h"

#include <QLabel>
#include <QTimer>
#include <QtTest>
#include <functional>

using namespace zvt;

namespace {
// Has no behaviour of its own; init registers it under "menue", "setupmenue" and "RBS", so that
// leaving a screen toward one of those menus has a screen to open.
class StubScreen : public Screen {
public:
    using Screen::Screen;
};

// A screen that is closing counts as gone, so a check for a closed message passes as soon as the
// close begins, not only once the screen is deleted.
Screen *live(const QString &name)
{
    Screen *s = screens().find(name);
    return (s && !s->isClosing()) ? s : nullptr;
}

// A null screen gives a null button, so a screen that did not open fails the next QVERIFY instead
// of crashing here.
GradientButton *button(Screen *s, const char *name)
{
    return s ? s->findChild<GradientButton *>(QString::fromLatin1(name)) : nullptr;
}
}

class TestErrorMessages : public QObject {
    Q_OBJECT
    QWidget *host = nullptr;
    // Fresh for each test: init creates it and cleanup drops it last, after the screens and the
    // host are gone.
    std::unique_ptr<zvttest::TempAppData> app;

private slots:
    void initTestCase()
    {
        // Skips every test in the class, because the pixel checks compare what the X server shows.
        if (!zvttest::onRealDisplay())
            QSKIP("needs the xcb platform (run through CTest, under Xvfb)");
    }

    void init()
    {
        app = std::make_unique<zvttest::TempAppData>();
        app->installShippedLanguage();
        configform().setupdata[11] = "2";
        loadlanguage();
        // A frameless window at 0,0 that fills its own dark green background, so the screens drawn
        // on it sit on known pixels in the X server's picture.
        host = new QWidget(nullptr, Qt::FramelessWindowHint);
        QPalette pal = host->palette();
        pal.setColor(QPalette::Window, QColor(0x30, 0x50, 0x30));
        host->setPalette(pal);
        host->setAutoFillBackground(true);
        host->setGeometry(0, 0, 1024, 768);
        host->show();
        QVERIFY(QTest::qWaitForWindowExposed(host));
        screens().setHost(host);
        screens().setScreenSize(1024, 768);
        registerOnlineScreens();
        installMessagePresenters();
        for (const char *name : {"menue", "setupmenue", "RBS"})
            screens().registerScreen(QString::fromLatin1(name),
                                     [name](QWidget *h) { return new StubScreen(QString::fromLatin1(name), h); });
    }
    // Screens go before the host they were created on; the error presenter is cleared here because
    // the port test installs its own.
    void cleanup()
    {
        screens().reset();
        setErrorPresenter({});
        delete host;
        host = nullptr;
        resetCuPoller();
        app.reset();
    }

    // Each row names the screen to open and leave, and the title its failed-save message must
    // carry.
    void failedSave_messageSeenAndClosedByItsButton_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("title");
        QTest::newRow("setup.dat, leaving GRAPHIC SETUP") << "grafiksetup" << "SETUP.DAT";
        QTest::newRow("setup.dat, leaving the race setup panel") << "RBS_STATUS" << "SETUP.DAT";
        QTest::newRow("DRIVER.LST, leaving the driver menu") << "drivermenue" << "DRIVER.LST";
    }
    void failedSave_messageSeenAndClosedByItsButton()
    {
        QFETCH(QString, path);
        QFETCH(QString, title);
        // Both files are folders: neither can be written.
        QVERIFY(QDir().mkpath(settingsPath()));
        QVERIFY(QDir().mkpath(driverListPath()));
        loaddriverlist();
        registerConfigScreens();
        registerRaceScreens();
        registerDriversScreens();

        Screen *s = screens().show(path);
        QVERIFY(s);
        QTRY_VERIFY(s->drawnLive());
        // The leaving button differs by screen: command10 on grafiksetup, the first menu entry of
        // the race setup panel, and command1 on the driver menu.
        GradientButton *leave = path == "grafiksetup" ? button(s, "command10")
            : path == "RBS_STATUS"                    ? qobject_cast<RaceSetupPanel *>(s)->menuEntry(0)
                                                      : button(s, "command1");
        QVERIFY(leave);

        // What the person sees while the message waits for its button.
        QString seenTitle;
        // These start at values that fail every check below, so a message that never appears
        // cannot pass.
        double differing = 1.0;
        double frameShare = 0.0;
        bool buttonOnTop = false;
        bool closed = false;
        QTimer look;
        look.setInterval(50);
        QElapsedTimer failsafe;
        failsafe.start();
        // Every 50 ms the timer looks for a drawn message. When it finds one, it stops, compares
        // the X server's picture with Qt's own rendering, reads the title, checks that the button
        // is the topmost widget at its centre, and clicks it. After 15 s it stops and closes any
        // message, so the test cannot hang.
        connect(&look, &QTimer::timeout, this, [&] {
            auto *info = qobject_cast<InfoScreen *>(live("infoshow"));
            if (failsafe.elapsed() > 15000) {
                look.stop();
                if (info)
                    info->closeScreen();
                return;
            }
            if (!info || !info->drawnLive())
                return;
            look.stop();
            zvttest::settleDisplay();
            const QImage seen = zvttest::xServerPicture(info->frame());
            const QImage own = zvttest::ownRendering(info->frame());
            qInfo("X server picture: %s",
                  qPrintable(zvttest::keepPicture(zvttest::xServerPicture(host), "message-" + path)));
            differing = zvttest::differingShare(seen, own);
            frameShare = zvttest::colourShare(seen, QColor(0x40, 0x40, 0x40));
            seenTitle = info->titleBar()->caption().trimmed();
            const QPoint centre = info->button()->mapTo(host, info->button()->rect().center());
            buttonOnTop = host->childAt(centre) == info->button();
            QTest::mouseClick(info->button(), Qt::LeftButton);
            closed = !live("infoshow");
        });
        // The timer is running before the click, so it is already polling when the failed save
        // puts the message up.
        look.start();
        QTest::mouseClick(leave, Qt::LeftButton);
        // The 20 s limit is longer than the timer's own 15 s give-up, so the timer always stops
        // first.
        QTRY_VERIFY_WITH_TIMEOUT(!look.isActive(), 20000);

        QCOMPARE(seenTitle, title);
        QVERIFY2(differing < 0.01, qPrintable(QStringLiteral("%1 % of the message differs on screen")
                                                  .arg(differing * 100, 0, 'f', 1)));
        // The dialog's dark grey fills most of its area on the X server too.
        QVERIFY2(frameShare > 0.5, qPrintable(QString::number(frameShare)));
        QVERIFY(buttonOnTop);
        QVERIFY(closed);
        // Closing the message also lets the screen being left close.
        QTRY_VERIFY(!live(path));
    }

    void portLostInARace_holdScreenSaysSoWithoutWaiting()
    {
        registerCulinkScreens();
        zvttest::FakeCuPort port;
        port.setComNumber(1);
        resetCuPoller();
        configform().cuports = QStringLiteral("1");
        // Entry 1 of the port list and of MSComm match the com number set on the fake port, so one
        // cupoll writes to it, the write fails, and the poller holds.
        configform().portlist = QStringList{QString(), QStringLiteral("1")};
        configform().MSComm[1] = &port;
        cupoller().hooks().openStartLight = [] { screens().show(QStringLiteral("startlightcu")); };
        QVERIFY(port.open());
        port.failWrite = true;
        int reports = 0;
        // Counts every error report. The count must stay zero, because a lost port should show the
        // hold screen instead of a message that waits for a button.
        setErrorPresenter([&reports] {
            ++reports;
            return true;
        });
        cupoll();
        QCOMPARE(cupoller().hold(), CuPoller::Hold::LinkLost);
        auto *light = qobject_cast<StartLightScreen *>(live("startlightcu"));
        QVERIFY(light);
        QTRY_VERIFY(light->drawnLive());
        QTRY_VERIFY(light->message()->isVisible());
        zvttest::settleDisplay();
        const QImage seen = zvttest::xServerPicture(light->message());
        qInfo("X server picture: %s", qPrintable(zvttest::keepPicture(zvttest::xServerPicture(host), "hold-port-lost")));
        // Only the first 20 characters of language text 95 are compared, so the hold text may
        // carry more after them.
        QVERIFY(light->message()->text().startsWith(langtext(95).left(20)));
        QVERIFY2(zvttest::differingShare(seen, zvttest::ownRendering(light->message())) < 0.01, "hold text differs");
        // White letters on the dark box: there is text to read.
        QVERIFY(zvttest::colourShare(seen, Qt::white, 60) > 0.02);
        QCOMPARE(reports, 0);
        // The pointer is cleared before the local port is destroyed, so the configuration outlives
        // the test without pointing at it.
        configform().MSComm[1] = nullptr;
    }
};

QTEST_MAIN(TestErrorMessages)
#include "test_errormessages.moc"
