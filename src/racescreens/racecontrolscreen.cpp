/*
 * Builds the race control strip at the bottom of the race board and passes the user's choices on
 * to the RaceController. The constructor lays out one key caption and one button for each kEntries
 * row, plus DIRECTOR (F7), TEAMS (F9) and a notice label. It connects the controller's signals so
 * that showMenu, refocus and a visibility lambda keep the strip in step with the race. Keys come
 * in through an off-screen key field whose event filter sends them to functionKey; when an entry
 * holds the focus, keyPressEvent does this instead. fillCaptions sets the captions and then starts
 * the handed-over race, and toRaceMenu leaves only once, guarded by m_leaving.
 */
#include "racescreens/racecontrolscreen.h"
#include "racescreens/racescreenhooks.h"
#include "shell/palette.h"
#include "race/racecontrol.h"
#include "race/racetimers.h"
#include "shell/controls.h"
#include "shell/keyboardnav.h"
#include "shell/language.h"
#include "shell/screenmanager.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>

namespace zvt {
namespace {
// This is read only in the constructor. A screen built while it is false gets no RaceTimers, so
// setRealTimeDriving must be called before the screen is constructed.
bool g_realTime = true;
const QString kArial = QStringLiteral("Arial");
const QString kStartLight = QStringLiteral("startlightcu");
const QString kDirector = QStringLiteral("racedirector");
// The left edge of F7 and DIRECTOR. It lies just right of the notice, which spans 9840 to 12000.
constexpr int kDirectorLeft = 12090;
constexpr int kTeamsLeft = 10440; // TEAMS (F9), during a team race

// Design places of the entries along the strip (twips) and their captions.
struct EntryDesign {
    int entry;
    int left;
    // fillCaptions skips a row whose textNumber is 0, so that button keeps whatever caption it
    // already had.
    int textNumber; // 0: none
};
// This must list the same entry numbers as entries(), because the constructor fills m_buttons and
// m_keyLabels only from these rows.
const EntryDesign kEntries[] = {{1, 480, 42}, {3, 1920, 43}, {4, 3360, 51}, {5, 5520, 53},
                                {6, 6960, 54}, {8, 8400, 55}, {10, 13560, 52}};
}

void RaceControlScreen::setRealTimeDriving(bool on)
{
    g_realTime = on;
}

const QList<int> &RaceControlScreen::entries()
{
    // showMenu looks up each of these numbers in m_buttons and m_keyLabels. A number missing from
    // kEntries would make QMap::value return null there.
    static const QList<int> list{1, 3, 4, 5, 6, 8, 10};
    return list;
}

RaceControlScreen::RaceControlScreen(RaceController &race, QWidget *parent)
    : Screen(QStringLiteral("racing"), parent), m_race(race)
{
    fadeInLimit = 230; // the common fade: the last value set is 225
    fadeOutStart = 230;

    m_strip = new ShapeControl(this);
    m_strip->setObjectName(QStringLiteral("strip"));
    m_strip->setFill(QColor(0x10, 0x10, 0x10));
    place(m_strip, 0, 9840, 15375, 1695);

    // Each entry gets its F-key caption at top 330 and its button below at top 600, both 1335
    // wide.
    for (const EntryDesign &d : kEntries) {
        auto *key = new QLabel(QStringLiteral("F%1").arg(d.entry), m_strip);
        key->setObjectName(QStringLiteral("racemenuelabel%1").arg(d.entry));
        place(key, d.left, 330, 1335, 255);
        setDesignFont(key, kArial, 8, true);
        key->setAlignment(Qt::AlignCenter);
        QPalette pal = key->palette();
        pal.setColor(QPalette::WindowText, Qt::white);
        key->setPalette(pal);
        m_keyLabels.insert(d.entry, key);

        auto *button = new GradientButton(m_strip);
        button->setObjectName(QStringLiteral("racemenue%1").arg(d.entry));
        place(button, d.left, 600, 1335, 735);
        setDesignFont(button, kArial, 9.75, true);
        button->setGradient(Qt::black, Qt::black);
        button->setTextColor(Qt::white);
        button->setBorderColor(palette::midGrey);
        button->setHoverTextColor(palette::yellow);
        // The entry number is copied so that the lambda captures an int by value rather than the
        // loop's row.
        const int entry = d.entry;
        connect(button, &GradientButton::clicked, this, [this, entry] {
            // Clicks that arrive after toRaceMenu, or while the screen closes, are dropped so they
            // never reach the controller.
            if (m_leaving || isClosing())
                return;
            m_race.clickEntry(entry);
            // The click may have changed the menu, so the focus goes back to the key field or to
            // an entry.
            refocus();
        });
        m_buttons.insert(d.entry, button);
    }

    // Between ABORT and RACE MENU: a note the race goes on despite.
    m_notice = new QLabel(m_strip);
    m_notice->setObjectName(QStringLiteral("notice"));
    place(m_notice, 9840, 240, 2160, 1215);
    setDesignFont(m_notice, kArial, 7, true);
    m_notice->setWordWrap(true);
    m_notice->setAlignment(Qt::AlignCenter);
    {
        QPalette pal = m_notice->palette();
        pal.setColor(QPalette::WindowText, palette::yellow);
        m_notice->setPalette(pal);
    }

    // The race director, while a race runs (F7): the race goes on beneath.
    m_directorKey = new QLabel(QStringLiteral("F7"), m_strip);
    m_directorKey->setObjectName(QStringLiteral("directorlabel"));
    place(m_directorKey, kDirectorLeft, 330, 1395, 255);
    setDesignFont(m_directorKey, kArial, 8, true);
    m_directorKey->setAlignment(Qt::AlignCenter);
    {
        QPalette pal = m_directorKey->palette();
        pal.setColor(QPalette::WindowText, Qt::white);
        m_directorKey->setPalette(pal);
    }
    m_director = new GradientButton(m_strip);
    m_director->setObjectName(QStringLiteral("director"));
    place(m_director, kDirectorLeft, 600, 1395, 735);
    setDesignFont(m_director, kArial, 8, true);
    m_director->setGradient(Qt::black, Qt::black);
    m_director->setTextColor(palette::amber);
    m_director->setBorderColor(palette::midGrey);
    m_director->setHoverTextColor(palette::yellow);
    // openDirector checks for a running race again, so a click on a button that is still shown
    // does nothing between races.
    connect(m_director, &GradientButton::clicked, this, &RaceControlScreen::openDirector);

    // A team race's board (F9): the driver changes are marked there.
    m_teamsKey = new QLabel(QStringLiteral("F9"), m_strip);
    m_teamsKey->setObjectName(QStringLiteral("teamslabel"));
    place(m_teamsKey, kTeamsLeft, 330, 1395, 255);
    setDesignFont(m_teamsKey, kArial, 8, true);
    m_teamsKey->setAlignment(Qt::AlignCenter);
    // This reuses the director caption's palette, which has white text.
    m_teamsKey->setPalette(m_directorKey->palette());
    m_teams = new GradientButton(m_strip);
    m_teams->setObjectName(QStringLiteral("teams"));
    place(m_teams, kTeamsLeft, 600, 1395, 735);
    setDesignFont(m_teams, kArial, 8, true);
    m_teams->setGradient(Qt::black, Qt::black);
    m_teams->setTextColor(palette::amber);
    m_teams->setBorderColor(palette::midGrey);
    m_teams->setHoverTextColor(palette::yellow);
    connect(m_teams, &GradientButton::clicked, this, &RaceControlScreen::openTeams);

    // The key field lies just left of and above the visible area; it holds
    // the focus and receives the function keys.
    m_keyField = new TextField(this);
    m_keyField->setObjectName(QStringLiteral("keyfield"));
    m_keyField->setProperty("noRegion", true);
    // The negative position keeps the field out of sight while it stays shown. refocus gives the
    // focus only to a field for which isVisible() is true.
    m_keyField->setGeometry(-61, -21, 60, 20);
    // The filter sees every key press before the TextField does, so typed text never enters the
    // field.
    m_keyField->installEventFilter(this);
    setKeyboardSkip(m_keyField);

    RaceController &rc = m_race;
    connect(&rc, &RaceController::menuItemsChanged, this, &RaceControlScreen::showMenu);
    // A clock tick may leave the focus nowhere usable, so refocus restores it.
    connect(&rc.events(), &RaceEvents::raceClockChanged, this, &RaceControlScreen::refocus);
    // DIRECTOR is there while a race runs: the clock ticks at its start and
    // the race's end is a change of the menu.
    connect(&rc.events(), &RaceEvents::raceClockChanged, this, [this] {
        m_director->setVisible(m_race.running());
        m_directorKey->setVisible(m_race.running());
        showTeamsButton();
    });
    connect(&rc, &RaceController::startLightNeeded, this, &RaceControlScreen::openStartLight);
    connect(&rc, &RaceController::startLightCloseRequested, this, &RaceControlScreen::closeStartLight);
    connect(&rc, &RaceController::raceMenuRequested, this, &RaceControlScreen::toRaceMenu);
    connect(&rc, &RaceController::noticeChanged, m_notice, &QLabel::setText);
    // noticeChanged reports only later changes, so the current notice is set once here.
    m_notice->setText(rc.notice());
    // The controller calls this when a result ceremony is due. It shows the podium modally and
    // then runs afterCeremony only if that hook is set. The lambda captures nothing, so it does
    // not depend on this screen.
    rc.showResultCeremony = [] {
        screens().showModal(QStringLiteral("siegerehrung"));
        if (raceScreenHooks().afterCeremony)
            raceScreenHooks().afterCeremony();
    };
    // With real-time driving off, no RaceTimers is created and tests drive the race activities
    // themselves.
    if (g_realTime)
        m_timers = new RaceTimers(rc, this);
}

RaceControlScreen::~RaceControlScreen() = default;

// The order matters: the captions and the menu are in place and the key field has the focus before
// the handed-over race starts at the end.
void RaceControlScreen::fillCaptions()
{
    for (const EntryDesign &d : kEntries)
        if (d.textNumber)
            m_buttons.value(d.entry)->setCaption(langtext(d.textNumber));
    // 304 and 386 are language text numbers, and the second argument is used with each.
    m_director->setCaption(langtext(304, QStringLiteral("DIRECTOR")));
    m_teams->setCaption(langtext(386, QStringLiteral("TEAMS")));
    showMenu();
    m_keyField->setFocus();
    // The race handed over by the setup panel starts at once.
    m_race.startFromHandover();
}

void RaceControlScreen::afterFadeIn()
{
    refocus();
}

// This runs on every menuItemsChanged and once from fillCaptions. Each entry's button and key
// caption are shown exactly when the controller's menu offers that entry.
void RaceControlScreen::showMenu()
{
    const RaceMenu &menu = m_race.menu();
    for (int entry : entries()) {
        const bool on = menu.visible(entry);
        m_buttons.value(entry)->setVisible(on);
        m_keyLabels.value(entry)->setVisible(on);
    }
    // DIRECTOR and its F7 caption are shown only while a race runs.
    m_director->setVisible(m_race.running());
    m_directorKey->setVisible(m_race.running());
    showTeamsButton();
    // A clicked button may have gone; the keys must still reach the menu.
    refocus();
}

// Example: the keys are in use, the focus is on none of the keyboard controls, and no other dialog
// is active, so the first control takes the focus. If any of those conditions fails, the key field
// takes it.
void RaceControlScreen::refocus()
{
    // A closing screen, or a key field that is not shown, gets no focus changes.
    if (isClosing() || !m_keyField->isVisible())
        return;
    // An entry chosen by the keys keeps the focus while it is offered; while
    // the keys are in use the focus shows on an entry, never on the field.
    const QList<QWidget *> controls = keyboardControls();
    if (controls.contains(QApplication::focusWidget()))
        return;
    if (keyboardInUse() && !controls.isEmpty() && (!activeDialog() || activeDialog() == this))
        controls.first()->setFocus(Qt::OtherFocusReason);
    else if (!m_keyField->hasFocus())
        m_keyField->setFocus();
}

// This returns true for every key from F1 to F10, even while leaving, so that the key is used up.
// Any other key returns false and goes on to the caller.
bool RaceControlScreen::functionKey(int key)
{
    if (key < Qt::Key_F1 || key > Qt::Key_F10)
        return false;
    if (m_leaving || isClosing())
        return true;
    // F7 and F9 are handled here and never reach the controller.
    if (key == Qt::Key_F7)
        openDirector();
    else if (key == Qt::Key_F9)
        openTeams();
    else
        m_race.functionKey(key - Qt::Key_F1 + 1);
    return true;
}

bool RaceControlScreen::eventFilter(QObject *watched, QEvent *event)
{
    // Only key presses on the key field are taken here. Returning true for each of them keeps the
    // field empty.
    if (watched == m_keyField && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        switch (key->key()) {
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
            // Tab without Shift moves forward. Backtab, or Tab with Shift, moves backward.
            focusNextPrevChild(key->key() == Qt::Key_Tab && !(key->modifiers() & Qt::ShiftModifier));
            break;
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_Left:
        case Qt::Key_Right:
            moveFocusByArrow(key->key());
            break;
        default:
            functionKey(key->key());
            break;
        }
        return true; // other keys are ignored; the field stays empty
    }
    return Screen::eventFilter(watched, event);
}

// This is reached when an entry holds the focus rather than the key field. Keys that are not
// function keys go on to Screen.
void RaceControlScreen::keyPressEvent(QKeyEvent *event)
{
    if (functionKey(event->key())) {
        event->accept();
        return;
    }
    Screen::keyPressEvent(event);
}

// A start light that is already closing does not count, so a new one is shown in its place.
void RaceControlScreen::openStartLight()
{
    Screen *live = screens().find(kStartLight);
    if (live && !live->isClosing())
        return;
    screens().show(kStartLight);
}

// If no start light is open, this does nothing.
void RaceControlScreen::closeStartLight()
{
    if (Screen *live = screens().find(kStartLight))
        live->closeScreen();
}

// These are the same guards as a click: no director while leaving, while closing or without a
// running race, and no second one while one is open and not closing.
void RaceControlScreen::openDirector()
{
    if (m_leaving || isClosing() || !m_race.running())
        return;
    Screen *open = screens().find(kDirector);
    if (open && !open->isClosing())
        return;
    screens().show(kDirector);
}

// This is false while the hook is unset.
bool RaceControlScreen::teamRaceOn() const
{
    return raceScreenHooks().teamRaceOn && raceScreenHooks().teamRaceOn();
}

void RaceControlScreen::showTeamsButton()
{
    m_teams->setVisible(teamRaceOn());
    m_teamsKey->setVisible(teamRaceOn());
}

// Both the teamRaceOn hook and the openTeams hook are needed. If either is missing, F9 and the
// button do nothing.
void RaceControlScreen::openTeams()
{
    if (m_leaving || isClosing() || !teamRaceOn() || !raceScreenHooks().openTeams)
        return;
    raceScreenHooks().openTeams();
}

// m_leaving is set before leaveTo, so clicks, keys and further requests that arrive during the
// fade are ignored.
void RaceControlScreen::toRaceMenu()
{
    if (m_leaving || isClosing())
        return;
    m_leaving = true;
    leaveTo(QStringLiteral("RBS_STATUS"));
}
}
