// The driver menu's four groups as a person uses them, on the xcb platform
// under a virtual X server (1024 x 768): turning the groups by touch, mouse
// and keys; adding, editing (real and on-screen keyboard, flag sheet),
// deleting and exchanging drivers of group 3. The written DRIVER.LST has
// them in slots 12 to 17 and every other line as it was, byte for byte.
#include "drivers/driverentry.h"
#include "drivers/driverlist.h"
#include "drivers/drivermenu.h"
#include "drivers/register.h"
#include "online/askscreen.h"
#include "online/register.h"
#include "shell/controls.h"
#include "shell/holders.h"
#include "shell/keyboard.h"
#include "shell/keyboardnav.h"
#include "shell/language.h"
#include "shell/screen.h"
#include "shell/screenmanager.h"
#include "shell/startscreen.h"
#include "shell/textfile.h"
#include "testsupport.h"
#include "xcbsupport.h"

#include <QApplication>
#include <QPointingDevice>
#include <QtTest>

using namespace zvt;

namespace {
const QColor kPicked(15, 112, 132);

class StubScreen : public Screen {
public:
    using Screen::Screen;
};

Screen *live(const QString &name)
{
    Screen *s = screens().find(name);
    return (s && !s->isClosing()) ? s : nullptr;
}

QWidget *focus()
{
    return QApplication::focusWidget();
}

// A finger on the control's middle: the touch screen's press and release,
// through the window as the X server hands them over.
void touch(QWidget *w)
{
    static QPointingDevice *screen = QTest::createTouchDevice();
    QWindow *window = w->window()->windowHandle();
    const QPoint at = w->mapTo(w->window(), w->rect().center());
    QTest::touchEvent(window, screen).press(0, at);
    QTest::touchEvent(window, screen).release(0, at);
}

// The driver's name a row shows (its first line, without the blanks).
QString rowName(const DriverMenu *m, int row)
{
    return m->sevLabel2(row)->text().section(QChar(QChar::LineSeparator), 0, 0).trimmed();
}

QString title(const DriverMenu *m)
{
    return m->roLabel2()->caption();
}

// The file's lines as bytes (each ended by CR LF).
QList<QByteArray> fileLines()
{
    QList<QByteArray> lines = zvttest::readAll(driverListPath()).split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    for (QByteArray &l : lines)
        l.chop(l.endsWith('\r') ? 1 : 0);
    return lines;
}

// Answers the question screen with YES once it is drawn; runs inside the
// question's wait. A question nobody answered is closed after 15 s.
struct SaysYes {
    QTimer look;
    QElapsedTimer clock;
    int asked = 0;
    SaysYes()
    {
        clock.start();
        look.setInterval(30);
        QObject::connect(&look, &QTimer::timeout, [this] {
            auto *ask = qobject_cast<AskScreen *>(live(QStringLiteral("askshow")));
            if (ask && clock.elapsed() > 15000) {
                ask->closeScreen();
                return;
            }
            if (!ask || !ask->drawnLive())
                return;
            ++asked;
            look.stop();
            QTest::mouseClick(ask->yesButton(), Qt::LeftButton);
        });
        look.start();
    }
};
}

class TestDriverGroups : public QObject {
    Q_OBJECT
    StartScreen *host = nullptr;
    std::unique_ptr<zvttest::TempAppData> app;
    QList<QByteArray> linesBefore;

    void key(int k, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        QTest::keyClick(host->windowHandle(), Qt::Key(k), m);
    }

    bool tabTo(QWidget *target, int most = 40)
    {
        for (int i = 0; i < most && focus() != target; ++i)
            key(Qt::Key_Tab);
        return focus() == target;
    }

    DriverMenu *openMenu()
    {
        auto *m = qobject_cast<DriverMenu *>(screens().show(QStringLiteral("drivermenue")));
        if (!m || !QTest::qWaitFor([m] { return m->drawnLive() && !m->Timer1.isActive(); }))
            return nullptr;
        return m;
    }

    // The entry once it is drawn and its flag sheet full.
    static DriverEntry *entryReady()
    {
        DriverEntry *e = nullptr;
        if (!QTest::qWaitFor([&e] {
                e = qobject_cast<DriverEntry *>(live(QStringLiteral("fahrereingabe")));
                return e && e->drawnLive();
            }))
            return nullptr;
        e->finishLoading();
        return QTest::qWaitFor([e] { return e->command1(0)->isEnabled(); }) ? e : nullptr;
    }

    // Taps the on-screen key that shows this caption.
    static bool tap(DriverEntry *e, const QString &caption)
    {
        for (KeyButton *k : e->keybframe()->findChildren<KeyButton *>())
            if (k->caption() == caption && k->isVisible()) {
                touch(k);
                return true;
            }
        return false;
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
        setKeyboardInUse(false);
        host = new StartScreen;
        host->setWindowFlag(Qt::FramelessWindowHint, true);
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

        // Three flags; the sheet offers them in this order.
        QDir().mkpath(app->zvt("_FLAGGEN"));
        const QList<QPair<QString, QColor>> flags{{"aa.png", Qt::red}, {"bb.png", Qt::blue}, {"cc.png", Qt::green}};
        for (const auto &f : flags) {
            QImage img(20, 12, QImage::Format_RGB32);
            img.fill(f.second);
            QVERIFY(img.save(app->zvt("_FLAGGEN/" + f.first), "PNG"));
        }
        // Group 1 half full, group 2 full, group 3 with four drivers, group 4
        // with two and a hand-edited line of three TABs.
        const QStringList lines{"Anna\tRed\t1\taa.png", "Ben\tBlue\t2\t", "Cid\tGreen\t3\t", "", "", "",
                                "Gia\tF40\t1\t", "Hal\tGT40\t2\t", "Ivo\tMini\t3\t", "Jan\tZ4\t4\t", "Kai\tM3\t5\t",
                                "Lou\tA110\t6\t",
                                "Clara\tAlfa\t1\tbb.png", "Dario\tLancia\t2\t", "Elin\tSaab\t3\tcc.png",
                                "Femi\tMini\t4\t", "", "",
                                "Gus\tTVR\t5\t", "Hilde\tBMW\t\t", "\t\t\t", "", "", ""};
        QVERIFY(writeTextLines(driverListPath(), lines));
        loaddriverlist();
        QVERIFY(savedriverlist()); // the file as the program writes it
        linesBefore = fileLines();
        QCOMPARE(linesBefore.size(), 24);
    }

    void cleanup()
    {
        screens().reset();
        delete host;
        host = nullptr;
        app.reset();
        setKeyboardInUse(false);
    }

    // Mouse, finger and keys turn the groups, round from 4 to 1 and back;
    // the rows show the group's own slots each time.
    void turning_byMouseTouchAndKeys_rowsFollowAndGoRound()
    {
        DriverMenu *m = openMenu();
        QVERIFY(m);
        QCOMPARE(title(m), QString("DRIVER GROUP 1"));
        QCOMPARE(rowName(m, 0), QString("Anna"));
        // The arrows sit on the bar's two ends and are drawn there.
        QCOMPARE(m->previousGroupButton()->geometry().left(), m->roLabel2()->geometry().left());
        QCOMPARE(m->nextGroupButton()->geometry().right(), m->roLabel2()->geometry().right());
        QCOMPARE(m->previousGroupButton()->y(), m->roLabel2()->y());
        zvttest::settleDisplay();
        QVERIFY(zvttest::differingShare(zvttest::xServerPicture(m->nextGroupButton()),
                                        zvttest::ownRendering(m->nextGroupButton()))
                < 0.02);

        // Opened by the pointer, the menu itself takes PageUp and PageDown.
        key(Qt::Key_PageDown);
        QCOMPARE(title(m), QString("DRIVER GROUP 2"));
        key(Qt::Key_PageUp);
        QCOMPARE(title(m), QString("DRIVER GROUP 1"));

        QTest::mouseClick(m->nextGroupButton(), Qt::LeftButton);
        QCOMPARE(title(m), QString("DRIVER GROUP 2"));
        QCOMPARE(rowName(m, 5), QString("Lou"));
        touch(m->nextGroupButton());
        QCOMPARE(title(m), QString("DRIVER GROUP 3"));
        QCOMPARE(rowName(m, 0), QString("Clara"));
        QVERIFY(m->Image1(0)->hasPicture());
        QVERIFY(!m->Image1(1)->hasPicture());
        QCOMPARE(m->sevLabel1(3)->text(), QString("4"));
        QVERIFY(m->sevLabel2(4)->text().isEmpty());
        touch(m->previousGroupButton());
        QCOMPARE(title(m), QString("DRIVER GROUP 2"));

        key(Qt::Key_PageDown);
        QCOMPARE(title(m), QString("DRIVER GROUP 3"));
        key(Qt::Key_PageDown);
        QCOMPARE(title(m), QString("DRIVER GROUP 4"));
        QCOMPARE(rowName(m, 1), QString("Hilde"));
        QVERIFY(m->sevLabel1(1)->text().isEmpty());
        key(Qt::Key_PageDown);
        QCOMPARE(title(m), QString("DRIVER GROUP 1"));
        key(Qt::Key_PageUp);
        QCOMPARE(title(m), QString("DRIVER GROUP 4"));
        QCOMPARE(rowName(m, 0), QString("Gus"));
        QVERIFY(rowName(m, 3).isEmpty());

        // Tab reaches the arrows after "+"; Left and Right there turn the
        // group and leave the focus on the arrow; Up and Down leave it.
        key(Qt::Key_Tab);
        QCOMPARE(focus(), m->roLabel3());
        key(Qt::Key_Tab);
        QCOMPARE(focus(), m->previousGroupButton());
        key(Qt::Key_Left);
        QCOMPARE(title(m), QString("DRIVER GROUP 3"));
        QCOMPARE(focus(), m->previousGroupButton());
        key(Qt::Key_Tab);
        QCOMPARE(focus(), m->nextGroupButton());
        key(Qt::Key_Right);
        key(Qt::Key_Right);
        QCOMPARE(title(m), QString("DRIVER GROUP 1"));
        key(Qt::Key_Return);
        QCOMPARE(title(m), QString("DRIVER GROUP 2"));
        key(Qt::Key_Down);
        QVERIFY2(focus() != m->nextGroupButton() && focus() != m->previousGroupButton(), qPrintable(focus()->objectName()));
        QCOMPARE(title(m), QString("DRIVER GROUP 2"));
        key(Qt::Key_Left); // on a row: no turn
        QCOMPARE(title(m), QString("DRIVER GROUP 2"));
        // What the X server shows of the bar has the group's number.
        zvttest::settleDisplay();
        zvttest::keepPicture(zvttest::xServerPicture(m->roLabel2()), "driver-groups-bar");

        // Modified PageDown is no turn.
        key(Qt::Key_PageDown, Qt::ControlModifier);
        QCOMPARE(title(m), QString("DRIVER GROUP 2"));

        // Leaving after only turning writes the list unchanged.
        key(Qt::Key_Escape);
        QTRY_VERIFY(!live(QStringLiteral("drivermenue")));
        QCOMPARE(fileLines(), linesBefore);
    }

    void groupThree_addEditDeleteSwitch_keepsEveryOtherLineByteForByte()
    {
        DriverMenu *m = openMenu();
        QVERIFY(m);
        touch(m->nextGroupButton());
        touch(m->nextGroupButton());
        QCOMPARE(title(m), QString("DRIVER GROUP 3"));

        // "+": the group's first free slot, 16, typed on the real keyboard.
        touch(m->roLabel3());
        DriverEntry *e = entryReady();
        QVERIFY(e);
        QCOMPARE(e->slot(), 16);
        QVERIFY(e->sevText1(0)->text().isEmpty());
        QTest::keyClicks(e->sevText1(0), "Ida");
        touch(e->flagge(0));
        touch(e->regler(6));
        touch(e->command1(1)); // SAVE
        QTRY_VERIFY(!live(QStringLiteral("fahrereingabe")));
        QCOMPARE(driverSlot(16), QString("Ida\t\t6\taa.png"));
        QCOMPARE(rowName(m, 4), QString("Ida"));
        QVERIFY(m->Image1(4)->hasPicture());
        QCOMPARE(driverSlot(4), QString()); // group 1's free slot untouched

        // Edit slot 13: the car on the on-screen keyboard, a flag from the sheet.
        touch(m->roLabel1(1));
        e = entryReady();
        QVERIFY(e);
        QCOMPARE(e->slot(), 13);
        QCOMPARE(e->sevText1(0)->text(), QString("Dario"));
        QCOMPARE(e->sevText1(1)->text(), QString("Lancia"));
        QCOMPARE(e->chosenController(), QString("2"));
        QVERIFY(e->chosenFlag().isEmpty());
        touch(e->command1(3)); // KEYB
        QVERIFY(e->keyboardShown());
        for (const char *caption : {"ENT", "SP", "G", "T"})
            QVERIFY2(tap(e, caption), caption);
        QCOMPARE(e->sevText1(1)->text(), QString("Lancia GT"));
        touch(e->command1(3)); // FLAGS
        touch(e->flagge(2));
        QCOMPARE(e->chosenFlag(), QString("cc.png"));
        touch(e->command1(1));
        QTRY_VERIFY(!live(QStringLiteral("fahrereingabe")));
        QCOMPARE(driverSlot(13), QString("Dario\tLancia GT\t2\tcc.png"));
        QCOMPARE(m->sevLabel2(1)->text().section(QChar(QChar::LineSeparator), 1).trimmed(), QString("Lancia GT"));
        QVERIFY(m->Image1(1)->hasPicture());

        // "+" then CANCEL: slot 17 is free again, and the next "+" opens it.
        for (int round = 0; round < 2; ++round) {
            touch(m->roLabel3());
            e = entryReady();
            QVERIFY(e);
            QCOMPARE(e->slot(), 17);
            QCOMPARE(m->sevLabel2(5)->text(), DriverMenu::inUseMark());
            touch(e->command1(0)); // CANCEL
            QTRY_VERIFY(!live(QStringLiteral("fahrereingabe")));
            QVERIFY2(m->sevLabel2(5)->text().isEmpty(), "the in-use mark stayed on the row");
        }

        // Delete slot 12: the group's drivers move up, group 4's stay.
        touch(m->roLabel1(0));
        e = entryReady();
        QVERIFY(e);
        QCOMPARE(e->slot(), 12);
        {
            SaysYes person;
            touch(e->command1(2)); // DELETE
            QCOMPARE(person.asked, 1);
        }
        QTRY_VERIFY(m->sliding());
        key(Qt::Key_PageDown); // the group stays while the row slides
        QCOMPARE(title(m), QString("DRIVER GROUP 3"));
        QTRY_VERIFY(!m->sliding());
        QCOMPARE(tempform().fahrerlist.mid(12, 7),
                 QStringList({"Dario\tLancia GT\t2\tcc.png", "Elin\tSaab\t3\tcc.png", "Femi\tMini\t4\t",
                              "Ida\t\t6\taa.png", "\t\t\t", "", "Gus\tTVR\t5\t"}));
        const QStringList shown{rowName(m, 0), rowName(m, 1), rowName(m, 2), rowName(m, 3)};
        QCOMPARE(shown, QStringList({"Dario", "Elin", "Femi", "Ida"}));
        QVERIFY(m->Image1(3)->hasPicture() && !m->Image1(2)->hasPicture());
        QVERIFY(m->sevLabel2(5)->text().isEmpty());

        // Exchange rows 0 and 2: the drivers change slots, the labels stay.
        touch(m->command2());
        QCOMPARE(m->switchon(), 1);
        touch(m->roLabel1(0));
        QCOMPARE(m->roLabel1(0)->gradientStart(), kPicked);
        touch(m->roLabel1(2));
        QCOMPARE(m->switchon(), 0);
        QCOMPARE(driverSlot(12), QString("Femi\tMini\t2\t"));
        QCOMPARE(driverSlot(14), QString("Dario\tLancia GT\t4\tcc.png"));
        QCOMPARE(rowName(m, 0), QString("Femi"));
        QCOMPARE(rowName(m, 2), QString("Dario"));

        // MENU writes the file: group 3 in lines 12 to 17, the rest unchanged.
        touch(m->command1());
        QTRY_VERIFY(!live(QStringLiteral("drivermenue")));
        const QList<QByteArray> after = fileLines();
        QCOMPARE(after.size(), 24);
        QCOMPARE(after.mid(0, 12), linesBefore.mid(0, 12));
        QCOMPARE(after.mid(18), linesBefore.mid(18));
        QCOMPARE(after.mid(12, 6), QList<QByteArray>({"Femi\tMini\t2\t", "Elin\tSaab\t3\tcc.png",
                                                      "Dario\tLancia GT\t4\tcc.png", "Ida\t\t6\taa.png", "\t\t\t",
                                                      ""}));
    }

    // The keys alone: to group 3, a driver's entry, typing, SAVE, and the
    // focus back on that driver's row.
    void keysAlone_editADriverOfGroupThree_focusComesBackToItsRow()
    {
        DriverMenu *m = openMenu();
        QVERIFY(m);
        key(Qt::Key_Tab);
        QVERIFY(keyboardInUse());
        key(Qt::Key_PageDown);
        key(Qt::Key_PageDown);
        QCOMPARE(title(m), QString("DRIVER GROUP 3"));
        QVERIFY(tabTo(m->roLabel1(2)));
        key(Qt::Key_Return);
        DriverEntry *e = entryReady();
        QVERIFY(e);
        QCOMPARE(e->slot(), 14);
        QTRY_COMPARE(focus(), static_cast<QWidget *>(e->sevText1(0)));
        key(Qt::Key_End);
        key(Qt::Key_A);
        QCOMPARE(e->sevText1(0)->text(), QString("Elina"));
        QTRY_VERIFY(e->command1(1)->isEnabled());
        QVERIFY(tabTo(e->command1(1), 300));
        key(Qt::Key_Return); // SAVE
        QTRY_VERIFY(!live(QStringLiteral("fahrereingabe")));
        QCOMPARE(driverSlot(14), QString("Elina\tSaab\t3\tcc.png"));
        QCOMPARE(rowName(m, 2), QString("Elina"));
        QTRY_COMPARE(focus(), static_cast<QWidget *>(m->roLabel1(2)));
        // Turning from the row keeps the focus on it.
        key(Qt::Key_PageUp);
        QCOMPARE(title(m), QString("DRIVER GROUP 2"));
        QCOMPARE(focus(), static_cast<QWidget *>(m->roLabel1(2)));
        key(Qt::Key_Escape);
        QTRY_VERIFY(!live(QStringLiteral("drivermenue")));
        QList<QByteArray> expected = linesBefore;
        expected[14] = "Elina\tSaab\t3\tcc.png";
        QCOMPARE(fileLines(), expected);
    }

    // A pick stays with its slot while the groups turn: a driver of group 3
    // exchanged with one of group 1, the group the race grid takes.
    void switch_acrossGroups_exchangesTheTwoSlots()
    {
        DriverMenu *m = openMenu();
        QVERIFY(m);
        QTest::mouseClick(m->command2(), Qt::LeftButton);
        key(Qt::Key_PageDown);
        key(Qt::Key_PageDown);
        QTest::mouseClick(m->roLabel1(3), Qt::LeftButton); // Femi, slot 15
        QCOMPARE(m->roLabel1(3)->gradientStart(), kPicked);
        key(Qt::Key_PageDown);
        QCOMPARE(title(m), QString("DRIVER GROUP 4"));
        for (int n = 0; n < DriverMenu::rows; ++n)
            QVERIFY2(m->roLabel1(n)->gradientStart() != kPicked, "a pick of group 3 shown on group 4");
        key(Qt::Key_PageUp);
        QCOMPARE(m->roLabel1(3)->gradientStart(), kPicked);
        QCOMPARE(m->switchon(), 1);
        QVERIFY(!m->command1()->isEnabled()); // no leaving with a pick open
        key(Qt::Key_PageUp);
        key(Qt::Key_PageUp);
        QCOMPARE(title(m), QString("DRIVER GROUP 1"));
        QTest::mouseClick(m->roLabel1(1), Qt::LeftButton); // Ben, slot 1
        QCOMPARE(m->switchon(), 0);
        QCOMPARE(driverSlot(1), QString("Femi\tMini\t2\t"));
        QCOMPARE(driverSlot(15), QString("Ben\tBlue\t4\t"));
        QCOMPARE(title(m), QString("DRIVER GROUP 1"));
        QCOMPARE(rowName(m, 1), QString("Femi"));
        for (int n = 0; n < DriverMenu::rows; ++n)
            QVERIFY(m->roLabel1(n)->gradientStart() != kPicked);
        key(Qt::Key_Escape);
        QTRY_VERIFY(!live(QStringLiteral("drivermenue")));
        QList<QByteArray> expected = linesBefore;
        expected[1] = "Femi\tMini\t2\t";
        expected[15] = "Ben\tBlue\t4\t";
        QCOMPARE(fileLines(), expected);
    }
};

QTEST_MAIN(TestDriverGroups)
#include "test_drivergroups.moc"
