/*
 * Drives the driver menu ("drivermenue") and the driver entry ("fahrereingabe") through clicks,
 * hover events and direct calls, then checks the slots in tempform().fahrerlist and what the rows
 * show. World builds the setting for each test: a host widget sized to the screen, the screen
 * manager with the driver screens and a plain "menue" screen, language texts named T1 to T20, and
 * a flags folder. A test opens the menu and clicks a row or "+". The menu then puts the slot
 * number into tempform().driverEntry.caption and shows the entry. When the entry closes, that
 * caption carries CANCEL or the record saved. The slide of a deleted row and the scroll of the
 * flag sheet are advanced by hand through slideStep and scrollStep.
 */
#include "drivers/driverlist.h"
#include "drivers/drivermenu.h"
#include "drivers/driverentry.h"
#include "shell/keyboard.h"
#include "drivers/register.h"
#include "shell/controls.h"
#include "shell/holders.h"
#include "shell/screen.h"
#include "shell/screenmanager.h"
#include "shell/textfile.h"
#include "testsupport.h"

#include <QDir>
#include <QImage>
#include <QtTest>

using namespace zvt;

namespace {
// What a row's text label holds while its slot is open in the entry.
const QString kLF = QStringLiteral("\n");

// A program window with the driver screens, a stand-in main menu, language
// texts that name their number, and a flags folder.
struct World {
    zvttest::TempAppData app;
    zvttest::ScopedManualClock clock;
    QWidget host;

    // The default 1024 x 768 is the size at which a deleted row slides one pixel per step; the
    // layout tests pass 1280 x 1024.
    explicit World(int w = 1024, int h = 768)
    {
        host.resize(w, h);
        screens().setHost(&host);
        screens().setScreenSize(w, h);
        screens().setProgrammed(true);
        registerDriversScreens();
        // Leaving the menu goes to "menue", so a plain Screen is registered under that name.
        screens().registerScreen("menue", [](QWidget *hh) { return new Screen("menue", hh); });
        // Index 0 is the header, then "T1" to "T20", so a caption of "T12" shows that text 12 was
        // used.
        QStringList texts{"HEADER"};
        for (int i = 1; i <= 20; ++i)
            texts << QStringLiteral("T%1").arg(i);
        configform().langlist = texts;
        QDir().mkpath(app.zvt("_FLAGGEN"));
        host.show();
    }
    ~World() { screens().reset(); }

    // Writes a 20 x 10 PNG of one colour into _FLAGGEN, where the menu and the entry look for
    // flags.
    void flag(const QString &name, QColor c = Qt::red)
    {
        QImage img(20, 10, QImage::Format_RGB32);
        img.fill(c);
        QVERIFY(img.save(app.zvt("_FLAGGEN/" + name), "PNG"));
    }

    void drivers(const QStringList &lines)
    {
        // Pads to 24 lines so every group has its slots in the file; the list is then loaded from
        // disk, not set in memory.
        QStringList all = lines;
        while (all.size() < 24)
            all << QString();
        QVERIFY(writeTextLines(app.zvt("DRIVER.LST"), all));
        loaddriverlist();
    }

    DriverMenu *openMenu()
    {
        auto *m = qobject_cast<DriverMenu *>(screens().show("drivermenue"));
        // The menu counts as open once its opacity reaches 225; a menu that never gets there
        // yields null.
        if (m && !QTest::qWaitFor([m] { return m->opacity() == 225; }))
            return nullptr;
        return m;
    }

    DriverEntry *entry(bool loaded = true)
    {
        auto *e = qobject_cast<DriverEntry *>(screens().find("fahrereingabe"));
        // Waits for opacity 240; with loaded set, finishLoading ends the loading state, during
        // which the entry's buttons stay disabled.
        if (!e || !QTest::qWaitFor([e] { return e->opacity() == 240; }))
            return nullptr;
        if (loaded)
            e->finishLoading();
        return e;
    }
};

void click(QWidget *w)
{
    // A left click at the centre, so controls that act on position get a point inside them.
    QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
}

void enter(QWidget *w)
{
    // Sent directly, so hover handlers run without moving the real pointer.
    QEnterEvent ev(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
    QCoreApplication::sendEvent(w, &ev);
}

void leave(QWidget *w)
{
    QEvent ev(QEvent::Leave);
    QCoreApplication::sendEvent(w, &ev);
}
}

class TestDriverScreens : public QObject {
    Q_OBJECT
private slots:
    void menu_showsGroupOneWithCaptionsAndFlags()
    {
        World w;
        w.flag("germany.png");
        // Pictures in the data folder and in the root, so that a flag name leading out of _FLAGGEN
        // would find something to load.
        QImage(8, 8, QImage::Format_RGB32).save(w.app.zvt("secret.png"));
        QImage(8, 8, QImage::Format_RGB32).save(w.app.root() + "/secret.png");
        w.drivers({"Jörg\tGT40\t3\tgermany.png", "Ann\t\t2\tremoved.png", "\t\t\t", "Bob\tMini\t4\t..\\..\\secret.png",
                   "Cid\t\t5\t../../secret.png", "Dan\t\tA\tC:\\secret.png"});
        DriverMenu *m = w.openMenu();
        QVERIFY(m);
        QCOMPARE(m->roLabel4()->caption(), QString(15, ' ') + "T1");
        QCOMPARE(m->roLabel2()->caption(), QString("DRIVER GROUP 1"));
        QCOMPARE(m->command2()->caption(), QString("T12"));
        QCOMPARE(m->command1()->caption(), QString("T11"));
        QCOMPARE(m->roLabel3()->caption(), QString("+"));
        // Name and car each get 15 leading blanks and sit on two lines joined by a line separator;
        // a record without a car shows only the name line.
        QCOMPARE(m->sevLabel2(0)->text(), QString(15, ' ') + "Jörg" + QChar(QChar::LineSeparator) + QString(15, ' ') + "GT40");
        QCOMPARE(m->sevLabel1(0)->text(), QString("3"));
        QVERIFY(m->Image1(0)->hasPicture());
        QCOMPARE(m->sevLabel2(1)->text(), QString(15, ' ') + "Ann");
        QVERIFY(!m->Image1(1)->hasPicture());                          // flag file gone
        QCOMPARE(driverSlot(1), QString("Ann\t\t2\tremoved.png"));      // field kept
        // withoutBlanks strips that padding; a record of three TABs shows nothing, like a free
        // slot.
        QVERIFY(DriverMenu::withoutBlanks(m->sevLabel2(2)->text()).isEmpty()); // three TABs look free
        for (int n = 3; n <= 5; ++n)
            QVERIFY2(!m->Image1(n)->hasPicture(), "a flag name with a path loads nothing");
        // 128, 0, 0 is the gradient of an unpicked row.
        QCOMPARE(m->roLabel1(0)->gradientStart(), QColor(128, 0, 0));
    }

    void clickFreeSlot5_withDriversIn0And1_opensSlot2()
    {
        World w;
        w.drivers({"A\t\t1\t", "B\t\t2\t"});
        DriverMenu *m = w.openMenu();
        QVERIFY(m);
        // Slot 5 is free, but the entry opens on the group's first free slot, 2, whose number goes
        // into the caption.
        click(m->sevLabel2(5));
        QCOMPARE(tempform().driverEntry.caption, QString("2"));
        QCOMPARE(m->sevLabel2(2)->text(), kLF); // in use while the entry is open
        // schalter1 reads 1 and the menu stays disabled while the entry is open.
        QCOMPARE(m->schalter1(), 1);
        QVERIFY(!m->isEnabled());
        DriverEntry *e = w.entry();
        QVERIFY(e);
        QCOMPARE(e->slot(), 2);
        // Opening a free slot writes three TABs into it at once.
        QCOMPARE(driverSlot(2), QString("\t\t\t")); // a free slot becomes three TABs
    }

    void entryClosedFromOutside_keepsTheDriver()
    {
        World w;
        w.drivers({"A\tF40\t1\tde.gif", "B\tGT40\t2\t"});
        DriverMenu *m = w.openMenu();
        QVERIFY(m);
        click(m->sevLabel2(1));
        DriverEntry *e = w.entry();
        QVERIFY(e);
        // closeScreen bypasses the entry's buttons, so neither save nor cancel runs.
        e->closeScreen(); // not by one of its buttons
        QTRY_VERIFY(!screens().find("fahrereingabe"));
        QCOMPARE(driverSlot(1), QString("B\tGT40\t2\t"));
        QCOMPARE(driverSlot(0), QString("A\tF40\t1\tde.gif"));
        // The menu is enabled again even though no button of the entry was pressed.
        QVERIFY(m->isEnabled());
    }

    void cancelFreeSlot_leavesThreeTabsAndLooksFree()
    {
        World w;
        w.drivers({"A\t\t1\t"});
        DriverMenu *m = w.openMenu();
        QVERIFY(m);
        click(m->roLabel3()); // add
        DriverEntry *e = w.entry();
        QVERIFY(e);
        QCOMPARE(e->slot(), 1);
        click(e->command1(0)); // CANCEL
        QTRY_VERIFY(!screens().find("fahrereingabe"));
        QCOMPARE(tempform().driverEntry.caption, QString("CANCEL"));
        // The slot keeps the three TABs it got on opening, yet the row shows it as free.
        QCOMPARE(driverSlot(1), QString("\t\t\t"));
        QVERIFY(m->sevLabel2(1)->text().isEmpty());
        QVERIFY(m->isEnabled());
        QCOMPARE(m->schalter1(), 0);
        // Still free: the next add opens the same slot.
        click(m->roLabel3());
        QCOMPARE(tempform().driverEntry.caption, QString("1"));
    }

    void saveFromEntry_storesRecordAndRedrawsSlot()
    {
        World w;
        w.flag("italy.png");
        w.drivers({"Old\tCar\t2\t"});
        DriverMenu *m = w.openMenu();
        QVERIFY(m);
        click(m->roLabel1(0));
        DriverEntry *e = w.entry();
        QVERIFY(e);
        QCOMPARE(e->sevText1(0)->text(), QString("Old"));
        QCOMPARE(e->chosenController(), QString("2"));
        // setText sends no key events; the TAB between the words is removed on save.
        e->sevText1(0)->setText("Ünal\tÖz"); // a TAB (pasted) is dropped
        e->sevText1(1)->clear();
        // Button 0 is controller "A".
        click(e->regler(0));
        click(e->flagge(0));
        click(e->command1(1)); // SAVE
        QTRY_VERIFY(!screens().find("fahrereingabe"));
        // Name without its TAB, the car cleared, controller A, and the flag that was clicked.
        QCOMPARE(driverSlot(0), QString("ÜnalÖz\t\tA\titaly.png"));
        QCOMPARE(m->sevLabel1(0)->text(), QString("A"));
        QVERIFY(m->Image1(0)->hasPicture());

        // Leaving the menu writes DRIVER.LST in Windows-1252.
        click(m->command1());
        QTRY_VERIFY(!screens().find("drivermenue"));
        QVERIFY(screens().find("menue"));
        // Each umlaut is written as one byte.
        QVERIFY(zvttest::readAll(w.app.zvt("DRIVER.LST")).startsWith("\xDCnal\xD6z\t\tA\titaly.png\r\n"));
    }

    void keyboard_accentedNameTypedByTouch_savedAndReadBack()
    {
        World w;
        w.drivers({"Old\tCar\t2\t"});
        DriverMenu *m = w.openMenu();
        QVERIFY(m);
        click(m->roLabel1(0));
        DriverEntry *e = w.entry();
        QVERIFY(e);
        click(e->command1(3)); // KEYB
        OnScreenKeyboard *k = e->keybframe();
        // Taps the key that shows this caption, as a finger would.
        auto tap = [k](const QString &caption) {
            for (KeyButton *key : k->findChildren<KeyButton *>())
                if (key->caption() == caption && key->isVisible()) {
                    QTest::mouseClick(key, Qt::LeftButton, {}, key->rect().center());
                    return true;
                }
            return false;
        };
        // Three BS empty "Old"; LOW and UPPER switch case, ÀÉÑ brings up the accented keys and ABC
        // the plain ones again, so each letter is tapped where it is shown, building "Zoë Ñúñez".
        for (const char *caption : {"BS", "BS", "BS", "Z", "LOW", "o", "ÀÉÑ", "ë", "SP", "UPPER", "Ñ", "LOW", "ú",
                                    "ñ", "ABC", "e", "z"})
            QVERIFY2(tap(QString::fromUtf8(caption)), caption);
        QCOMPARE(e->sevText1(0)->text(), QString("Zoë Ñúñez"));

        click(e->command1(1)); // SAVE
        QTRY_VERIFY(!screens().find("fahrereingabe"));
        click(m->command1()); // leaving the menu writes DRIVER.LST
        QTRY_VERIFY(!screens().find("drivermenue"));
        QVERIFY(zvttest::readAll(w.app.zvt("DRIVER.LST")).startsWith("Zo\xEB \xD1\xFA\xF1" "ez\tCar\t2\t\r\n"));
        loaddriverlist();
        // Reading the file back gives the same characters, so the one-byte encoding keeps them.
        QCOMPARE(driverSlot(0), QString("Zoë Ñúñez\tCar\t2\t"));
    }

    void deleteSlot1_movesTheRestUpAndFreesSlot5()
    {
        World w;
        w.flag("f.png");
        // Six drivers fill group 1; G2 in slot 6 belongs to group 2 and must not move.
        w.drivers({"D0\t\t1\t", "D1\t\t2\t", "D2\t\t3\tf.png", "D3\t\t4\t", "D4\t\t5\t", "D5\t\t6\t", "G2\t\t1\t"});
        DriverMenu *m = w.openMenu();
        QVERIFY(m);
        click(m->roLabel1(1));
        DriverEntry *e = w.entry();
        QVERIFY(e);
        click(e->command1(2)); // DELETE
        QTRY_VERIFY(!screens().find("fahrereingabe"));
        // The delete closes the entry and starts the slide of the rows below.
        QVERIFY(m->sliding());
        const int y0 = m->sevLabel2(1)->y();
        m->slideStep();
        m->slideStep();
        QCOMPARE(m->sevLabel2(1)->y(), y0 + 2); // one pixel per step at this size
        // Row 3 is clicked while the slide is still running.
        click(m->roLabel1(3));                   // ignored while the row slides
        QVERIFY(!screens().find("fahrereingabe"));
        while (m->sliding())
            m->slideStep();
        QCOMPARE(m->sevLabel2(1)->y(), y0);
        // Slots 2 to 5 moved up one, slot 5 became an empty string rather than three TABs, and
        // slot 6 stayed.
        QCOMPARE(tempform().fahrerlist.mid(0, 7),
                 QStringList({"D0\t\t1\t", "D2\t\t3\tf.png", "D3\t\t4\t", "D4\t\t5\t", "D5\t\t6\t", "", "G2\t\t1\t"}));
        // Row 1 now shows D2's controller and flag.
        QCOMPARE(m->sevLabel1(1)->text(), QString("3"));
        QVERIFY(m->Image1(1)->hasPicture());
        QVERIFY(!m->Image1(2)->hasPicture());
        QVERIFY(m->sevLabel2(5)->text().isEmpty());
        QVERIFY(m->sevLabel1(5)->text().isEmpty());
    }

    // A hand-edited list of eight lines: groups 3 and 4 read free, and a
    // driver added to group 3 fills the list up to 24 slots around it.
    void shortList_addIntoGroupThree_fillsTheListUpTo24()
    {
        World w;
        // Written directly, without World::drivers padding, so the list loads with only eight
        // slots.
        QVERIFY(writeTextLines(w.app.zvt("DRIVER.LST"), {"A\t\t1\t", "", "", "", "", "", "G\t\t2\t", "H\t\t3\t"}));
        loaddriverlist();
        QCOMPARE(tempform().fahrerlist.size(), 8);
        DriverMenu *m = w.openMenu();
        QVERIFY(m);
        // Groups are numbered 0 to 3 here, so 4 and -1 are refused and showGroup(3) titles group
        // 4.
        QVERIFY(!m->showGroup(4));
        QVERIFY(!m->showGroup(-1));
        QVERIFY(m->showGroup(3));
        QCOMPARE(m->roLabel2()->caption(), QString("DRIVER GROUP 4"));
        QVERIFY(m->showGroup(2));
        // Group 3's slots 12 to 17 lie beyond the eight lines loaded and read as free.
        for (int n = 0; n < DriverMenu::rows; ++n)
            QVERIFY(m->sevLabel2(n)->text().isEmpty());
        click(m->roLabel3());
        DriverEntry *e = w.entry();
        QVERIFY(e);
        // Adding in group 3 opens its first slot, 12.
        QCOMPARE(e->slot(), 12);
        e->sevText1(0)->setText("New");
        click(e->command1(1));
        QTRY_VERIFY(!screens().find("fahrereingabe"));
        // Saving into slot 12 pads the list to 24; slots 6 and 7 keep G and H.
        QCOMPARE(tempform().fahrerlist.size(), 24);
        QCOMPARE(driverSlot(12), QString("New\t\t1\t"));
        QCOMPARE(tempform().fahrerlist.mid(6, 2), QStringList({"G\t\t2\t", "H\t\t3\t"}));
        QVERIFY(m->showGroup(1));
        // Row 1 of group 2 is slot 7, H, with controller 3.
        QCOMPARE(m->sevLabel1(1)->text(), QString("3"));
    }

    void exchange_data()
    {
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<int>("q");
        QTest::addColumn<QString>("lineP");
        QTest::addColumn<QString>("lineQ");
        // Each slot keeps its controller label: exchanging Ann (1) and Dan (4) puts Dan with 1 in
        // slot 0 and Ann with 4 in slot 3.
        const QStringList drivers{"Ann\tGT\t1\ta.png", "B\t\t2\t", "C\t\t3\t", "Dan\tMini\t4\t"};
        QTest::newRow("labels stay with their slots") << drivers << 3 << "Dan\tMini\t1\t" << "Ann\tGT\t4\ta.png";
        // Slot 4 was never filled; after the exchange slot 0 holds three TABs and slot 4 holds Ann
        // with controller 1.
        QTest::newRow("with a free slot") << drivers << 4 << "\t\t\t" << "Ann\tGT\t1\ta.png";
    }

    void exchange()
    {
        QFETCH(QStringList, before);
        QFETCH(int, q);
        QFETCH(QString, lineP);
        QFETCH(QString, lineQ);
        World w;
        w.drivers(before);
        DriverMenu *m = w.openMenu();
        QVERIFY(m);
        click(m->command2());
        // command2 turns switch mode on, relabels itself and disables MENU, so the menu cannot be
        // left with a pick open.
        QCOMPARE(m->switchon(), 1);
        QCOMPARE(m->command2()->caption(), QString("SWITCH OFF"));
        QVERIFY(!m->command1()->isEnabled());
        click(m->roLabel1(0));
        // 15, 112, 132 marks the picked row.
        QCOMPARE(m->roLabel1(0)->gradientStart(), QColor(15, 112, 132));
        click(m->roLabel1(q));
        QCOMPARE(driverSlot(0), lineP);
        QCOMPARE(driverSlot(q), lineQ);
        QCOMPARE(m->switchon(), 0); // an exchange ends switch mode
        // The second pick also restores MENU, the T12 caption and row 0's unpicked colour.
        QVERIFY(m->command1()->isEnabled());
        QCOMPARE(m->command2()->caption(), QString("T12"));
        QCOMPARE(m->roLabel1(0)->gradientStart(), QColor(128, 0, 0));
        // Row 0 looks empty exactly when it received three TABs.
        QCOMPARE(DriverMenu::withoutBlanks(m->sevLabel2(0)->text()).isEmpty(), lineP == "\t\t\t");
        QVERIFY(!screens().find("fahrereingabe"));
    }

    void pickAndUnpick_staysInSwitchMode()
    {
        World w;
        w.drivers({"A\t\t1\t", "B\t\t2\t"});
        DriverMenu *m = w.openMenu();
        QVERIFY(m);
        click(m->command2());
        // A picked row's tag holds "1"; clicking it again clears the tag and the colour but keeps
        // switch mode.
        click(m->roLabel1(1));
        QCOMPARE(m->roLabel1(1)->tag, QString("1"));
        enter(m->roLabel1(1));
        QCOMPARE(m->roLabel1(1)->gradientEnd(), QColor(15, 112, 132)); // hover over a picked slot
        leave(m->roLabel1(1));
        click(m->roLabel1(1));
        QVERIFY(m->roLabel1(1)->tag.isEmpty());
        QCOMPARE(m->roLabel1(1)->gradientStart(), QColor(128, 0, 0));
        QCOMPARE(m->switchon(), 1);
        click(m->sevLabel1(0)); // the number box does nothing in switch mode
        QVERIFY(m->roLabel1(0)->tag.isEmpty());
        click(m->roLabel3()); // nor does adding
        QCOMPARE(m->sevLabel2(2)->text(), QString());
        QCOMPARE(tempform().fahrerlist.mid(0, 2), QStringList({"A\t\t1\t", "B\t\t2\t"}));
    }

    void entry_controllerLabel_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("chosen");
        // Accepted labels are A and 1 to 8; empty, above 8 and negative fall back to 1, other text
        // to A, and leading digits are read, so "4b" gives 4.
        QTest::newRow("A") << "A" << "A";
        QTest::newRow("empty") << "" << "1";
        QTest::newRow("5") << "5" << "5";
        QTest::newRow("8") << "8" << "8";
        QTest::newRow("above 8") << "12" << "1";
        QTest::newRow("negative") << "-3" << "1";
        QTest::newRow("other text") << "x" << "A";
        QTest::newRow("digits then text") << "4b" << "4";
    }

    void entry_controllerLabel()
    {
        QFETCH(QString, label);
        QFETCH(QString, chosen);
        World w;
        w.drivers({"Ann\t\t" + label + "\t"});
        // Caption "0" opens the entry on slot 0 without going through the menu.
        tempform().driverEntry.caption = "0";
        screens().show("fahrereingabe");
        DriverEntry *e = w.entry();
        QVERIFY(e);
        QCOMPARE(e->chosenController(), chosen);
        // Button 0 is A and buttons 1 to 8 carry their digits.
        const int k = chosen == "A" ? 0 : chosen.toInt();
        const QRect b = e->regler(k)->geometry(), f = e->Shape4()->geometry();
        // The Shape4 frame is the chosen button widened by one pixel on each side.
        QCOMPARE(f, QRect(b.x() - 1, b.y(), b.width() + 2, b.height()));
        // Choosing another button moves the frame and the choice.
        click(e->regler(7));
        QCOMPARE(e->chosenController(), QString("7"));
        QCOMPARE(e->Shape4()->x(), e->regler(7)->x() - 1);
    }

    void entry_opensDisabledThenSaveFollowsName()
    {
        World w;
        w.flag("a.png");
        w.drivers({"Ann\t\t1\t"});
        tempform().driverEntry.caption = "0";
        screens().show("fahrereingabe");
        DriverEntry *e = w.entry(false);
        QVERIFY(e);
        QCOMPARE(e->command1(2)->caption(), QString("T15"));
        QCOMPARE(e->command1(3)->caption(), QString("T16"));
        QCOMPARE(e->sevLabel1(1)->text(), QString("T13"));
        QCOMPARE(e->sevLabel1(0)->text(), QString("T14"));
        // Right after opening, the entry is loading: CANCEL, SAVE and DELETE are disabled, and
        // typing does not enable SAVE.
        QVERIFY(e->loading());
        for (int i = 0; i < 3; ++i)
            QVERIFY(!e->command1(i)->isEnabled());
        e->sevText1(0)->setText("Typing while loading");
        QVERIFY(!e->command1(1)->isEnabled());
        e->finishLoading();
        QVERIFY(!e->loading());
        QVERIFY(e->command1(0)->isEnabled() && e->command1(1)->isEnabled() && e->command1(2)->isEnabled());
        // After loading, SAVE follows the name: an empty name disables it, and save() then leaves
        // the entry open.
        e->sevText1(0)->clear();
        QVERIFY(!e->command1(1)->isEnabled());
        e->save(); // refused while disabled
        QVERIFY(screens().find("fahrereingabe"));
        QTest::keyClick(e->sevText1(0), Qt::Key_Z);
        QVERIFY(e->command1(1)->isEnabled());
    }

    void entry_flagSheet_fillsLoadableFilesInOrderUpTo192()
    {
        World w;
        // 195 flags with zero-padded names, so they sort f000 to f194; only 192 fit the sheet.
        for (int i = 0; i < 195; ++i)
            w.flag(QStringLiteral("f%1.png").arg(i, 3, 10, QChar('0')));
        // Sorts between f000.png and f001.png but does not load as a picture.
        zvttest::writeAll(w.app.zvt("_FLAGGEN/f000a.txt"), "not a picture");
        w.drivers({"Ann\t\t1\tf191.png", "Bob\t\t1\tf193.png"});
        tempform().driverEntry.caption = "0";
        screens().show("fahrereingabe");
        DriverEntry *e = w.entry();
        QVERIFY(e);
        QCOMPARE(e->flagge(0)->tag, QString("f000.png"));
        QCOMPARE(e->flagge(1)->tag, QString("f001.png")); // the text file left no hole
        QCOMPARE(e->flagge(191)->tag, QString("f191.png"));
        // Ann's f191.png is the last place on the sheet, so it is chosen with its frame and
        // preview, and the choice is also kept in driverEntry.tag.
        QCOMPARE(e->chosenFlag(), QString("f191.png"));
        QVERIFY(e->Shape2()->isVisibleTo(e));
        QVERIFY(e->Image2()->hasPicture());
        QCOMPARE(tempform().driverEntry.tag, QString("f191.png"));

        // A record whose flag is not offered opens with none; saving clears it.
        click(e->command1(0));
        QTRY_VERIFY(!screens().find("fahrereingabe"));
        // Bob's f193.png lies beyond the 192 flags offered.
        tempform().driverEntry.caption = "1";
        screens().show("fahrereingabe");
        e = w.entry();
        QVERIFY(e);
        QVERIFY(e->chosenFlag().isEmpty());
        QVERIFY(!e->Image2()->hasPicture());
        e->save();
        QTRY_VERIFY(!screens().find("fahrereingabe"));
        // After SAVE the caption carries the record written, here without the flag.
        QCOMPARE(tempform().driverEntry.caption, QString("Bob\t\t1\t"));
    }

    void entry_unchoosingChosenFlag_widensNameField()
    {
        World w(1280, 1024);
        w.flag("a.png");
        w.flag("b.png", Qt::blue);
        w.drivers({"Ann\t\t1\tb.png"});
        tempform().driverEntry.caption = "0";
        screens().show("fahrereingabe");
        DriverEntry *e = w.entry();
        QVERIFY(e);
        const double sx = screens().scalex();
        // Layout values are divided by 15 and scaled: with a flag shown, the name field starts at
        // 1080 and is 6975 wide.
        QCOMPARE(e->sevText1(0)->x(), qRound(1080 * sx / 15));
        QCOMPARE(e->sevText1(0)->width(), qRound(6975 * sx / 15));
        click(e->flagge(1)); // the chosen one
        QVERIFY(e->chosenFlag().isEmpty());
        QVERIFY(!e->Shape2()->isVisibleTo(e));
        QVERIFY(!e->Image2()->hasPicture());
        // Without a flag it starts at 240 and is 7815 wide: 840 further left, with the same right
        // edge at 8055.
        QCOMPARE(e->sevText1(0)->x(), qRound(240 * sx / 15));
        QCOMPARE(e->sevText1(0)->width(), qRound(7815 * sx / 15));
        click(e->flagge(0));
        QCOMPARE(e->chosenFlag(), QString("a.png"));
        // The frame sits 60 units above and to the left of the chosen flag.
        QCOMPARE(e->Shape2()->pos(), e->flagge(0)->pos() - QPoint(qRound(60 * sx / 15), qRound(60 * screens().scaley() / 15)));
        click(e->flagge(5)); // an empty place
        QCOMPARE(e->chosenFlag(), QString("a.png"));
    }

    void entry_scrolling_stopsExactlyAtTheBounds()
    {
        World w(1280, 1024);
        w.drivers({"Ann\t\t1\t"});
        tempform().driverEntry.caption = "0";
        screens().show("fahrereingabe");
        DriverEntry *e = w.entry();
        QVERIFY(e);
        const double sy = screens().scaley();
        // The sheet starts at -240 units, scaled.
        QCOMPARE(e->sheetTop(), -240 * sy);
        enter(e->sevLabel1(0)); // DOWN
        QCOMPARE(e->schalter2(), 3);
        int steps = 0;
        while (e->schalter2() == 3 && steps < 1000) {
            e->scrollStep();
            ++steps;
        }
        // From -240 to -3120 is 2880 units at 10 per step, so 288 steps; the limit of 1000 only
        // stops a scroll that never ends.
        QCOMPARE(steps, 288);
        QCOMPARE(e->sheetTop(), -3120 * sy);
        // Frame3 is placed at the sheet top divided by 15.
        QCOMPARE(e->Frame3()->y(), qRound(-3120 * sy / 15));
        e->scrollStep();
        // At the bound, further steps leave the sheet where it is.
        QCOMPARE(e->sheetTop(), -3120 * sy);

        enter(e->sevLabel1(1)); // UP, stopped by leaving the label
        for (int i = 0; i < 5; ++i)
            e->scrollStep();
        // Five steps up at 10 each give 50.
        QCOMPARE(e->sheetTop(), -3120 * sy + 50 * sy);
        leave(e->sevLabel1(1));
        // Leaving sets schalter2 back to 1, and steps then do nothing.
        QCOMPARE(e->schalter2(), 1);
        e->scrollStep();
        QCOMPARE(e->sheetTop(), -3120 * sy + 50 * sy);

        enter(e->sevLabel1(1)); // the background stops it too
        // The pointer reaching the background ends the scroll as well.
        e->pointerOverBackground();
        QCOMPARE(e->schalter2(), 1);
        enter(e->sevLabel1(1));
        while (e->schalter2() == 3)
            e->scrollStep();
        // Scrolling up all the way stops exactly at the start, -240.
        QCOMPARE(e->sheetTop(), -240 * sy);
    }

    void entry_keybShowsKeyboardInPlaceOfFlags()
    {
        World w;
        w.drivers({"Ann\t\t1\t"});
        tempform().driverEntry.caption = "0";
        screens().show("fahrereingabe");
        DriverEntry *e = w.entry();
        QVERIFY(e);
        click(e->command1(3));
        // KEYB replaces the flag sheet and its two scroll labels with the keyboard, placed over
        // Frame2, and relabels the button T19.
        QVERIFY(e->keyboardShown());
        QVERIFY(!e->Frame3()->isVisibleTo(e));
        QVERIFY(!e->roLabel1(0)->isVisibleTo(e) && !e->roLabel1(1)->isVisibleTo(e));
        QCOMPARE(e->command1(3)->caption(), QString("T19"));
        QCOMPARE(e->keybframe()->geometry(), e->Frame2()->geometry());
        click(e->command1(3));
        QVERIFY(!e->keyboardShown());
        QVERIFY(e->Frame3()->isVisibleTo(e) && e->roLabel1(0)->isVisibleTo(e));
        QCOMPARE(e->command1(3)->caption(), QString("T16"));
    }

    void keyboard_typingAndModes()
    {
        World w;
        w.drivers({"\t\t1\t"});
        tempform().driverEntry.caption = "0";
        screens().show("fahrereingabe");
        DriverEntry *e = w.entry();
        QVERIFY(e);
        click(e->command1(3));
        OnScreenKeyboard *k = e->keybframe();
        TextField *name = e->sevText1(0), *car = e->sevText1(1);
        // Captions of the listed keys, in order.
        auto caps = [k](std::initializer_list<int> keys) {
            QStringList out;
            for (int i : keys)
                out << k->keyb(i)->caption();
            return out;
        };
        // Indices of the top-row keys, then of the other letter keys, with NUM (38) first.
        const std::initializer_list<int> top{2, 5, 8, 9, 10, 11, 12, 13, 14, 27, 28, 29};
        const std::initializer_list<int> lower{38, 0, 3, 6, 15, 16, 17, 18, 19, 20, 30, 31, 32, 36,
                                               39, 1, 4, 7, 21, 22, 23, 24, 25, 26, 33, 34};

        // BS on an empty field leaves it empty.
        k->press(OnScreenKeyboard::keyBS);
        QCOMPARE(name->text(), QString());

        // Keys act on press; the text cursor follows.
        QTest::mousePress(k->keyb(31), Qt::LeftButton);
        QTest::mouseRelease(k->keyb(31), Qt::LeftButton);
        k->press(OnScreenKeyboard::keySP);
        k->press(2);
        // Starting in upper case, key 31 typed Ä and key 2 typed Q; the cursor sits after the
        // third character.
        QCOMPARE(name->text(), QString("Ä Q"));
        QCOMPARE(name->cursorPosition(), 3);
        k->press(OnScreenKeyboard::keyBS);
        QCOMPARE(name->text(), QString("Ä "));

        // Digit mode changes the top row only.
        const QStringList rowsBefore = caps(lower);
        k->press(OnScreenKeyboard::keyNUM);
        // NUM relabels its own key ALPHA and tags it "NUM ANZEIGE".
        QCOMPARE(k->keyb(38)->caption(), QString("ALPHA"));
        QCOMPARE(k->keyb(38)->tag, QString("NUM ANZEIGE"));
        QCOMPARE(caps(top), QStringList({"1", "2", "3", "4", "5", "6", "7", "8", "9", "0", "ß", "´"}));
        // Apart from the NUM key itself, the lower rows are unchanged.
        QCOMPARE(caps(lower).mid(1), rowsBefore.mid(1));
        k->press(28);
        // Key 28 types ß in digit mode.
        QCOMPARE(name->text(), QString("Ä ß"));

        // NUM then LOW: digit mode ends, lower-case letters everywhere.
        k->press(OnScreenKeyboard::keyLOW);
        QCOMPARE(caps(top), QStringList({"q", "w", "e", "r", "t", "z", "u", "i", "o", "p", "ü", "+"}));
        QCOMPARE(k->keyb(38)->caption(), QString("NUM"));
        QVERIFY(k->keyb(38)->tag.isEmpty());
        // Key 39 now offers UPPER, and key 30 shows a lower-case ö.
        QCOMPARE(k->keyb(39)->caption(), QString("UPPER"));
        QCOMPARE(k->keyb(30)->caption(), QString("ö"));

        // In lower case, NUM twice brings back the lower-case top row.
        k->press(OnScreenKeyboard::keyNUM);
        k->press(OnScreenKeyboard::keyNUM);
        QCOMPARE(caps(top), QStringList({"q", "w", "e", "r", "t", "z", "u", "i", "o", "p", "ü", "+"}));
        // LOW pressed again returns to upper case, and key 39 offers LOW.
        k->press(OnScreenKeyboard::keyLOW);
        QCOMPARE(k->keyb(0)->caption(), QString("A"));
        QCOMPARE(k->keyb(39)->caption(), QString("LOW"));

        // ENT switches fields; twice returns to where typing started.
        k->press(OnScreenKeyboard::keyENT);
        // ENT moves typing to the car field, where key 1 types Y in upper case.
        QCOMPARE(k->activeField(), car);
        k->press(1);
        QCOMPARE(car->text(), QString("Y"));
        k->press(OnScreenKeyboard::keyENT);
        QCOMPARE(k->activeField(), name);
        // Back on the name field, the keyboard's tag reads "0".
        QCOMPARE(k->tag, QString("0"));

        // ESC is CANCEL.
        k->press(OnScreenKeyboard::keyESC);
        QTRY_VERIFY(!screens().find("fahrereingabe"));
        QCOMPARE(tempform().driverEntry.caption, QString("CANCEL"));
    }
};

QTEST_MAIN(TestDriverScreens)
#include "test_driverscreens.moc"
