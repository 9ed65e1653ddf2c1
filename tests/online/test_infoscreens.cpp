/*
 * Tests the online part's info and browser screens: the modal error dialog that showerror opens,
 * how the info screen is centred and masked on a larger screen, and how the browser screen returns
 * to the main menu. Each test starts from reset holders and a fresh, exposed 1024x768 host widget
 * handed to the screen manager, then registers the online screens. Cleanup resets the manager and
 * the error presenter before the host is deleted. setTexts fills the language list so captions can
 * be compared with known strings, and tests that fade screens run inside a
 * zvttest::ScopedManualClock scope.
 */
#include "online/browserscreen.h"
#include "online/infoscreen.h"
#include "online/register.h"
#include "shell/controls.h"
#include "shell/format.h"
#include "shell/holders.h"
#include "shell/screen.h"
#include "shell/screenmanager.h"
#include "testsupport.h"

#include <QElapsedTimer>
#include <QFrame>
#include <QtTest>

using namespace zvt;

namespace {
// Builds a list whose entry 0 is a header and entries 1 to 93 are the given text or "T<n>", so
// index n holds text number n; e.g. {{82, "CONTINUE"}} puts "CONTINUE" at index 82 and "T81" at
// index 81.
void setTexts(const QMap<int, QString> &texts)
{
    QStringList list{"HEADER"};
    for (int n = 1; n <= 93; ++n)
        list << texts.value(n, QStringLiteral("T%1").arg(n));
    configform().langlist = list;
}
}

class TestInfoScreens : public QObject {
    Q_OBJECT
    QWidget *host = nullptr;
private slots:
    void init()
    {
        resetHolders();
        host = new QWidget;
        host->resize(1024, 768);
        host->show();
        QVERIFY(QTest::qWaitForWindowExposed(host));
        screens().setHost(host);
        // Screen size matches the host, so a centred dialog has its centre at (512, 384).
        screens().setScreenSize(1024, 768);
        registerOnlineScreens();
    }
    void cleanup()
    {
        // Screens are dropped from the manager before the host widget is deleted.
        screens().reset();
        setErrorPresenter({});
        delete host;
    }

    void showerror_showsTitleAndMessageAndBlocksUntilClosed_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("shown");
        QTest::newRow("poller error") << "ERR 72 | CODE BLOCK FEHLER" << "ERR 72 | CODE BLOCK FEHLER";
        QTest::newRow("TAB in the message") << "first part\tsecond part" << "first part";
        QTest::newRow("empty message") << "" << "";
    }
    // showerror blocks, so the checks run from a zero-interval timer that fires inside its event
    // loop. The timer waits until infoshow exists and is fully faded in at opacity 225, records
    // captions and frame geometry, hooks the fade-out and clicks the button, which lets showerror
    // return.
    void showerror_showsTitleAndMessageAndBlocksUntilClosed()
    {
        QFETCH(QString, message);
        QFETCH(QString, shown);
        zvttest::ScopedManualClock clock;
        setTexts({{82, "CONTINUE"}});

        QString title, text, button;
        QRect frame;
        bool clicked = false;
        QVector<int> fadeOut;
        QElapsedTimer failsafe;
        failsafe.start();
        QTimer poll;
        poll.setInterval(0);
        connect(&poll, &QTimer::timeout, this, [&] {
            auto *info = qobject_cast<InfoScreen *>(screens().find("infoshow"));
            if (!info)
                return;
            if (failsafe.elapsed() > 10000) { // never hang the test run
                poll.stop();
                info->closeScreen();
                return;
            }
            if (info->opacity() != 225) // not faded in yet
                return;
            poll.stop();
            title = info->titleBar()->caption();
            text = info->text()->text();
            button = info->button()->caption();
            frame = info->frame()->geometry();
            // Installed before the click so every opacity step of the fade-out is recorded.
            info->onOpacity = [&](int v) { fadeOut.append(v); };
            clicked = true;
            QTest::mouseClick(info->button(), Qt::LeftButton);
        });
        poll.start();
        showerror("FEHLERMELDUNG VOM TIMEKEEPER", message);

        QVERIFY(clicked); // showerror returned only after the button
        // The caption carries a leading blank before the title.
        QCOMPARE(title, QString(" FEHLERMELDUNG VOM TIMEKEEPER"));
        QCOMPARE(text, shown);
        QCOMPARE(button, QString("CONTINUE"));
        QVERIFY(qAbs(frame.center().x() - 512) <= 1 && qAbs(frame.center().y() - 384) <= 1);
        // Fade-out runs from 230 down to 5, after which the screen is gone.
        QCOMPARE(fadeOut.first(), 230);
        QCOMPARE(fadeOut.last(), 5);
        QVERIFY(!screens().find("infoshow"));
    }

    void showerror_withoutInfoScreen_returnsAtOnce()
    {
        screens().reset(); // nothing registered: the message goes to stderr
        screens().setHost(host);
        showerror("TITLE", "MESSAGE");
        // Without an info screen, title and message land in temp21 joined by a tab.
        QCOMPARE(tempform().temp21.caption, QString("TITLE\tMESSAGE"));
    }

    void infoshow_isCentredOnLargerScreens()
    {
        zvttest::ScopedManualClock clock;
        host->resize(1280, 800);
        screens().setScreenSize(1280, 800);
        auto *info = qobject_cast<InfoScreen *>(screens().show("infoshow"));
        QVERIFY(info);
        const QRect f = info->frame()->geometry();
        QVERIFY(qAbs(f.center().x() - 640) <= 1 && qAbs(f.center().y() - 400) <= 1);
        // The frame width is 7695 * 1.25 / 15 = 641.25, rounded to 641 pixels.
        QCOMPARE(f.width(), qRound(7695 * 1.25 / 15));
        // Once faded in, only the dialog is visible (plus the anchor pixel at
        // the origin that every screen's region carries).
        QTRY_VERIFY(info->drawnLive());
        QCOMPARE(info->mask(), QRegion(f) + QRect(0, 0, 1, 1));
    }

    void browserform_showsItsTextsAndReturnsToTheMainMenu()
    {
        zvttest::ScopedManualClock clock;
        // Text 11 becomes the menu button caption; Qt treats a single & as a shortcut marker, so
        // it must appear doubled.
        setTexts({{11, "MENU & MORE"}});
        // A plain "menue" screen is registered so the browser screen has a menu to return to.
        screens().registerScreen("menue", [](QWidget *h) { return new Screen("menue", h); });
        auto *b = qobject_cast<BrowserScreen *>(screens().show("browserform"));
        QVERIFY(b);
        QCOMPARE(b->titleBar()->caption(), QString("BROWSER MODE"));
        QCOMPARE(b->menuButton()->caption(), QString("MENU && MORE"));
        // Waits for the fade-in to finish before hooking the fade-out.
        QTRY_COMPARE(b->opacity(), 225);
        QVector<int> fadeOut;
        b->onOpacity = [&](int v) { fadeOut.append(v); };
        QTest::mouseClick(b->menuButton(), Qt::LeftButton);
        QCOMPARE(fadeOut.first(), 230);
        QCOMPARE(fadeOut.last(), 5);
        QVERIFY(!screens().find("browserform"));
        QVERIFY(screens().find("menue"));
    }
};

QTEST_MAIN(TestInfoScreens)
#include "test_infoscreens.moc"
