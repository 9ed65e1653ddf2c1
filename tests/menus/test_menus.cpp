/*
 * Tests the main menu and its sub-menus inside a real 1024 x 768 start screen: captions and button
 * geometry from the loaded language texts, hover highlighting, where each entry leads, and what
 * starting a race, exiting and the fade-in do besides. Each test gets a fresh temporary data
 * folder holding the two language files, a manual clock, and a shown StartScreen that the screen
 * manager uses as its host. Menus are opened by name through the screen manager, and the tests act
 * only once the menu's opacity has reached 225. Fades are watched through onOpacity, and
 * menuHooks() entries are swapped for counters so calls can be seen without their real effects.
 */
#include "menus/mainmenu.h"
#include "menus/menuhooks.h"
#include "menus/register.h"
#include "menus/submenu.h"
#include "shell/controls.h"
#include "shell/holders.h"
#include "shell/language.h"
#include "shell/screenmanager.h"
#include "shell/startscreen.h"
#include "testsupport.h"

#include <QLineEdit>
#include <QtTest>

using namespace zvt;

namespace {
const QColor kBlack(0, 0, 0);
const QColor kDarkRed(128, 0, 0);
const QColor kWhite(255, 255, 255);

// A stand-in for a screen another folder provides.
class StubScreen : public Screen {
public:
    using Screen::Screen;
};

// An entry counts as highlighted when its description text is white and its bar's gradient starts
// dark red. dark() is the opposite state, so a passing check on one of them also tells which of
// the two states the entry is in.
bool highlighted(const MenuScreen::Entry &e)
{
    return e.description->foreground() == kWhite && e.bar->gradientStart() == kDarkRed;
}

bool dark(const MenuScreen::Entry &e)
{
    return e.description->foreground() == MenuScreen::dimmedText() && e.bar->gradientStart() == kBlack;
}

// The default point (-1, -1) means the widget's centre, so that exact point cannot be asked for. A
// point that is given is in the widget's own coordinates, as QTest::mouseMove takes it.
void pointTo(QWidget *w, QPoint at = QPoint(-1, -1))
{
    QTest::mouseMove(w, at == QPoint(-1, -1) ? w->rect().center() : at);
}
}

class TestMenus : public QObject {
    Q_OBJECT
    zvttest::TempAppData *app = nullptr;
    zvttest::ScopedManualClock *clock = nullptr;
    StartScreen *start = nullptr;

    // QPointer turns a menu deleted during the wait into null instead of a dangling pointer.
    // qWaitFor gives up after its default timeout, and a show() result that is not a T also gives
    // null.
    template <class T>
    T *open(const char *name)
    {
        // The menu once its fade-in has run; null when it never gets there.
        QPointer<T> m = qobject_cast<T *>(screens().show(name));
        if (!m || !QTest::qWaitFor([&] { return m && m->opacity() == 225; }))
            return nullptr;
        return m;
    }
    // Writes the language setting into the config form, then reloads the texts, so later
    // langtext() calls and newly built menus use the new language.
    void loadLanguage(const char *setting)
    {
        configform().setupdata[11] = setting;
        loadlanguage();
    }

private slots:
    // The order matters: the language is loaded and the CU mark set before any menu is built. The
    // host is shown and exposed before it is handed to the screen manager and before the menu
    // screens are registered.
    void init()
    {
        app = new zvttest::TempAppData;
        clock = new zvttest::ScopedManualClock;
        // The shipped language files (not the whole data set: it is slow to copy).
        QDir().mkpath(app->zvt());
        for (const char *f : {"english.lan", "german.lan"})
            QVERIFY(QFile::copy(qEnvironmentVariable("ZVT_SHIPPED_DATA") + "/" + f, app->zvt(f)));
        loadLanguage("2");
        configform().cuslots[1].cul1.tag = "X"; // the CU search has run
        start = new StartScreen;
        start->resize(1024, 768);
        start->show();
        QVERIFY(QTest::qWaitForWindowExposed(start));
        screens().setHost(start);
        screens().setScreenSize(1024, 768);
        registerMenusScreens();
    }
    // The screen manager is reset while its host still exists. The menu hooks are reset before the
    // test's locals are gone, because several tests install lambdas that capture counters by
    // reference.
    void cleanup()
    {
        screens().reset();
        menuHooks() = MenuHooks();
        delete start;
        delete clock;
        delete app;
    }

    // The main menu's four entries take captions 3 to 6 and descriptions 68 to 71; for example
    // entry 2 shows langtext(5) and langtext(70). All four start dark.
    void captions_comeFromTheLanguageTexts()
    {
        auto *m = open<MainMenu>("menue");
        QVERIFY(m);
        QCOMPARE(m->title()->caption(), " " + langtext(2));
        for (int i = 0; i < 4; ++i) {
            QCOMPARE(m->command1(i), m->entry(i).button);
            QCOMPARE(m->entry(i).button->caption(), langtext(3 + i));
            QCOMPARE(m->entry(i).description->text(), langtext(68 + i));
            QVERIFY(m->entry(i).bar->isVisible());
            QVERIFY(dark(m->entry(i)));
        }
        QCOMPARE(m->languageButton()->caption(), langtext(7));
        QCOMPARE(m->exitButton()->caption(), langtext(8));
        // The bar is the lower strip of the entry: 456 + 33 = 489, the same bottom edge as the
        // button's 376 + 113.
        QCOMPARE(m->entry(3).button->geometry(), QRect(184, 376, 649, 113));
        QCOMPARE(m->entry(3).bar->geometry(), QRect(184, 456, 649, 33));
        QCOMPARE(m->exitButton()->geometry(), QRect(864, 688, 129, 49));

        // "TIME & LAPS" keeps its ampersand on the RACE SETUP menu's left
        // entry, which carries button index 1.
        auto *r = open<SubMenu>("racesetup");
        QVERIFY(r);
        QCOMPARE(langtext(21), QString("TIME & LAPS"));
        QCOMPARE(r->command1(1), r->entry(0).button);
        // The language text has one ampersand and the button caption holds it doubled, the way Qt
        // writes a literal ampersand in text that can carry a mnemonic.
        QCOMPARE(r->command1(1)->caption(), QString("TIME && LAPS"));
        QCOMPARE(r->command1(1)->geometry().topLeft(), QPoint(184, 216));
        // On this menu button index 1 is on the left at x 184 and index 0 is on the right at x
        // 648.
        QCOMPARE(r->command1(0)->geometry().topLeft(), QPoint(648, 216));
        QCOMPARE(r->title()->caption(), " " + langtext(4));
        QCOMPARE(r->command10()->caption(), langtext(11));
    }

    void hover_highlightsOnlyTheEntryUnderThePointer()
    {
        auto *m = open<MainMenu>("menue");
        QVERIFY(m);
        pointTo(m->entry(0).frame);
        QVERIFY(m->hoverFlag());
        QVERIFY(highlighted(m->entry(0)));
        for (int i = 1; i < 4; ++i)
            QVERIFY(dark(m->entry(i)));

        // Down onto its own description bar: the highlight goes.
        pointTo(m->entry(0).bar);
        QVERIFY(!m->hoverFlag());
        QVERIFY(dark(m->entry(0)));

        // Back into the upper part: highlighted again.
        pointTo(m->entry(0).frame);
        QVERIFY(highlighted(m->entry(0)));

        // Straight into another entry's frame.
        pointTo(m->entry(3).frame);
        QVERIFY(dark(m->entry(0)));
        QVERIFY(highlighted(m->entry(3)));
        QVERIFY(m->hoverFlag());

        // Off the menu onto the background.
        pointTo(start, QPoint(5, 5));
        QVERIFY(!m->hoverFlag());
        for (int i = 0; i < 4; ++i)
            QVERIFY(dark(m->entry(i)));
    }

    void hover_worksTheSameOnTheSubMenus()
    {
        auto *t = open<SubMenu>("setupmenue");
        QVERIFY(t);
        pointTo(t->entry(2).frame);
        QVERIFY(highlighted(t->entry(2)));
        pointTo(t->entry(1).frame);
        QVERIFY(dark(t->entry(2)));
        QVERIFY(highlighted(t->entry(1)));
        pointTo(t->entry(1).description);
        QVERIFY(dark(t->entry(1)));
        QVERIFY(!t->hoverFlag());
    }

    // Every route gets a row where its target is registered. Targets other than the three menus
    // also get a row where the target is missing, and there the click must land back on the main
    // menu.
    void choosing_opensTheTarget_data()
    {
        QTest::addColumn<QString>("menu");
        QTest::addColumn<int>("position"); // -1: the MENU / LANGUAGE button
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("available");
        const QList<std::tuple<const char *, int, const char *>> routes{
            {"menue", 0, "drivermenue"},   {"menue", 1, "racesetup"},
            {"menue", 2, "setupmenue"},    {"menue", 3, "RBS"},
            {"menue", -1, "sprachauswahl"}, {"setupmenue", 0, "cusetup"},
            {"setupmenue", 1, "soundsetup"}, {"setupmenue", 2, "grafiksetup"},
            {"setupmenue", -1, "menue"},    {"racesetup", 0, "raceoptions1"},
            {"racesetup", 1, "raceoptions2"}, {"racesetup", 2, "raceoptions3"},
            {"racesetup", -1, "menue"}};
        for (const auto &[menu, pos, target] : routes) {
            // Rows are named like "menue 3 to RBS", and the missing variant like "menue 3, RBS
            // missing".
            QTest::addRow("%s %d to %s", menu, pos, target) << menu << pos << target << true;
            const bool ownMenu = QString(target) == "menue" || QString(target) == "racesetup"
                || QString(target) == "setupmenue";
            if (!ownMenu) // a screen that is not there yet: back to the main menu
                QTest::addRow("%s %d, %s missing", menu, pos, target) << menu << pos << target << false;
        }
    }
    void choosing_opensTheTarget()
    {
        QFETCH(QString, menu);
        QFETCH(int, position);
        QFETCH(QString, target);
        QFETCH(bool, available);
        // Stub screens are registered only for targets the menus do not register themselves, and
        // only in the available rows. The missing rows depend on the target staying unregistered.
        if (available && !screens().isRegistered(target))
            screens().registerScreen(target, [target](QWidget *h) { return new StubScreen(target, h); });
        auto *m = qobject_cast<MenuScreen *>(screens().show(menu));
        QVERIFY(m);
        QTRY_COMPARE(m->opacity(), 225);
        QPointer<MenuScreen> old(m);
        QVector<int> fade;
        // onOpacity is set after the fade-in, so it records only the fade-out that the click sets
        // off.
        m->onOpacity = [&](int v) { fade.append(v); };

        QWidget *click = nullptr;
        // A position of -1 means the LANGUAGE button on the main menu and the MENU button
        // (command10) on a sub-menu. Any MenuScreen other than MainMenu is taken to be a SubMenu.
        if (position >= 0)
            click = m->entry(position).frame;
        else if (auto *main = qobject_cast<MainMenu *>(m))
            click = main->languageButton();
        else
            click = static_cast<SubMenu *>(m)->command10();
        QTest::mouseClick(click, Qt::LeftButton);

        // These checks run straight after the click with no waiting, so the fade-out from 230 down
        // to 5 has run within the click's handling.
        QCOMPARE(fade.first(), 230);
        QCOMPARE(fade.last(), 5);
        // The old menu may already be deleted, which QPointer reports as null, or may still be
        // closing.
        QVERIFY(old.isNull() || old->isClosing());
        const QString expected = available ? target : QString("menue");
        Screen *now = screens().find(expected);
        QVERIFY2(now, qPrintable(expected));
        QVERIFY(now != old.data());
        QVERIFY(now->isVisible());
    }

    // Timer1 is started by hand so the test can see whether starting a race stops it.
    void startRace_stopsTheBackgroundAndTheClockOnlyWhenTheBoardExists()
    {
        int clockStops = 0;
        menuHooks().stopStatusLineClock = [&] { ++clockStops; };
        start->Timer1.start(30000);

        auto *m = open<MainMenu>("menue"); // no race board yet
        QVERIFY(m);
        // A click while RBS is not registered changes neither the timer nor the clock hook.
        QTest::mouseClick(m->entry(3).bar, Qt::LeftButton);
        QVERIFY(start->Timer1.isActive());
        QCOMPARE(clockStops, 0);

        screens().registerScreen("RBS", [](QWidget *h) { return new StubScreen("RBS", h); });
        // The main menu is looked up again rather than reusing m, because the first click may have
        // replaced it.
        m = qobject_cast<MainMenu *>(screens().find("menue"));
        QVERIFY(m);
        QTRY_COMPARE(m->opacity(), 225);
        QTest::mouseClick(m->entry(3).frame, Qt::LeftButton);
        QVERIFY(!start->Timer1.isActive());
        QCOMPARE(clockStops, 1);
        QVERIFY(screens().find("RBS"));
    }

    // The menu must have faded out completely before Timer2, the start screen's end timer, starts.
    void exit_fadesTheMenuOutThenStartsTheProgramEnd()
    {
        auto *m = open<MainMenu>("menue");
        QVERIFY(m);
        QVector<int> fade;
        bool endTimerDuringFade = false;
        m->onOpacity = [&](int v) {
            fade.append(v);
            // |= keeps a single true: one callback seeing Timer2 active is enough to fail the
            // check below.
            endTimerDuringFade |= start->Timer2.isActive();
        };
        QTest::mouseClick(m->exitButton(), Qt::LeftButton);
        QCOMPARE(fade.first(), 230);
        QCOMPARE(fade.last(), 5);
        QVERIFY(!endTimerDuringFade);
        QVERIFY(start->Timer2.isActive());
        QVERIFY(!screens().find("menue")); // no further screen
        QCOMPARE(start->findChildren<Screen *>().size(), 1); // only the closing menu, gone on deleteLater
        // The start screen's end timer fades the background out.
        QTRY_COMPARE(start->opacity(), 0);
    }

    // A menu built after a language switch reads the current texts, not the ones that were loaded
    // when it was first shown.
    void reopening_showsTheCurrentLanguage()
    {
        auto *t = open<SubMenu>("setupmenue");
        QVERIFY(t);
        const QString english = t->title()->caption();
        QTest::mouseClick(t->command10(), Qt::LeftButton);
        QVERIFY(screens().find("menue"));

        // The title caption is kept from before the switch, so the check below can tell that the
        // rebuilt menu shows a different text.
        loadLanguage("1");
        auto *main = qobject_cast<MainMenu *>(screens().find("menue"));
        QTRY_COMPARE(main->opacity(), 225);
        QTest::mouseClick(main->entry(2).frame, Qt::LeftButton);
        t = qobject_cast<SubMenu *>(screens().find("setupmenue"));
        QVERIFY(t);
        QCOMPARE(t->title()->caption(), " " + langtext(5));
        QVERIFY(t->title()->caption() != english);
        QCOMPARE(t->entry(0).button->caption(), langtext(33));
        QCOMPARE(t->command10()->caption(), langtext(11));
    }

    // After the fade-in the CU search runs only when the mark is empty, and the mark is set to "X"
    // after that step whether or not the hook exists.
    void afterFadeIn_searchesForTheCuOnlyWithoutTheMark()
    {
        int searches = 0;
        menuHooks().searchCu = [&] { ++searches; };
        auto *m = open<MainMenu>("menue");
        QVERIFY(m);
        QCOMPARE(searches, 0); // the mark "X" is set

        // The menu is closed so that open() builds a new one and the fade-in runs again.
        m->closeScreen();
        configform().cuslots[1].cul1.tag.clear();
        QVERIFY(open<MainMenu>("menue"));
        QCOMPARE(searches, 1);
        QCOMPARE(configform().cuslots[1].cul1.tag, QString("X"));

        // Without a CU link the step is skipped safely.
        menuHooks().searchCu = nullptr;
        configform().cuslots[1].cul1.tag.clear();
        screens().find("menue")->closeScreen();
        QVERIFY(open<MainMenu>("menue"));
        QCOMPARE(configform().cuslots[1].cul1.tag, QString("X"));
    }

    // The menu must end up above a plain widget that takes the focus and covers it, but not above
    // another screen opened over it.
    void losingFocus_bringsTheMenuBackToTheFront()
    {
        QApplication::setActiveWindow(start);
        QVERIFY(QTest::qWaitForWindowActive(start));
        auto *m = open<MainMenu>("menue");
        QVERIFY(m);
        QTRY_VERIFY(m->hasFocus());
        // Something that is not a screen takes the focus and the front.
        auto *other = new QLineEdit(start);
        other->setGeometry(0, 0, 1024, 768);
        other->show();
        other->raise();
        other->setFocus();
        QTRY_VERIFY(other->hasFocus());
        // childAt finds the entry frame even though the line edit was raised over it last, which
        // shows that the menu came back to the front.
        QCOMPARE(start->childAt(m->entry(0).frame->geometry().center()), m->entry(0).frame);

        // A screen opened over the menu keeps the front.
        screens().registerScreen("over", [](QWidget *h) {
            auto *s = new StubScreen("over", h);
            s->setFocusPolicy(Qt::StrongFocus);
            auto *b = new GradientButton(s);
            // The button fills the whole screen, so any point of the menu that is covered finds a
            // widget of "over".
            place(b, 0, 0, 15360, 11520);
            return s;
        });
        m->setFocus();
        QTRY_VERIFY(m->hasFocus());
        Screen *over = screens().show("over");
        over->setFocus();
        QTRY_VERIFY(over->hasFocus());
        QTRY_VERIFY(over->drawnLive());
        QVERIFY(over->isAncestorOf(start->childAt(m->entry(0).frame->geometry().center())));
        delete other;
    }
};

// QTEST_MAIN makes a full QApplication, which these widget tests need.
QTEST_MAIN(TestMenus)
#include "test_menus.moc"
