// The program driven by the keys alone, on a real X display: from the main
// menu through a training to its end and back, every key sent to the window
// as a keyboard sends it; the order Tab takes on the race setup panel and on
// every other screen; the focus mark as the X server shows it.
#include "app.h"
#include "menus/menuscreen.h"
#include "online/askscreen.h"
#include "online/messagepresenters.h"
#include "racescreens/racecontrolscreen.h"
#include "racescreens/racesetuppanel.h"
#include "racescreens/racescreenfixture.h"
#include "racescreens/resultceremony.h"
#include "shell/controls.h"
#include "shell/format.h"
#include "shell/focusmark.h"
#include "shell/keyboardnav.h"
#include "shell/optionrow.h"
#include "menus/menuhooks.h"
#include "xcbsupport.h"

#include <QtTest>

using namespace zvt;
using zvttest::RaceWorld;

namespace {
QString nameOf(const QWidget *w)
{
    return w ? w->objectName() : QStringLiteral("(none)");
}
}

class TestKeyboardNav : public QObject {
    Q_OBJECT
    std::unique_ptr<RaceWorld> w;

    QWindow *window() const { return w->host.windowHandle(); }
    void key(int k, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        QTest::keyClick(window(), Qt::Key(k), m);
    }
    static QWidget *focus() { return QApplication::focusWidget(); }
    // Tab until the control has the focus; false when a round does not reach it.
    bool tabTo(QWidget *target, int most = 20)
    {
        for (int i = 0; i < most && focus() != target; ++i)
            key(Qt::Key_Tab);
        return focus() == target;
    }
    // What the X server shows of the whole window, kept for a person to look at.
    void keepWindowPicture(const QString &name)
    {
        zvttest::settleDisplay();
        zvttest::keepPicture(zvttest::xServerPicture(&w->host), QStringLiteral("keys-") + name);
    }
    Screen *openAndSettle(const QString &name)
    {
        screens().show(name);
        Screen *s = nullptr;
        [&] { QTRY_VERIFY((s = w->live(qPrintable(name))) && s->drawnLive() && !s->Timer1.isActive()); }();
        return s;
    }

private slots:
    void init()
    {
        w = std::make_unique<RaceWorld>();
        registerAllScreens(); // the real menus over the race world's stand-in
        menuHooks() = MenuHooks();
        setQuestionPresenter({});
        setKeyboardInUse(false);
        QVERIFY(QTest::qWaitForWindowExposed(&w->host));
        w->host.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w->host));
    }
    void cleanup()
    {
        resetRaceControl();
        w.reset();
        setKeyboardInUse(false);
    }

    void keysAlone_mainMenuToAFinishedTrainingAndBack()
    {
        auto *menu = qobject_cast<MenuScreen *>(openAndSettle("menue"));
        QVERIFY(menu);
        // Tab: the first entry, lit up as under the pointer; Down: the entry
        // below, START RACE SCREEN.
        key(Qt::Key_Tab);
        QCOMPARE(focus(), menu->entry(0).button);
        QVERIFY(menu->hoverFlag());
        key(Qt::Key_Down);
        QCOMPARE(focus(), menu->entry(3).button);
        keepWindowPicture(QStringLiteral("main-menu"));
        key(Qt::Key_Return);
        QTRY_VERIFY(w->live("RBS_STATUS"));
        w->settle();
        auto *panel = w->live<RaceSetupPanel>("RBS_STATUS");
        // The keys are in use: the panel opens with the focus on its first mode.
        QTRY_COMPARE(focus(), panel->menuEntry(1));

        // Knock-out off with Space on its box, the winner ends the race.
        QVERIFY(tabTo(panel->kreuzchen(0)));
        QCOMPARE(panel->kreuzchen(0)->text(), QStringLiteral("X"));
        key(Qt::Key_Space);
        QCOMPARE(panel->kreuzchen(0)->text(), QString());
        keepWindowPicture(QStringLiteral("race-setup-panel"));
        QVERIFY(tabTo(panel->kreuzchen(2)));
        key(Qt::Key_Space);
        QCOMPARE(configform().setupdata[setting::EndMode], QStringLiteral("2"));
        // Five minutes and two laps typed into the boxes (Tab selects what
        // they held).
        QVERIFY(tabTo(panel->timeBox()));
        key(Qt::Key_5);
        QCOMPARE(panel->timeBox()->text(), QStringLiteral("5"));
        QVERIFY(tabTo(panel->lapsBox()));
        key(Qt::Key_2);
        QCOMPARE(panel->lapsBox()->text(), QStringLiteral("2"));
        // Round to TRAINING and start it.
        QVERIFY(tabTo(panel->menuEntry(1)));
        key(Qt::Key_Return);
        w->settle();
        auto *strip = w->live<RaceControlScreen>("racing");
        QVERIFY(strip);
        QCOMPARE(racecontrol().parameters().arcemode, QStringLiteral("TRAINING"));

        // Anna's second lap ends it; the ceremony's CONTINUE by Enter.
        bool continued = false;
        QTimer presser;
        connect(&presser, &QTimer::timeout, this, [&] {
            auto *ceremony = w->live<ResultScreen>("siegerehrung");
            if (!ceremony || !ceremony->drawnLive() || focus() != ceremony->continueButton())
                return;
            presser.stop();
            continued = true;
            key(Qt::Key_Return);
        });
        presser.start(20);
        w->cross(1, 10000); // first crossings only start the cars
        w->cross(2, 10500);
        w->cross(1, 14500);
        w->cycle();
        w->cross(1, 18700);
        QVERIFY(continued);
        QTRY_VERIFY(!w->live("siegerehrung"));
        QVERIFY(!racecontrol().running());

        // RACE MENU by Tab and Enter.
        QVERIFY(tabTo(strip->racemenue(10)));
        keepWindowPicture(QStringLiteral("control-strip"));
        key(Qt::Key_Return);
        QTRY_VERIFY(!w->live("racing"));
        w->settle();
        panel = w->live<RaceSetupPanel>("RBS_STATUS");
        QVERIFY(panel);
        QTRY_COMPARE(focus(), panel->menuEntry(1));
        // Shift+Tab from the first control goes round to MAIN MENU, the last.
        key(Qt::Key_Tab, Qt::ShiftModifier);
        QCOMPARE(focus(), panel->menuEntry(0));
        key(Qt::Key_Space);
        QTRY_VERIFY(w->live("menue") && !w->live("RBS"));
    }

    void functionKeys_workWithAnEntryFocused()
    {
        openAndSettle("RBS");
        w->settle();
        auto *panel = w->live<RaceSetupPanel>("RBS_STATUS");
        QVERIFY(panel);
        panel->timeBox()->setText(QStringLiteral("5"));
        panel->lapsBox()->setText(QStringLiteral("50"));
        key(Qt::Key_Tab);
        QCOMPARE(focus(), panel->menuEntry(1));
        key(Qt::Key_Return); // TRAINING
        w->settle();
        auto *strip = w->live<RaceControlScreen>("racing");
        QVERIFY(strip);
        QCOMPARE(focus(), strip->racemenue(5)); // PAUSE, the only entry offered
        key(Qt::Key_F5);
        QTRY_VERIFY(strip->racemenue(6)->isVisible());
        QCOMPARE(racecontrol().activities(), 0);
        // The focus stays on the strip's entries as they change, and a race
        // clock tick does not take it back to the hidden key field.
        QVERIFY(strip->keyboardControls().contains(focus()));
        emit racecontrol().events().raceClockChanged();
        QVERIFY(strip->keyboardControls().contains(focus()));
        key(Qt::Key_F6);
        QCOMPARE(racecontrol().activities(), int(RaceController::AllActivities));
    }

    void panel_tabOrder_modesOptionsBoxesStepsMainMenu()
    {
        openAndSettle("RBS");
        w->settle();
        auto *p = w->live<RaceSetupPanel>("RBS_STATUS");
        QVERIFY(p);
        const QList<QWidget *> expected{p->menuEntry(1), p->menuEntry(3), p->menuEntry(4), p->kreuzchen(0),
                                        p->kreuzchen(3), p->kreuzchen(1), p->kreuzchen(2), p->timeBox(),
                                        p->plusminus(0), p->plusminus(1), p->lapsBox(), p->plusminus(0),
                                        p->plusminus(1), p->menuEntry(0), p->menuEntry(1)};
        QStringList seen, wanted;
        key(Qt::Key_Tab);
        for (QWidget *e : expected) {
            wanted << nameOf(e);
            seen << nameOf(focus());
            key(Qt::Key_Tab);
        }
        QCOMPARE(seen, wanted);
        // The step buttons serve the box before them.
        QVERIFY(tabTo(p->plusminus(1)));
        QCOMPARE(p->plusminus(1)->caption(), QStringLiteral("+5"));
        const QString before = p->timeBox()->text();
        key(Qt::Key_Return);
        QCOMPARE(p->timeBox()->text(), QString::number(before.toInt() + 5));
        QVERIFY(p->plusminus(1)->isVisible());
        // Backwards: from TRAINING to MAIN MENU, then up the order.
        QVERIFY(tabTo(p->menuEntry(1)));
        key(Qt::Key_Backtab);
        QCOMPARE(focus(), p->menuEntry(0));
        key(Qt::Key_Backtab);
        QCOMPARE(focus(), p->plusminus(1));
        QCOMPARE(p->plusminus(1)->caption(), QStringLiteral("+10"));
        // Arrows: across to the options, and down the mode column.
        QVERIFY(tabTo(p->menuEntry(1)));
        key(Qt::Key_Right);
        QCOMPARE(focus(), p->kreuzchen(0));
        key(Qt::Key_Down);
        QCOMPARE(focus(), p->kreuzchen(3));
        key(Qt::Key_Left); // the start light's row is nearest SINGLE RACE
        QCOMPARE(focus(), p->menuEntry(3));
        key(Qt::Key_Down);
        QCOMPARE(focus(), p->menuEntry(4));
        // Up and Down leave a number box; Left and Right edit in it.
        p->lapsBox()->setText(QStringLiteral("50"));
        QVERIFY(tabTo(p->lapsBox()));
        p->lapsBox()->setCursorPosition(1);
        key(Qt::Key_Left);
        QCOMPARE(focus(), p->lapsBox());
        QCOMPARE(p->lapsBox()->cursorPosition(), 0);
        key(Qt::Key_Up);
        QCOMPARE(focus(), p->timeBox());
    }

    // Every screen: Tab goes round its controls, each once, never to a
    // control of a screen behind it, and comes back to the first.
    void everyScreen_tabGoesRoundItsOwnControls_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<int>("atLeast"); // controls a person must reach
        QTest::newRow("main menu") << "menue" << 6;
        QTest::newRow("tech menu") << "setupmenue" << 4;
        QTest::newRow("race setup menu") << "racesetup" << 5;
        QTest::newRow("race options 1") << "raceoptions1" << 3;
        QTest::newRow("race options 2") << "raceoptions2" << 3;
        QTest::newRow("race options 3") << "raceoptions3" << 3;
        QTest::newRow("sound setup") << "soundsetup" << 6;
        QTest::newRow("graphic setup") << "grafiksetup" << 3;
        QTest::newRow("live setup") << "livesetup" << 3;
        QTest::newRow("CU setup") << "cusetup" << 2;
        QTest::newRow("language") << "sprachauswahl" << 4;
        QTest::newRow("driver menu") << "drivermenue" << 4;
        QTest::newRow("results") << "results" << 3;
        QTest::newRow("series") << "series" << 2;
        QTest::newRow("driver entry") << "fahrereingabe" << 6;
        QTest::newRow("update") << "updateform" << 2;
        QTest::newRow("message") << "infoshow" << 1;
        QTest::newRow("question") << "askshow" << 2;
    }
    void everyScreen_tabGoesRoundItsOwnControls()
    {
        QFETCH(QString, screen);
        QFETCH(int, atLeast);
        openAndSettle("RBS"); // a screen with controls behind it
        w->settle();
        Screen *s = openAndSettle(screen);
        QVERIFY(s);
        // Screens that fill themselves bit by bit (the driver entry's flag
        // sheet) are counted once they are complete.
        QList<QWidget *> controls = s->keyboardControls();
        for (int round = 0, same = 0; round < 100 && same < 3; ++round) {
            QTest::qWait(100);
            const QList<QWidget *> now = s->keyboardControls();
            same = now == controls ? same + 1 : 0;
            controls = now;
        }
        QVERIFY2(controls.size() >= atLeast, qPrintable(QString::number(controls.size())));
        QList<QWidget *> visited;
        QList<QRect> places; // where each was when it had the focus
        for (int i = 0; i <= controls.size(); ++i) {
            key(Qt::Key_Tab);
            QVERIFY2(s->isAncestorOf(focus()), qPrintable(nameOf(focus())));
            visited << focus();
            places << QRect(focus()->mapTo(s, QPoint()), focus()->size());
            QVERIFY2(s->rect().contains(places.last()), qPrintable(nameOf(focus())));
            if (i == qMin(2, int(controls.size()) - 1))
                keepWindowPicture(screen);
        }
        QCOMPARE(visited.first(), visited.last());
        visited.removeLast();
        QCOMPARE(QSet<QWidget *>(visited.cbegin(), visited.cend()).size(), controls.size());
        // Reading order: no control is above the line of the one before it.
        for (int i = 1; i < visited.size(); ++i) {
            if (visited[i] == controls.first())
                continue; // round again from the top
            const QRect a = places[i - 1];
            const QRect b = places[i];
            QVERIFY2(b.bottom() >= a.top(),
                     qPrintable(nameOf(visited[i - 1]) + " before " + nameOf(visited[i])));
        }
    }

    // A question opened while the keys are in use waits on NO: Enter at
    // once (DELETE DRIVER ...?) changes nothing.
    void question_opensOnNo_enterAnswersNo()
    {
        installMessagePresenters(); // asked on the question screen, as in the program
        setKeyboardInUse(true);
        bool sawNo = false;
        int pressedAt = -1; // the tick Enter was pressed at
        bool closedByEnter = false;
        int tick = 0;
        QTimer person;
        connect(&person, &QTimer::timeout, this, [&] {
            ++tick;
            auto *ask = qobject_cast<AskScreen *>(w->live("askshow"));
            if (pressedAt >= 0) {
                if (!ask)
                    closedByEnter = true;
                else if (tick - pressedAt > 40)
                    ask->escape(); // Enter did nothing: not stuck for ever
                return;
            }
            if (!ask || ask->Timer1.isActive())
                return;
            sawNo = focus() == ask->noButton();
            pressedAt = tick;
            const QPointer<AskScreen> asked = ask;
            key(Qt::Key_Return);
            closedByEnter = !asked || asked->isClosing();
        });
        person.start(50);
        const bool yes = askyesno(QStringLiteral("ZVT"), QStringLiteral("DELETE DRIVER ANNA?"));
        person.stop();
        QVERIFY(sawNo);
        QVERIFY(closedByEnter);
        QVERIFY(!yes);
    }

    void choiceRow_arrowsMoveAndSpaceChooses()
    {
        Screen *s = openAndSettle("grafiksetup");
        QVERIFY(s);
        QList<HoverLabel *> choices;
        for (QWidget *c : s->keyboardControls())
            if (c->objectName().startsWith(QLatin1String("optionlabel1_")))
                choices << qobject_cast<HoverLabel *>(c);
        QVERIFY(choices.size() >= 2);
        HoverLabel *left = choices[0];
        HoverLabel *right = choices[1];
        QVERIFY(tabTo(left));
        key(Qt::Key_Right);
        QCOMPARE(focus(), right);
        key(Qt::Key_Space);
        QCOMPARE(right->background(), OptionRow::chosenColor());
        QCOMPARE(left->background(), OptionRow::unchosenColor());
        key(Qt::Key_Left);
        QCOMPARE(focus(), left);
        key(Qt::Key_Return);
        QCOMPARE(left->background(), OptionRow::chosenColor());
        QCOMPARE(right->background(), OptionRow::unchosenColor());
        // Esc still goes back.
        key(Qt::Key_Escape);
        QTRY_VERIFY(!w->live("grafiksetup"));
    }

    // The mark as the X server shows it: on the white check box and on the
    // dark TRAINING button, gone when the pointer is used.
    void focusMark_shownOnLightAndDarkControls_goneForThePointer()
    {
        QVERIFY(zvttest::onRealDisplay());
        openAndSettle("RBS");
        w->settle();
        auto *p = w->live<RaceSetupPanel>("RBS_STATUS");
        QVERIFY(p);
        HoverLabel *box = p->kreuzchen(3);
        GradientButton *training = p->menuEntry(1);
        zvttest::settleDisplay();
        const QImage boxBefore = zvttest::xServerPicture(box);
        const QImage trainingBefore = zvttest::xServerPicture(training);

        QVERIFY(tabTo(box));
        zvttest::settleDisplay();
        const QImage boxFocused = zvttest::xServerPicture(box);
        zvttest::keepPicture(boxFocused, QStringLiteral("focusmark-checkbox"));
        const QSize size = box->size();
        const int edge = FocusMark::outerWidth(size);
        const int band = FocusMark::bandWidth(size);
        const int y = size.height() / 2;
        QCOMPARE(boxBefore.pixelColor(edge + band / 2, y), QColor(Qt::white));
        QCOMPARE(boxFocused.pixelColor(0, y), FocusMark::edgeColor());
        QCOMPARE(boxFocused.pixelColor(edge + band / 2, y), FocusMark::bandColor());
        QCOMPARE(boxFocused.pixelColor(edge + band, y), FocusMark::edgeColor());
        QCOMPARE(boxFocused.pixelColor(edge + band + FocusMark::innerWidth(size), y), QColor(Qt::white));
        // The inside is the box's own.
        QCOMPARE(boxFocused.pixelColor(size.width() / 2, 3 * size.height() / 4),
                 boxBefore.pixelColor(size.width() / 2, 3 * size.height() / 4));
        // The band stands out from the box beside it through its black edges
        // (white against black), from the dark button through the yellow.
        const double white = zvtscreens::luminance(QColor(Qt::white).rgb());
        QVERIFY(zvtscreens::contrastRatio(white, zvtscreens::luminance(FocusMark::edgeColor().rgb())) >= 4.5);

        QVERIFY(tabTo(training));
        zvttest::settleDisplay();
        const QImage trainingFocused = zvttest::xServerPicture(training);
        zvttest::keepPicture(trainingFocused, QStringLiteral("focusmark-button"));
        const QImage boxAfter = zvttest::xServerPicture(box);
        QCOMPARE(zvttest::differingShare(boxAfter, boxBefore), 0.0);
        const int ty = training->height() / 2;
        const int tb = FocusMark::outerWidth(training->size()) + FocusMark::bandWidth(training->size()) / 2;
        QCOMPARE(trainingFocused.pixelColor(tb, ty), FocusMark::bandColor());
        const QColor inside = trainingBefore.pixelColor(tb, ty);
        QVERIFY(zvtscreens::contrastRatio(zvtscreens::luminance(inside.rgb()),
                                          zvtscreens::luminance(FocusMark::bandColor().rgb()))
                >= 4.5);

        // A click elsewhere: the keys are no longer in use, the mark goes
        // although the focus stays where it was.
        QTest::mouseClick(window(), Qt::LeftButton, {}, QPoint(2, 2));
        zvttest::settleDisplay();
        QCOMPARE(focus(), training);
        QVERIFY(zvttest::differingShare(zvttest::xServerPicture(training), trainingBefore) < 0.01);
    }
};

QTEST_MAIN(TestKeyboardNav)
#include "test_keyboardnav.moc"
