// The race setup panel over the race board: what it shows, the option
// clicks, the step buttons, refused boxes, saving and the race handover.
#include "racescreens/boardrowview.h"
#include "racescreens/raceboard.h"
#include "racescreens/racesetuppanel.h"
#include "racescreenfixture.h"
#include "shell/controls.h"
#include "shell/textfile.h"

#include <QLabel>

using namespace zvt;
using zvttest::RaceWorld;

namespace {
// Clicks with the left button and no modifiers at the centre of the widget's own rect, so the
// click lands inside the widget wherever the panel has placed it.
void click(QWidget *w)
{
    QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
}

// Returns line n of the settings file, counting from 1, so settingsLine(1) reads lines.at(0); a
// failed read or a file with fewer than n lines gives "<missing>", which fails the comparison with
// a readable value.
QString settingsLine(int n)
{
    const TextReadResult r = readTextLines(settingsPath());
    return r.ok && n - 1 < r.lines.size() ? r.lines.at(n - 1) : QStringLiteral("<missing>");
}

// Joins the texts of check boxes 0 to 3 with '|'; the default "X|O||X" reads box 0 marked, box 1
// holding the end-mode O, box 2 empty, box 3 marked.
QString marks(RaceSetupPanel *p)
{
    QStringList m;
    for (int box = 0; box < 4; ++box)
        m << p->kreuzchen(box)->text();
    return m.join('|');
}
}

// Each slot builds its own RaceWorld and sets any configform() values before openBoard, because
// the panel reads the settings when it loads; panelOf looks the panel up by its live name
// "RBS_STATUS", which the tests also use to check that the panel has gone.
class TestRacePanel : public QObject {
    Q_OBJECT

    static RaceSetupPanel *panelOf(RaceWorld &w) { return w.live<RaceSetupPanel>("RBS_STATUS"); }

private slots:
    void board_opensWithDefaultsThenThePanel()
    {
        RaceWorld w;
        QVector<int> boardFade;
        w.openBoard();
        auto *board = w.live<RaceBoard>("RBS");
        QVERIFY(board);
        QCOMPARE(board->opacity(), 255);
        QCOMPARE(board->arcemode()->text(), QStringLiteral("TRAINING"));
        QCOMPARE(board->akttime()->text(), QStringLiteral("00:00.00"));
        // The caption holds each letter of GAS followed by a carriage return.
        QCOMPARE(board->gasTitleLabel()->property("caption").toString(), QStringLiteral("G\rA\rS\r"));
        // Rows 1 to 6 start with the placeholder name "DRIVER r", their own number as id, the
        // colour idColor(r), no laps and a hidden lap clock.
        for (int r = 1; r <= 6; ++r) {
            BoardRowView *row = board->row(r);
            QCOMPARE(row->drivername()->text(), QStringLiteral("DRIVER %1").arg(r));
            QCOMPARE(row->id()->text(), QString::number(r));
            QCOMPARE(row->id()->background(), BoardRowView::idColor(r));
            QCOMPARE(row->laps()->text(), QString());
            QVERIFY(row->lfdzeit()->isHidden());
        }
        // Pins one entry of the id colours: row 3 is pure red.
        QCOMPARE(BoardRowView::idColor(3), QColor(0xFF, 0, 0));

        RaceSetupPanel *p = panelOf(w);
        QVERIFY(p);
        // The panel is drawn at opacity 240 over the board, which is fully opaque at 255.
        QCOMPARE(p->opacity(), 240);
        QCOMPARE(p->timeBox()->text(), QStringLiteral("5"));
        QCOMPARE(p->lapsBox()->text(), QStringLiteral("50"));
        QCOMPARE(marks(p), QStringLiteral("X|O||X"));
        QCOMPARE(p->caption(0)->text(), QStringLiteral(" KNOCK OUT RACE"));
        QCOMPARE(p->caption(4)->text(), QStringLiteral(" ALL CARS FINISH"));
        QCOMPARE(p->menuEntry(3)->caption(), QStringLiteral("SINGLE RACE"));
        QCOMPARE(p->menuEntry(4)->caption(), QStringLiteral("SERIAL RACE"));
        // SINGLE RACE and SERIAL RACE are both reachable.
        QVERIFY(!p->menuEntry(3)->geometry().intersects(p->menuEntry(4)->geometry()));
        QVERIFY(p->isVisible() && p->caption(0)->isVisible() && p->kreuzchen(0)->isVisible());
        // Filling the boxes at load does not write the other box's old text back.
        QCOMPARE(configform().setupdata[2], QStringLiteral("50"));
    }

    // Setting 12 decides whether box 1 or box 2 carries the O; the hand-edited value 7 gives the
    // same marks as 1.
    void endModeMarks_followSetting12AtLoad_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QString>("marks");
        QTest::newRow("1") << "1" << "X|O||X";
        QTest::newRow("2") << "2" << "X||O|X";
        QTest::newRow("hand-edited 7: end mode 1") << "7" << "X|O||X";
    }
    // The setting is written before openBoard because the marks are set only at load.
    void endModeMarks_followSetting12AtLoad()
    {
        QFETCH(QString, setting);
        QFETCH(QString, marks);
        RaceWorld w;
        configform().setupdata[12] = setting;
        w.openBoard();
        // The helper needs the :: prefix because the fetched QString named marks hides it.
        QCOMPARE(::marks(panelOf(w)), marks);
    }

    void training_handsOverTheDefaultsAndStartsTheRace()
    {
        RaceWorld w;
        w.openBoard();
        RaceSetupPanel *p = panelOf(w);
        QVector<int> fadeOut;
        // Records every opacity step of the panel's fade-out, so the test can check where the fade
        // starts and where it ends.
        p->onOpacity = [&fadeOut](int v) { fadeOut << v; };
        click(p->menuEntry(1));
        QCOMPARE(fadeOut.first(), 240);
        QCOMPARE(fadeOut.last(), 0);
        QVERIFY(!w.live("RBS_STATUS"));
        // The handover is tab-separated: the mode word, then the laps box text, then the time box
        // text.
        QCOMPARE(tempform().raceHandover, QStringLiteral("TRAINING\t50\t5"));
        const RaceParameters &params = racecontrol().parameters();
        QCOMPARE(params.sollrunden, QStringLiteral("50"));
        // A time of 5 minutes gives 301, which is 5 × 60 seconds plus one; the serial test gives
        // 151 for 2,5 minutes in the same way.
        QCOMPARE(params.sollrennzeit, QStringLiteral("301"));
        QCOMPARE(settingsLine(1), QStringLiteral("5"));
        // The control strip has started the race: the mode word is the race's.
        w.settle();
        QVERIFY(w.live("racing"));
        QCOMPARE(params.arcemode, QStringLiteral("TRAINING"));
        QCOMPARE(racecontrol().lfdzeit(), 1);
        QCOMPARE(params.restzeit, QStringLiteral("300"));
        // While the race runs, menu entry 5 (PAUSE) is shown and entry 1 (TRAINING) is hidden.
        QVERIFY(racecontrol().menu().visible(5));
        QVERIFY(!racecontrol().menu().visible(1));
        auto *board = w.live<RaceBoard>("RBS");
        // The board shows language text 61 for a training; the serial test expects text 63 for
        // SERIAL RACE.
        QCOMPARE(board->arcemode()->text(), langtext(61));
        QCOMPARE(board->akttime()->text(), QStringLiteral("00:05.00"));
        QCOMPARE(board->row(1)->drivername()->text(), QStringLiteral("Anna"));
        QCOMPARE(board->row(4)->drivername()->text(), QString());
        QCOMPARE(board->aktlap()->text(), QStringLiteral("50"));
    }

    // A decimal-comma time with 0 laps is a valid pair; the badBoxes test ends with the same pair.
    void serialRace_handsOverItsOwnWords()
    {
        RaceWorld w;
        configform().setupdata[1] = QStringLiteral("2,5");
        configform().setupdata[2] = QStringLiteral("0");
        w.openBoard();
        click(panelOf(w)->menuEntry(4));
        // The time goes over as typed, comma included, not as a converted number.
        QCOMPARE(tempform().raceHandover, QStringLiteral("SERIAL RACE\t0\t2,5"));
        QCOMPARE(racecontrol().parameters().sollrennzeit, QStringLiteral("151"));
        w.settle();
        QCOMPARE(racecontrol().parameters().arcemode, QStringLiteral("SERIAL RACE"));
        QCOMPARE(w.live<RaceBoard>("RBS")->arcemode()->text(), langtext(63));
    }

    // Laps step by 10 and time by 5; a step that would leave 0 or less keeps the old text, laps
    // have no upper bound, and a time that is not a number counts as 0 before +5.
    void stepButtons_data()
    {
        QTest::addColumn<bool>("laps");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("button");
        QTest::addColumn<QString>("result");
        QTest::newRow("laps 5, -10: unchanged") << true << "5" << 0 << "5";
        QTest::newRow("laps 50, -10") << true << "50" << 0 << "40";
        QTest::newRow("laps, no upper limit") << true << "99995" << 1 << "100005";
        QTest::newRow("time 5, -5: 0 is not allowed") << false << "5" << 0 << "5";
        QTest::newRow("time 6, -5") << false << "6" << 0 << "1";
        QTest::newRow("time 5, +5") << false << "5" << 1 << "10";
        QTest::newRow("time not a number, +5") << false << "x" << 1 << "5";
    }
    void stepButtons()
    {
        QFETCH(bool, laps);
        QFETCH(QString, text);
        QFETCH(int, button);
        QFETCH(QString, result);
        RaceWorld w;
        w.openBoard();
        RaceSetupPanel *p = panelOf(w);
        TextField *box = laps ? p->lapsBox() : p->timeBox();
        TextField *other = laps ? p->timeBox() : p->lapsBox();
        box->setText(text);
        // Focusing the other box first makes this box gain the focus anew, which moves the step
        // buttons to its row, as the y comparison checks.
        other->setFocus();
        box->setFocus();
        QVERIFY(box->hasFocus());
        QVERIFY(p->plusminus(0)->isVisible() && p->plusminus(1)->isVisible());
        QCOMPARE(p->plusminus(0)->caption(), laps ? QStringLiteral("-10") : QStringLiteral("-5"));
        // The tag names the box that the plus button steps.
        QCOMPARE(p->plusminus(1)->tag, laps ? QStringLiteral("+RUNDEN") : QStringLiteral("+ZEIT"));
        QCOMPARE(p->plusminus(0)->y(), box->y());
        // Where they now are, the panel shows them and takes their clicks.
        QTRY_VERIFY(p->drawnLive());
        for (int i = 0; i < 2; ++i)
            QVERIFY(p->mask().contains(p->plusminus(i)->geometry().center()));
        click(p->plusminus(button));
        QCOMPARE(box->text(), result);
        // A step result goes straight into the settings: setting 2 for laps, setting 1 for time.
        QCOMPARE(configform().setupdata[laps ? 2 : 1], result);
        // Leaving the box hides the buttons.
        p->menuEntry(1)->setFocusPolicy(Qt::StrongFocus);
        p->menuEntry(1)->setFocus();
        QVERIFY(p->plusminus(0)->isHidden() && p->plusminus(1)->isHidden());
    }

    // Box 3 maps to setting 10, and each click toggles it between "X" and empty.
    void startLightBox_clickedTwice_restoresItsMark()
    {
        RaceWorld w;
        w.openBoard();
        RaceSetupPanel *p = panelOf(w);
        click(p->kreuzchen(3));
        QCOMPARE(p->kreuzchen(3)->text(), QString());
        QCOMPARE(configform().setupdata[10], QString());
        click(p->kreuzchen(3));
        QCOMPARE(p->kreuzchen(3)->text(), QStringLiteral("X"));
        QCOMPARE(configform().setupdata[10], QStringLiteral("X"));
        // Each of the two clicks plays the same hover sound once.
        QCOMPARE(w.soundFiles(), (QStringList{"hover_b1.wav@101", "hover_b1.wav@101"}));
        // The knock-out caption toggles setting 9 the same way.
        click(p->caption(0));
        QCOMPARE(p->kreuzchen(0)->text(), QString());
        QCOMPARE(configform().setupdata[9], QString());
    }

    void raceTimeCaption_switchesEndModeOneAndPointsIntoTheBox()
    {
        RaceWorld w;
        // Starting in end mode 2 means the click on caption 1 visibly changes the marks.
        configform().setupdata[12] = QStringLiteral("2");
        w.openBoard();
        RaceSetupPanel *p = panelOf(w);
        click(p->caption(1));
        QCOMPARE(::marks(p), QStringLiteral("X|O||X"));
        QCOMPARE(configform().setupdata[12], QStringLiteral("1"));
        click(p->caption(2)); // MAXIMUM LAPS: end mode 2
        QCOMPARE(configform().setupdata[12], QStringLiteral("2"));
        // A click on box 1 has the same effect as a click on caption 1.
        click(p->kreuzchen(1)); // box 1 is caption 1
        QCOMPARE(configform().setupdata[12], QStringLiteral("1"));
        // Pointing at the caption turns it black and puts the caret into its box.
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QCoreApplication::sendEvent(p->caption(2), &enter);
        QCOMPARE(p->caption(2)->background(), QColor(Qt::black));
        QVERIFY(p->lapsBox()->hasFocus());
        // The caret goes to the end of the laps box, position 2 after "50".
        QCOMPARE(p->lapsBox()->cursorPosition(), 2);
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(p->caption(2), &leave);
        QCOMPARE(p->caption(2)->background(), RaceSetupPanel::captionColor());
    }

    void typing_copiesBothBoxesIntoTheSettings()
    {
        RaceWorld w;
        w.openBoard();
        RaceSetupPanel *p = panelOf(w);
        p->lapsBox()->setFocus();
        p->lapsBox()->selectAll();
        // Seven keys are typed but only the first five characters are kept.
        QTest::keyClicks(p->lapsBox(), "1234567");
        QCOMPARE(p->lapsBox()->text(), QStringLiteral("12345")); // at most 5 characters
        QCOMPARE(configform().setupdata[2], QStringLiteral("12345"));
        // Typing in the laps box also copies the time box, so setting 1 keeps "5".
        QCOMPARE(configform().setupdata[1], QStringLiteral("5"));
        // A longer text from the step buttons can be shortened, not lengthened.
        p->lapsBox()->setText(QStringLiteral("100005"));
        // The caret moves to the end without selecting, so the 7 would be appended rather than
        // replace the text.
        p->lapsBox()->end(false);
        QTest::keyClick(p->lapsBox(), Qt::Key_7);
        QCOMPARE(p->lapsBox()->text(), QStringLiteral("100005"));
        QTest::keyClick(p->lapsBox(), Qt::Key_Backspace);
        // A backspace that shortens the text is accepted even though the text was over the limit.
        QCOMPARE(p->lapsBox()->text(), QStringLiteral("10000"));
        QCOMPARE(configform().setupdata[2], QStringLiteral("10000"));
    }

    void mainMenu_rewritesSetupDatAndTheBoardReturns()
    {
        RaceWorld w;
        // The settings file starts with two lines of 9, so the test can show that leaving rewrites
        // the whole file, not just those lines.
        zvttest::writeAll(settingsPath(), "9\r\n9\r\n");
        w.openBoard();
        RaceSetupPanel *p = panelOf(w);
        click(p->caption(0)); // knock-out off
        auto *board = w.live<RaceBoard>("RBS");
        QVector<int> boardFade;
        // Records the board's own fade, which begins only after the panel has closed.
        board->onOpacity = [&boardFade](int v) { boardFade << v; };
        click(p->menuEntry(0));
        QVERIFY(!w.live("RBS_STATUS"));
        const TextReadResult file = readTextLines(settingsPath());
        QCOMPARE(file.lines.size(), setupcount);
        QCOMPARE(file.lines.at(0), QStringLiteral("5"));
        // The knock-out flag is setting 9, which is stored at index 8 because setting 1 is the
        // first line of the file.
        QCOMPARE(file.lines.at(8), QString());
        // The board leaves through its return timer, so the test waits for the "menue" screen
        // instead of expecting it at once.
        QVERIFY(board->returnTimer.isActive());
        QTRY_VERIFY(w.live("menue"));
        QCOMPARE(boardFade.first(), 230);
        QCOMPARE(boardFade.last(), 5);
        QVERIFY(!w.live("RBS"));
    }

    // The time box must hold a positive number, and a decimal comma is allowed; the laps box must
    // hold a whole number that is not negative, so 0 passes.
    void badBoxes_startNoRaceAndStayMarkedUntilCorrected_data()
    {
        QTest::addColumn<QString>("time");
        QTest::addColumn<QString>("laps");
        QTest::addColumn<bool>("timeBad");
        QTest::addColumn<bool>("lapsBad");
        QTest::newRow("empty time") << "" << "50" << true << false;
        QTest::newRow("time 0") << "0" << "50" << true << false;
        QTest::newRow("time letters") << "abc" << "50" << true << false;
        QTest::newRow("laps empty") << "5" << "" << false << true;
        QTest::newRow("laps negative") << "5" << "-3" << false << true;
        QTest::newRow("laps decimal") << "5" << "2,5" << false << true;
        QTest::newRow("both") << "x" << "y" << true << true;
    }
    void badBoxes_startNoRaceAndStayMarkedUntilCorrected()
    {
        QFETCH(QString, time);
        QFETCH(QString, laps);
        QFETCH(bool, timeBad);
        QFETCH(bool, lapsBad);
        RaceWorld w;
        w.openBoard();
        RaceSetupPanel *p = panelOf(w);
        p->timeBox()->setText(time);
        p->lapsBox()->setText(laps);
        // A marker value in the handover shows that a refused start writes nothing there.
        tempform().raceHandover = QStringLiteral("untouched");
        click(p->menuEntry(3));
        QVERIFY(w.live("RBS_STATUS"));
        QVERIFY(!w.live("racing"));
        QCOMPARE(tempform().raceHandover, QStringLiteral("untouched"));
        QCOMPARE(p->isMarkedBad(p->timeBox()), timeBad);
        QCOMPARE(p->isMarkedBad(p->lapsBox()), lapsBad);
        QCOMPARE(settingsLine(1), time); // saved all the same
        if (timeBad)
            QCOMPARE(p->timeBox()->background(), RaceSetupPanel::badBoxColor());
        // Corrected: the mark goes and the race starts.
        p->timeBox()->setText(QStringLiteral("2,5"));
        p->lapsBox()->setText(QStringLiteral("0"));
        // Setting valid text alone clears both marks, before any click on the menu.
        QVERIFY(!p->isMarkedBad(p->timeBox()) && !p->isMarkedBad(p->lapsBox()));
        QCOMPARE(p->timeBox()->background(), QColor(Qt::white));
        // A second click on SINGLE RACE, with both boxes now valid, starts the race and writes the
        // handover.
        click(p->menuEntry(3));
        QCOMPARE(tempform().raceHandover, QStringLiteral("SINGLE RACE\t0\t2,5"));
        QVERIFY(w.live("racing"));
    }
};

// QTEST_MAIN creates the application and runs every private slot in order, each data-driven slot
// once per data row.
QTEST_MAIN(TestRacePanel)
#include "test_racepanel.moc"
