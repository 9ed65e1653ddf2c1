// The question and message screens (askshow for askyesno and askchoice,
// infoshow for showerror, updateform for an update offer) closed without
// their buttons, as a person sees it: on the xcb platform under a virtual X
// server (1024 x 768). Whether by Esc (with the typing cursor in a field of
// the screen below, or put back there while the dialog is open), Alt+F4 on
// the program's window, a close event to the dialog, or closed, hidden or
// deleted from outside, the dialog is gone from what the X server shows,
// its action is not taken (a question is no, an update is neither loaded
// nor started), the screen below got neither the Esc nor a click meant for
// it, the window stays open, and the next call asks again.
#include "online/askscreen.h"
#include "online/infoscreen.h"
#include "online/onlinehooks.h"
#include "online/onlineservice.h"
#include "online/register.h"
#include "online/updateform.h"
#include "shell/controls.h"
#include "shell/format.h"
#include "shell/holders.h"
#include "shell/language.h"
#include "shell/screen.h"
#include "shell/screenmanager.h"
#include "shell/startscreen.h"
#include "testsupport.h"
#include "xcbsupport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QtTest>
#include <functional>

using namespace zvt;

namespace {
const QColor kBackground(0x10, 0x70, 0xc0); // far from the dialogs' dark grey

// A screen below the dialogs, like the driver entry: a text field that has
// the focus, a button, and an Esc of its own that it counts.
class BelowScreen : public Screen {
public:
    explicit BelowScreen(QWidget *host) : Screen(QStringLiteral("below"), host)
    {
        field = new QLineEdit(this);
        field->setGeometry(40, 40, 240, 32);
        button = new QPushButton(QStringLiteral("BELOW"), this);
        button->setGeometry(40, 100, 160, 40);
        connect(button, &QPushButton::clicked, this, [this] { ++clicks; });
    }
    bool escape() override
    {
        ++escapes;
        return true;
    }
    QLineEdit *field;
    QPushButton *button;
    int escapes = 0;
    int clicks = 0;
};

Screen *live(const QString &name)
{
    Screen *s = screens().find(name);
    return (s && !s->isClosing()) ? s : nullptr;
}

QImage displayPicture()
{
    return QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
}

// The dialog's controls on the display.
QRect dialogArea(const Screen *d)
{
    const QRect r = d->childrenRect();
    return QRect(d->mapToGlobal(r.topLeft()), r.size());
}

// Dialog screens shown, whatever the manager knows of them.
int dialogsShown(const QWidget *host)
{
    int n = 0;
    for (const Screen *s : host->findChildren<Screen *>(QString(), Qt::FindDirectChildrenOnly))
        if (s->isDialog() && s->isVisible())
            ++n;
    return n;
}

// A person at a dialog: waits until it is drawn whole, keeps what the X
// server shows, then acts. Runs inside the dialog's wait. A dialog still
// open 3 s after the act is noted and closed, so a failing run ends.
struct Person {
    QTimer look;
    QElapsedTimer clock;
    qint64 actedAt = -1;
    int seen = 0;
    bool stayedOpen = false;
    QImage picture;
    QRect area;

    Person(const QString &name, std::function<void(Screen *)> act)
    {
        look.setInterval(30);
        clock.start();
        QObject::connect(&look, &QTimer::timeout, [this, name, act] {
            Screen *d = live(name);
            if (actedAt >= 0 || clock.elapsed() > 15000) {
                if (!d) {
                    look.stop();
                } else if (actedAt < 0 || clock.elapsed() - actedAt > 3000) {
                    stayedOpen = true;
                    look.stop();
                    d->closeScreen();
                }
                return;
            }
            if (!d || !d->drawnLive())
                return;
            ++seen;
            zvttest::settleDisplay();
            picture = displayPicture();
            area = dialogArea(d);
            actedAt = clock.elapsed();
            act(d);
        });
        look.start();
    }
};

// What the dialog's own answer button is: NO, CONTINUE, LATER.
QWidget *refusal(Screen *d)
{
    if (auto *a = qobject_cast<AskScreen *>(d))
        return a->noButton();
    if (auto *i = qobject_cast<InfoScreen *>(d))
        return i->button();
    if (auto *u = qobject_cast<UpdateForm *>(d))
        return u->button(1);
    return nullptr;
}
}

class TestDialogClose : public QObject {
    Q_OBJECT
    StartScreen *host = nullptr;
    BelowScreen *below = nullptr;
    std::unique_ptr<zvttest::TempAppData> app;
    std::unique_ptr<zvttest::ScopedManualClock> clock;
    int closeAsked = 0;
    int started = 0;
    int ended = 0;

    // The dialog of that kind, shown and waited on as the program does; the
    // answer (questions only; false otherwise).
    bool call(const QString &kind)
    {
        if (kind == "question")
            return askyesno(QStringLiteral("DELETE"), QStringLiteral("DELETE DRIVER \"Ben\" FROM THE LIST?"));
        if (kind == "choice")
            return askchoice(QStringLiteral("RESUME"), QStringLiteral("A RACE WAS CUT OFF."), QStringLiteral("RESUME"),
                             QStringLiteral("DISCARD"));
        if (kind == "message") {
            showerror(QStringLiteral("DRIVER.LST"), QStringLiteral("THE LIST COULD NOT BE SAVED"));
            return false;
        }
        tempform().tempupdate.caption = QStringLiteral("0\t1"); // a newer version, offered
        screens().showModal(QStringLiteral("updateform"));
        return false;
    }

    static QString screenOf(const QString &kind)
    {
        return kind == "message" ? QStringLiteral("infoshow")
            : kind == "update"   ? QStringLiteral("updateform")
                                 : QStringLiteral("askshow");
    }

    void clickBelow()
    {
        const QPoint at = below->button->mapTo(host, below->button->rect().center());
        QTest::mouseClick(host->windowHandle(), Qt::LeftButton, {}, at);
    }

private slots:
    void initTestCase()
    {
        if (!zvttest::onRealDisplay())
            QSKIP("needs the xcb platform (run through CTest, under Xvfb)");
        // One program window for all the cases.
        host = new StartScreen;
        host->setWindowFlag(Qt::FramelessWindowHint, true);
        host->mayClose = [this] {
            ++closeAsked;
            return false; // the test's window stays
        };
        QPalette pal = host->palette();
        pal.setColor(QPalette::Window, kBackground);
        host->setPalette(pal);
        host->setGeometry(0, 0, 1024, 768);
        host->show();
        QVERIFY(QTest::qWaitForWindowExposed(host));
        host->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(host));
    }
    void cleanupTestCase()
    {
        delete host;
        host = nullptr;
    }

    void init()
    {
        // Fades take no time: what is drawn is drawn at once all the same.
        clock = std::make_unique<zvttest::ScopedManualClock>();
        app = std::make_unique<zvttest::TempAppData>();
        QVERIFY(app->installShippedLanguage());
        configform().setupdata[11] = "2"; // English
        loadlanguage();
        closeAsked = started = ended = 0;
        clearProgramEnding();
        resetOnlineHooks();
        onlineHooks().startProgram = [this](const QString &) { return ++started > 0; };
        onlineHooks().endProgram = [this] {
            ++ended;
            // The program would end here; the offer goes so its caller returns.
            if (Screen *u = live(QStringLiteral("updateform")))
                u->closeScreen();
        };
        online().downloader().clearRequested();

        QVERIFY(host->isVisible());
        screens().setHost(host);
        screens().setScreenSize(1024, 768);
        registerOnlineScreens();
        screens().registerScreen(QStringLiteral("below"), [](QWidget *h) { return new BelowScreen(h); });
        below = static_cast<BelowScreen *>(screens().show(QStringLiteral("below")));
        QVERIFY(below);
        QTRY_VERIFY(below->drawnLive());
        below->field->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(below->field));
    }

    void cleanup()
    {
        screens().reset();
        below = nullptr;
        resetOnlineHooks();
        app.reset();
        clock.reset();
    }

    void closedWithoutItsButtons_goneNotTakenAndAsksAgain_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("way");
        const QStringList kinds{"question", "choice", "message", "update"};
        const QStringList ways{"Esc", "Esc, focus put back below", "Alt+F4", "close event", "closed from outside",
                               "hidden from outside", "deleted from outside"};
        for (const QString &kind : kinds)
            for (const QString &way : ways)
                QTest::newRow(qPrintable(kind + ": " + way)) << kind << way;
    }
    void closedWithoutItsButtons_goneNotTakenAndAsksAgain()
    {
        QFETCH(QString, kind);
        QFETCH(QString, way);
        const QString name = screenOf(kind);
        zvttest::settleDisplay();
        const QImage without = displayPicture();

        bool focusTaken = false;
        bool windowStayed = false;
        Person person(name, [&](Screen *d) {
            focusTaken = QApplication::focusWidget() == d;
            clickBelow(); // meant for the screen below: it must not get there
            if (way == "Esc") {
                QTest::keyClick(host->windowHandle(), Qt::Key_Escape);
            } else if (way == "Esc, focus put back below") {
                below->field->setFocus();
                QTest::keyClick(host->windowHandle(), Qt::Key_Escape);
            } else if (way == "Alt+F4") {
                // What the window manager sends for Alt+F4: a close of the window.
                host->windowHandle()->close();
                windowStayed = host->isVisible();
            } else if (way == "close event") {
                static_cast<QWidget *>(d)->close();
            } else if (way == "closed from outside") {
                d->closeScreen();
            } else if (way == "hidden from outside") {
                d->hide();
            } else {
                delete d;
            }
        });
        const bool answer = call(kind);

        QCOMPARE(person.seen, 1);
        QVERIFY2(!person.stayedOpen, "the dialog stayed open");
        QVERIFY(focusTaken);
        // Its action not taken.
        QCOMPARE(answer, false);
        QVERIFY(online().downloader().requested().isEmpty());
        QCOMPARE(started, 0);
        QCOMPARE(ended, 0);
        // Gone, and the screen below got nothing meant for it.
        QTRY_VERIFY(!live(name));
        QCOMPARE(dialogsShown(host), 0);
        QVERIFY(!Screen::activeDialog());
        QCOMPARE(below->escapes, 0);
        QCOMPARE(below->clicks, 0);
        QVERIFY(live(QStringLiteral("below")));
        QVERIFY(host->isVisible());
        if (way == "Alt+F4") {
            QVERIFY(windowStayed);
            QCOMPARE(closeAsked, 0); // the dialog took the close, not the program
        }
        // The typing cursor back where it was.
        if (way != "deleted from outside")
            QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(below->field));
        // Nothing of it left on the display.
        QVERIFY(zvttest::differingShare(person.picture.copy(person.area), without.copy(person.area)) > 0.3);
        zvttest::settleDisplay(300);
        const QImage after = displayPicture();
        const double inArea = zvttest::differingShare(after.copy(person.area), without.copy(person.area));
        const double whole = zvttest::differingShare(after, without);
        if (inArea >= 0.01 || whole >= 0.01)
            qInfo("after: %s", qPrintable(zvttest::keepPicture(after, "dialog-closed-" + kind)));
        QVERIFY2(inArea < 0.01, qPrintable(QStringLiteral("%1 % of the dialog's place still differs")
                                               .arg(inArea * 100, 0, 'f', 1)));
        QVERIFY2(whole < 0.01, qPrintable(QString::number(whole)));

        // The next call asks again; its own button answers it.
        Person again(name, [](Screen *d) { QTest::mouseClick(refusal(d), Qt::LeftButton); });
        QCOMPARE(call(kind), false);
        QCOMPARE(again.seen, 1);
        QVERIFY(!again.stayedOpen);
        QTRY_VERIFY(!live(name));
        if (kind == "question" || kind == "choice") {
            // And a yes is still a yes.
            Person yes(name, [](Screen *d) { QTest::mouseClick(qobject_cast<AskScreen *>(d)->yesButton(), Qt::LeftButton); });
            QCOMPARE(call(kind), true);
            QCOMPARE(yes.seen, 1);
        }
        QCOMPARE(below->escapes, 0);
        QCOMPARE(below->clicks, 0);
        // With no dialog open, the screen below has its input again.
        clickBelow();
        QCOMPARE(below->clicks, 1);
    }

    void secondQuestionWhileOneIsOpen_isNo()
    {
        bool second = true;
        Person person(QStringLiteral("askshow"), [&](Screen *) {
            second = askyesno(QStringLiteral("ZVT"), QStringLiteral("END THE PROGRAM?"));
        });
        // The first question is still open after the second returned; the
        // failsafe closes it unanswered.
        QCOMPARE(call(QStringLiteral("question")), false);
        QCOMPARE(second, false);
        QVERIFY(person.stayedOpen);
        QTRY_VERIFY(!live(QStringLiteral("askshow")));
    }

    void messageOverAQuestion_hasTheWindowUntilItCloses()
    {
        // A message that comes up while a question waits (a failed save
        // reported by a timer): Esc closes the message first, then the
        // question, which answers no.
        int messages = 0;
        bool messageFirst = false;
        Person person(QStringLiteral("askshow"), [&](Screen *ask) {
            Person onTop(QStringLiteral("infoshow"), [&](Screen *info) {
                ++messages;
                messageFirst = Screen::activeDialog() == info;
                QTest::keyClick(host->windowHandle(), Qt::Key_Escape);
            });
            showerror(QStringLiteral("DRIVER.LST"), QStringLiteral("THE LIST COULD NOT BE SAVED"));
            QVERIFY(live(QStringLiteral("askshow")) == ask);
            QVERIFY(Screen::activeDialog() == ask);
            QTest::keyClick(host->windowHandle(), Qt::Key_Escape);
        });
        QCOMPARE(call(QStringLiteral("question")), false);
        QCOMPARE(messages, 1);
        QVERIFY(messageFirst);
        QVERIFY(!person.stayedOpen);
        QCOMPARE(below->escapes, 0);
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(below->field));
    }

    void unsupportedVersion_EscKeepsTheOffer()
    {
        // A version that must be updated: Esc does not pass the offer by.
        tempform().tempupdate.caption = QStringLiteral("1\t0");
        bool stayed = false;
        Person person(QStringLiteral("updateform"), [&](Screen *d) {
            QTest::keyClick(host->windowHandle(), Qt::Key_Escape);
            stayed = live(QStringLiteral("updateform")) == d;
            QTest::mouseClick(refusal(d), Qt::LeftButton); // END PROGRAM
        });
        screens().showModal(QStringLiteral("updateform"));
        QVERIFY(stayed);
        QCOMPARE(ended, 1);
        QCOMPARE(below->escapes, 0);
    }
};

QTEST_MAIN(TestDialogClose)
#include "test_dialogclose.moc"
