// Deleting a driver as a person does it, on the xcb platform under a virtual
// X server (1024 x 768): the driver entry's DELETE asks "DELETE DRIVER ...?"
// on the question screen. Esc there (with the typing cursor still in the
// entry's name field, where the entry opened it) answers no: the question is
// gone from what the X server shows, the entry stays, and the next DELETE
// asks again. A driver goes only on YES; DRIVER.LST is written when the
// menu closes and keeps every driver otherwise.
//
// The fault this guards against: Esc reached the driver entry below the
// question instead of the question. The entry closed, the question stayed
// open and painted behind every later screen, and the next DELETE found a
// question "already open" and counted that as yes.
#include "drivers/driverlist.h"
#include "drivers/drivermenu.h"
#include "drivers/driverentry.h"
#include "drivers/register.h"
#include "online/askscreen.h"
#include "online/register.h"
#include "shell/controls.h"
#include "shell/format.h"
#include "shell/holders.h"
#include "shell/language.h"
#include "shell/screen.h"
#include "shell/screenmanager.h"
#include "shell/startscreen.h"
#include "shell/textfile.h"
#include "testsupport.h"
#include "xcbsupport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QScreen>
#include <QTimer>
#include <QtTest>
#include <functional>

using namespace zvt;

namespace {
const QColor kBackground(0x10, 0x70, 0xc0); // far from the dialogs' dark grey

class StubScreen : public Screen {
public:
    using Screen::Screen;
};

Screen *live(const QString &name)
{
    Screen *s = screens().find(name);
    return (s && !s->isClosing()) ? s : nullptr;
}

// What the X server shows on the whole display (the root window).
QImage displayPicture()
{
    return QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
}

QRect onDisplay(const QWidget *w)
{
    return QRect(w->mapToGlobal(QPoint(0, 0)), w->size());
}

// Every question screen that is shown, whatever the manager knows of it.
int questionsShown(const QWidget *host)
{
    int n = 0;
    for (const AskScreen *a : host->findChildren<AskScreen *>(QString(), Qt::FindDirectChildrenOnly))
        if (a->isVisible())
            ++n;
    return n;
}

// A person at the question: waits until it is drawn whole, keeps what the X
// server shows, then answers with act. Runs inside the question's wait. A
// question still open 3 s after the answer is noted and closed, so that a
// failing run ends.
struct Person {
    QTimer look;
    QElapsedTimer clock;
    qint64 answeredAt = -1;
    int asked = 0;
    bool stayedOpen = false;
    QImage seen;       // the display with the question on it
    QRect frame;       // the question's dialog on the display
    QString question;

    explicit Person(std::function<void(AskScreen *)> act)
    {
        look.setInterval(30);
        clock.start();
        QObject::connect(&look, &QTimer::timeout, [this, act] {
            auto *ask = qobject_cast<AskScreen *>(live(QStringLiteral("askshow")));
            if (answeredAt >= 0 || clock.elapsed() > 15000) {
                if (!ask) {
                    look.stop();
                } else if (answeredAt < 0 || clock.elapsed() - answeredAt > 3000) {
                    stayedOpen = true;
                    look.stop();
                    ask->closeScreen();
                }
                return;
            }
            if (!ask || !ask->drawnLive())
                return;
            ++asked;
            zvttest::settleDisplay();
            seen = displayPicture();
            frame = onDisplay(ask->frame());
            question = ask->text()->text();
            answeredAt = clock.elapsed();
            act(ask);
        });
        look.start();
    }
};

void pressEsc(QWidget *host)
{
    // Through the window, as the X server hands a key over: it goes to the
    // widget with the keyboard focus.
    QTest::keyClick(host->windowHandle(), Qt::Key_Escape);
}
}

class TestDriverDelete : public QObject {
    Q_OBJECT
    QWidget *host = nullptr;
    std::unique_ptr<zvttest::TempAppData> app;
    QByteArray listBefore;

    DriverMenu *openMenu()
    {
        auto *m = qobject_cast<DriverMenu *>(screens().show(QStringLiteral("drivermenue")));
        if (!m || !QTest::qWaitFor([m] { return m->drawnLive(); }))
            return nullptr;
        return m;
    }

    // Opens slot n's entry by a click; ready once DELETE can be pressed.
    DriverEntry *openEntry(DriverMenu *m, int n)
    {
        QTest::mouseClick(m->roLabel1(n), Qt::LeftButton);
        auto *e = qobject_cast<DriverEntry *>(live(QStringLiteral("fahrereingabe")));
        if (!e || !QTest::qWaitFor([e] { return e->drawnLive(); }))
            return nullptr;
        e->finishLoading();
        if (!QTest::qWaitFor([e] { return e->command1(2)->isEnabled(); }))
            return nullptr;
        return e;
    }

private slots:
    void initTestCase()
    {
        if (!zvttest::onRealDisplay())
            QSKIP("needs the xcb platform (run through CTest, under Xvfb)");
    }

    void init()
    {
        app = std::make_unique<zvttest::TempAppData>();
        QVERIFY(app->installShippedLanguage());
        configform().setupdata[11] = "2"; // English
        loadlanguage();
        // The program's window, which hands an Esc no screen took to the
        // screen in front.
        host = new StartScreen;
        host->setWindowFlag(Qt::FramelessWindowHint, true);
        QPalette pal = host->palette();
        pal.setColor(QPalette::Window, kBackground);
        host->setPalette(pal);
        host->setAutoFillBackground(true);
        host->setGeometry(0, 0, 1024, 768);
        host->show();
        QVERIFY(QTest::qWaitForWindowExposed(host));
        host->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(host));
        screens().setHost(host);
        screens().setScreenSize(1024, 768);
        registerOnlineScreens();
        registerDriversScreens();
        screens().registerScreen(QStringLiteral("menue"),
                                 [](QWidget *h) { return new StubScreen(QStringLiteral("menue"), h); });

        QStringList lines{"Anna\tRed\t1\t", "Ben\tBlue\t2\t", "Cid\tGreen\t3\t"};
        while (lines.size() < 24)
            lines << QString();
        QVERIFY(writeTextLines(driverListPath(), lines));
        loaddriverlist();
        QVERIFY(savedriverlist()); // the file as the program writes it
        listBefore = zvttest::readAll(driverListPath());
        QVERIFY(listBefore.contains("Ben"));
    }

    void cleanup()
    {
        screens().reset();
        delete host;
        host = nullptr;
        app.reset();
    }

    void escOnDeleteQuestion_leavesNoTraceAndTheNextDeleteAsksAgain()
    {
        DriverMenu *menu = openMenu();
        QVERIFY(menu);
        DriverEntry *entry = openEntry(menu, 1);
        QVERIFY(entry);
        // Where the tester was: the typing cursor in the entry's name field.
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(entry->sevText1(0)));
        zvttest::settleDisplay();
        const QImage without = displayPicture();

        // DELETE, then Esc on the question.
        {
            Person person([this](AskScreen *) { pressEsc(host); });
            QTest::mouseClick(entry->command1(2), Qt::LeftButton);
            QCOMPARE(person.asked, 1);
            QVERIFY2(!person.stayedOpen, "Esc left the question open");
            QVERIFY2(person.question.contains("\"Ben\""), qPrintable(person.question));
            // The question was there to see.
            QVERIFY(zvttest::differingShare(person.seen.copy(person.frame), without.copy(person.frame)) > 0.3);
            QTRY_VERIFY(!live(QStringLiteral("askshow")));
            QCOMPARE(questionsShown(host), 0);
            // Esc answered the question, nothing else: the entry is still open
            // and the driver still in the list.
            QVERIFY(live(QStringLiteral("fahrereingabe")) == entry);
            QCOMPARE(driverSlot(1), QString("Ben\tBlue\t2\t"));
            // And on the display it left no trace.
            zvttest::settleDisplay(300);
            const QImage after = displayPicture();
            const double inFrame = zvttest::differingShare(after.copy(person.frame), without.copy(person.frame));
            const double whole = zvttest::differingShare(after, without);
            if (inFrame >= 0.01 || whole >= 0.01) {
                qInfo("before: %s", qPrintable(zvttest::keepPicture(without, "delete-esc-before")));
                qInfo("after: %s", qPrintable(zvttest::keepPicture(after, "delete-esc-after")));
            }
            QVERIFY2(inFrame < 0.01, qPrintable(QStringLiteral("%1 % of the question's place still differs")
                                                    .arg(inFrame * 100, 0, 'f', 1)));
            QVERIFY2(whole < 0.01, qPrintable(QString::number(whole)));
            // The typing goes on where it was.
            QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(entry->sevText1(0)));
        }

        // The next DELETE asks again; NO keeps the driver.
        {
            Person person([](AskScreen *ask) { QTest::mouseClick(ask->noButton(), Qt::LeftButton); });
            QTest::mouseClick(entry->command1(2), Qt::LeftButton);
            QCOMPARE(person.asked, 1);
            QTRY_VERIFY(!live(QStringLiteral("askshow")));
            QVERIFY(live(QStringLiteral("fahrereingabe")) == entry);
            QCOMPARE(driverSlot(1), QString("Ben\tBlue\t2\t"));
        }

        // And once more with Esc, then the person leaves: Esc closes the
        // entry, Esc the driver menu, which writes the list.
        {
            Person person([this](AskScreen *) { pressEsc(host); });
            QTest::mouseClick(entry->command1(2), Qt::LeftButton);
            QCOMPARE(person.asked, 1);
        }
        QTRY_VERIFY(!live(QStringLiteral("askshow")));
        QVERIFY(live(QStringLiteral("fahrereingabe")));
        pressEsc(host);
        QTRY_VERIFY(!live(QStringLiteral("fahrereingabe")));
        QTRY_VERIFY(menu->drawnLive());
        QCOMPARE(menu->sevLabel2(1)->text().trimmed().left(3), QString("Ben"));
        pressEsc(host);
        QTRY_VERIFY(!live(QStringLiteral("drivermenue")));
        QTRY_VERIFY(live(QStringLiteral("menue")));
        QCOMPARE(zvttest::readAll(driverListPath()), listBefore);

        // On the main menu nothing of any question is left: the host's own
        // background where the dialog was.
        zvttest::settleDisplay(300);
        const QImage mainMenu = displayPicture();
        const QRect dialog((1024 - 513) / 2, (768 - 208) / 2, 513, 208);
        QVERIFY2(zvttest::colourShare(mainMenu.copy(dialog), kBackground) > 0.99,
                 qPrintable(zvttest::keepPicture(mainMenu, "delete-esc-main-menu")));
        QCOMPARE(questionsShown(host), 0);
    }

    void yesOnDeleteQuestion_removesTheDriver()
    {
        DriverMenu *menu = openMenu();
        QVERIFY(menu);
        DriverEntry *entry = openEntry(menu, 1);
        QVERIFY(entry);
        Person person([](AskScreen *ask) { QTest::mouseClick(ask->yesButton(), Qt::LeftButton); });
        QTest::mouseClick(entry->command1(2), Qt::LeftButton);
        QCOMPARE(person.asked, 1);
        QTRY_VERIFY(!live(QStringLiteral("fahrereingabe")));
        QTRY_COMPARE(driverSlot(1), QString("Cid\tGreen\t3\t"));
        QTRY_VERIFY(menu->drawnLive());
        pressEsc(host);
        QTRY_VERIFY(!live(QStringLiteral("drivermenue")));
        const QByteArray list = zvttest::readAll(driverListPath());
        QVERIFY(list.contains("Anna") && list.contains("Cid"));
        QVERIFY(!list.contains("Ben"));
    }
};

QTEST_MAIN(TestDriverDelete)
#include "test_driverdelete.moc"
