/*
 * Builds the race setup panel over the race board and writes each change straight into
 * configform().setupdata. It lays out titles, race mode entries, four option check boxes with
 * captions, and the race time and maximum laps boxes. The boxes share two step buttons: boxFocused
 * moves them to the focused box and records in their tag which box they serve, and servedBox reads
 * that tag back. fillCaptions loads captions and box text with a flag set so the load is not
 * written back. chooseEntry saves the settings, checks the boxes, and then either leaves or hands
 * a started race to the racing strip.
 */
#include "racescreens/racesetuppanel.h"
#include "shell/palette.h"
#include "culink/cupoll.h"
#include "racescreens/placenow.h"
#include "racescreens/raceboard.h"
#include "race/racecontrol.h"
#include "race/racesettings.h"
#include "shell/controls.h"
#include "shell/livetiminghooks.h"
#include "shell/qrcodeview.h"
#include "shell/format.h"
#include "shell/holders.h"
#include "shell/keyboardnav.h"
#include "shell/language.h"
#include "shell/screenmanager.h"
#include "shell/sound.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>

namespace zvt {
namespace {
const QString kArial = QStringLiteral("Arial");

// All places are in design units passed to place(). The step buttons at 10560 and 11280 are each
// 660 wide and end at 11940, just left of the boxes at 12000.
constexpr int kLeftColumn = 1680;
constexpr int kLeftWidth = 4800;
constexpr int kRightColumn = 6960;
constexpr int kRightWidth = 6720;
constexpr int kRowHeight = 600;
constexpr int kStepLeft[2] = {10560, 11280};
constexpr int kStepWidth = 660;
constexpr int kBoxLeft = 12000;
constexpr int kBoxWidth = 1680;

// This limit applies only to typing and pasting, and eventFilter enforces it. Text set by the step
// buttons or by fillCaptions is not limited.
constexpr int kTypingLimit = 5;

// Text numbers of the caption labels 0..5.
constexpr int kCaptionText[6] = {46, 48, 49, 47, 66, 67};
}

RaceSetupPanel::RaceSetupPanel(RaceController &race, QWidget *parent)
    : Screen(QStringLiteral("RBS_STATUS"), parent), m_race(race)
{
    fadeInLimit = 240;
    fadeOutStart = 240;

    m_titleMode = makeTitle(QStringLiteral("titlemode"), kLeftColumn, 1920, kLeftWidth);
    m_titleOptions = makeTitle(QStringLiteral("titleoptions"), kRightColumn, 1920, kRightWidth);
    m_titleSetup = makeTitle(QStringLiteral("titlesetup"), kRightColumn, 5880, kRightWidth);

    // SINGLE RACE and SERIAL RACE each get a place of their own.
    addEntry(1, 2700);
    // Each entry is 840 high, with a 60-high hover bar directly below it.
    addEntry(3, 3780);
    addEntry(4, 4860);
    addEntry(0, 8280);

    // Each call pairs a caption label with a check box. Caption 4 sits beside box 1 and caption 5
    // beside box 2, so for the end modes the two numbers differ.
    addOption(0, 0, 2700);
    addOption(3, 3, 3420);
    addOption(4, 1, 4140);
    addOption(5, 2, 4860);

    // The time box and the laps box use captions 1 and 2, at tops 6660 and 7380.
    m_time = addBox(QStringLiteral("racetime"), 1, 6660);
    m_laps = addBox(QStringLiteral("maxlaps"), 2, 7380);

    // Live timing: where a phone opens the race, and its QR code.
    m_liveAddress = new HoverLabel(this);
    m_liveAddress->setObjectName(QStringLiteral("liveAddress"));
    // The width leaves room for the 1560-wide QR code at the right edge of the column, with a gap
    // of 120.
    place(m_liveAddress, kRightColumn, 8160, kRightWidth - 1680, 1560);
    setDesignFont(m_liveAddress, kArial, 12, true);
    m_liveAddress->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_liveAddress->setBackground(captionColor());
    m_liveAddress->setForeground(Qt::black);
    m_liveQr = new QrCodeView(this);
    m_liveQr->setObjectName(QStringLiteral("liveQr"));
    place(m_liveQr, kRightColumn + kRightWidth - 1560, 8160, 1560, 1560);

    // The two step buttons start hidden, and boxFocused shows them beside a box.
    for (int i = 0; i < 2; ++i) {
        auto *b = new GradientButton(this);
        b->setObjectName(QStringLiteral("plusminus%1").arg(i));
        place(b, kStepLeft[i], 6660, kStepWidth, kRowHeight);
        setDesignFont(b, kArial, 12, true);
        b->setGradient(Qt::black, palette::darkRed);
        b->setHoverTextColor(palette::yellow);
        b->hide();
        connect(b, &GradientButton::clicked, this, [this, i] { stepClicked(i); });
        m_steps[size_t(i)] = b;
    }
    // The step buttons stay while the focus is on their box or on them.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) {
        if (now != m_time && now != m_laps && now != m_steps[0] && now != m_steps[1])
            for (GradientButton *b : m_steps)
                b->hide();
    });
}

// The step buttons appear only after the box they serve at the moment. removeIf then drops every
// widget that isKeyboardControl rejects.
QList<QWidget *> RaceSetupPanel::keyboardOrder() const
{
    const TextField *served = servedBox();
    QList<QWidget *> order{m_entries.value(1), m_entries.value(3), m_entries.value(4),
                           m_boxes[0],         m_boxes[3],         m_boxes[1],
                           m_boxes[2],         m_time};
    if (served == m_time)
        order << m_steps[0] << m_steps[1];
    order << m_laps;
    if (served == m_laps)
        order << m_steps[0] << m_steps[1];
    order << m_entries.value(0);
    order.removeIf([](QWidget *w) { return !isKeyboardControl(w); });
    return order;
}

// Each step button appears twice in the stops, once for each box. While the focus is on a step
// button, servedBox decides which of the two it is. Example: from m_time (index 7), next goes to
// m_steps[0] for m_time (index 8). From m_laps (index 10), next goes to m_steps[0] for m_laps, and
// boxFocused first moves and retags the buttons for that box.
bool RaceSetupPanel::focusNextPrevChild(bool next)
{
    // While closing or hidden, Qt's own focus order applies.
    if (isClosing() || !isVisible())
        return Screen::focusNextPrevChild(next);
    // Each stop is a control, and for a step button the box it serves.
    struct Stop {
        QWidget *control;
        TextField *serves;
    };
    const QVector<Stop> stops{{m_entries.value(1), nullptr}, {m_entries.value(3), nullptr},
                              {m_entries.value(4), nullptr}, {m_boxes[0], nullptr},
                              {m_boxes[3], nullptr},         {m_boxes[1], nullptr},
                              {m_boxes[2], nullptr},         {m_time, nullptr},
                              {m_steps[0], m_time},          {m_steps[1], m_time},
                              {m_laps, nullptr},             {m_steps[0], m_laps},
                              {m_steps[1], m_laps},          {m_entries.value(0), nullptr}};
    QWidget *focus = QApplication::focusWidget();
    const bool onStep = focus == m_steps[0] || focus == m_steps[1];
    const int n = int(stops.size());
    int at = -1;
    for (int i = 0; i < n && at < 0; ++i)
        if (stops[i].control == focus && (!onStep || stops[i].serves == servedBox()))
            at = i;
    // If the focus is on nothing in the list, such as a caption, Qt's order is used.
    if (at < 0)
        return Screen::focusNextPrevChild(next);
    // Backward is done by adding n - 1, so from index 0 Shift+Tab wraps to index 13, MAIN MENU.
    const Stop &to = stops[(at + (next ? 1 : n - 1)) % n];
    // boxFocused runs before setFocus so that the step button is shown and in place when it takes
    // the focus.
    if (to.serves)
        boxFocused(to.serves);
    to.control->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

// This reads the tag that boxFocused last wrote on the minus button, and returns nullptr while
// that tag matches neither box.
TextField *RaceSetupPanel::servedBox() const
{
    const QString served = m_steps[0]->tag;
    return served == QLatin1String("-RUNDEN") ? m_laps : served == QLatin1String("-ZEIT") ? m_time : nullptr;
}

RaceSetupPanel::~RaceSetupPanel() = default;

// Titles only show a heading. They get an arrow cursor and no click handler.
GradientButton *RaceSetupPanel::makeTitle(const QString &name, int left, int top, int width)
{
    auto *t = new GradientButton(this);
    t->setObjectName(name);
    place(t, left, top, width, kRowHeight);
    setDesignFont(t, kArial, 12, true);
    t->setGradient(Qt::black, palette::darkRed);
    t->setCursor(Qt::ArrowCursor);
    return t;
}

// The yellow bar under the entry is shown only while the pointer is over the button.
void RaceSetupPanel::addEntry(int n, int top)
{
    auto *b = new GradientButton(this);
    b->setObjectName(QStringLiteral("rbsmenue%1").arg(n));
    place(b, kLeftColumn, top, kLeftWidth, 840);
    setDesignFont(b, kArial, 14, true);
    b->setGradient(Qt::black, palette::darkGrey);
    b->setBorderColor(palette::midGrey);
    b->setHoverTextColor(palette::yellow);

    auto *bar = new ShapeControl(this);
    bar->setObjectName(QStringLiteral("rbsmenuebar%1").arg(n));
    bar->setFill(palette::yellow);
    place(bar, kLeftColumn, top + 840, kLeftWidth, 60);
    bar->hide();

    connect(b, &GradientButton::hovered, bar, &QWidget::show);
    connect(b, &GradientButton::left, bar, &QWidget::hide);
    connect(b, &GradientButton::clicked, this, [this, n] { chooseEntry(n); });
    m_entries.insert(n, b);
    m_bars.insert(n, bar);
}

void RaceSetupPanel::addOption(int captionNumber, int boxNumber, int top)
{
    auto *box = new HoverLabel(this);
    box->setObjectName(QStringLiteral("kreuzchen%1").arg(boxNumber));
    place(box, kRightColumn, top, kRowHeight, kRowHeight);
    setDesignFont(box, kArial, 14, true);
    box->setAlignment(Qt::AlignCenter);
    box->setBackground(Qt::white);
    box->setForeground(Qt::black);
    box->setCursor(Qt::PointingHandCursor);
    // A click on check box n is a click on caption label n.
    connect(box, &HoverLabel::clicked, this, [this, boxNumber] { optionClick(boxNumber); });
    m_boxes[size_t(boxNumber)] = box;

    makeCaption(captionNumber, kRightColumn + 720, top, kRightWidth - 720);
}

// Hovering inverts the caption's colours, and leaving restores them. For captions 1 and 2,
// entering also focuses the matching box with the caret at its end.
void RaceSetupPanel::makeCaption(int n, int left, int top, int width)
{
    auto *caption = new HoverLabel(this);
    caption->setObjectName(QStringLiteral("caption%1").arg(n));
    place(caption, left, top, width, kRowHeight);
    setDesignFont(caption, kArial, 12, true);
    caption->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    caption->setBackground(captionColor());
    caption->setForeground(Qt::black);
    caption->setCursor(Qt::PointingHandCursor);
    // The keys reach an option by its check box, a number by its box.
    setKeyboardSkip(caption);
    connect(caption, &HoverLabel::clicked, this, [this, n] { optionClick(n); });
    connect(caption, &HoverLabel::entered, this, [this, caption, n] {
        caption->setBackground(Qt::black);
        caption->setForeground(Qt::white);
        // Pointing at RACE TIME or MAXIMUM LAPS puts the caret into its box.
        TextField *box = n == 1 ? m_time : n == 2 ? m_laps : nullptr;
        if (box) {
            box->setFocus();
            box->setCursorPosition(int(box->text().size()));
        }
    });
    connect(caption, &HoverLabel::left, this, [caption] {
        caption->setBackground(captionColor());
        caption->setForeground(Qt::black);
    });
    m_captions[size_t(n)] = caption;
}

// The caption width is 10560 - 6960 - 120 = 3480, so it ends 120 before the minus button.
TextField *RaceSetupPanel::addBox(const QString &name, int captionNumber, int top)
{
    // The RACE TIME and MAXIMUM LAPS captions sit left of the step buttons.
    makeCaption(captionNumber, kRightColumn, top, kStepLeft[0] - kRightColumn - 120);

    auto *box = new TextField(this);
    box->setObjectName(name);
    place(box, kBoxLeft, top, kBoxWidth, kRowHeight);
    setDesignFont(box, kArial, 14, true);
    // At most 5 characters by typing; the step buttons know no limit, so
    // the limit is kept here rather than as the field's maximum length.
    box->installEventFilter(this);
    // A context menu paste or a drop would insert text without a KeyPress, so the length check in
    // eventFilter would not see it.
    box->setContextMenuPolicy(Qt::NoContextMenu);
    box->setAcceptDrops(false);
    box->setAlignment(Qt::AlignCenter);
    box->setColors(Qt::white, Qt::black);
    connect(box, &QLineEdit::textChanged, this, &RaceSetupPanel::boxChanged);
    // Focusing a box brings the step buttons to it.
    connect(box, &TextField::focusGained, this, [this, box] { boxFocused(box); });
    return box;
}

// Only key presses in the two boxes are checked. Example: the text is 12345 with 45 selected and 6
// is typed, so after = 5 - 2 + 1 = 4 and the key is allowed. With nothing selected, after = 6 and
// the key is refused. Backspace and arrows produce no printable text and are never refused. A
// paste is measured by the length of the clipboard text.
bool RaceSetupPanel::eventFilter(QObject *watched, QEvent *event)
{
    auto *box = qobject_cast<TextField *>(watched);
    if (box && (box == m_time || box == m_laps) && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        QString typed = key->text();
        if (key->matches(QKeySequence::Paste))
            typed = QApplication::clipboard()->text();
        else if (typed.isEmpty() || !typed.at(0).isPrint())
            typed.clear();
        // Typing that would make the text longer than the limit is refused.
        const qsizetype after = box->text().size() - box->selectedText().size() + typed.size();
        if (!typed.isEmpty() && after > kTypingLimit)
            return true;
    }
    return Screen::eventFilter(watched, event);
}

void RaceSetupPanel::fillCaptions()
{
    m_titleMode->setCaption(langtext(41, QStringLiteral("RACE MODE")));
    m_titleOptions->setCaption(langtext(45, QStringLiteral("OPTIONS")));
    m_titleSetup->setCaption(langtext(50, QStringLiteral("SETUP")));
    m_entries.value(1)->setCaption(langtext(42, QStringLiteral("TRAINING")));
    m_entries.value(3)->setCaption(langtext(62, QStringLiteral("SINGLE RACE")));
    m_entries.value(4)->setCaption(QStringLiteral("SERIAL RACE"));
    m_entries.value(0)->setCaption(langtext(44, QStringLiteral("MAIN MENU")));
    for (int n = 0; n < 6; ++n)
        m_captions[size_t(n)]->setText(QLatin1Char(' ') + langtext(kCaptionText[n]));

    // Filling the boxes must not write the settings back.
    bool &filling = tempform().fillingRaceBoxes;
    filling = true;
    const Settings &s = configform().setupdata;
    m_time->setText(s[setting::RaceMinutes]);
    m_laps->setText(s[setting::MaxLaps]);
    filling = false;
    showMarks();
    showLiveTiming();
}

// The address and the QR code are shown only when the status hook is set, live timing is on, there
// is no error and at least one address exists. The first address is used for both, and both are
// emptied when they are hidden.
void RaceSetupPanel::showLiveTiming()
{
    const LiveTimingStatus live = liveTimingHooks().status ? liveTimingHooks().status() : LiveTimingStatus();
    const bool shown = live.on && live.error.isEmpty() && !live.addresses.isEmpty();
    m_liveAddress->setText(shown ? QLatin1Char(' ') + langtext(144, QStringLiteral("LIVE TIMING")) + QStringLiteral(":\n ")
                                       + live.addresses.first()
                                 : QString());
    m_liveQr->setText(shown ? live.addresses.first() : QString());
    m_liveAddress->setVisible(shown);
    m_liveQr->setVisible(shown);
}

// All four check boxes are redrawn from the settings after every option click and on fillCaptions.
void RaceSetupPanel::showMarks()
{
    const Settings &s = configform().setupdata;
    for (int box = 0; box < 4; ++box)
        m_boxes[size_t(box)]->setText(raceOptionMark(box, s));
}

// Numbers outside 0 to 5 are ignored. A valid click plays the sound, changes the settings and
// redraws every mark.
void RaceSetupPanel::optionClick(int n)
{
    if (n < 0 || n > 5)
        return;
    playsound(QStringLiteral("hover_b1.wav"), 101);
    raceOptionClick(n, configform().setupdata);
    showMarks();
}

// This runs on each text change of either box, including setText from fillCaptions and from
// stepClicked. It can only clear a bad mark; chooseEntry is what sets one.
void RaceSetupPanel::boxChanged()
{
    raceBoxesChanged(m_time->text(), m_laps->text(), tempform().fillingRaceBoxes, configform().setupdata);
    // A marked box loses its mark as soon as it can start a race.
    qint64 seconds = 0;
    if (isMarkedBad(m_time) && raceSecondsOfBox(m_time->text(), &seconds))
        markBad(m_time, false);
    if (isMarkedBad(m_laps) && isValidLapsBox(m_laps->text()))
        markBad(m_laps, false);
}

// Example: when the laps box is focused, the buttons read -10 and +10 and move to the laps box's
// design top, 7380, next to it.
void RaceSetupPanel::boxFocused(TextField *box)
{
    const bool laps = box == m_laps;
    GradientButton *minus = m_steps[0];
    GradientButton *plus = m_steps[1];
    minus->setCaption(laps ? QStringLiteral("-10") : QStringLiteral("-5"));
    minus->tag = laps ? QStringLiteral("-RUNDEN") : QStringLiteral("-ZEIT");
    plus->setCaption(laps ? QStringLiteral("+10") : QStringLiteral("+5"));
    plus->tag = laps ? QStringLiteral("+RUNDEN") : QStringLiteral("+ZEIT");
    const int top = designRect(box).top();
    for (int i = 0; i < 2; ++i) {
        placeNow(m_steps[size_t(i)], kStepLeft[i], top, kStepWidth, kRowHeight);
        m_steps[size_t(i)]->show();
    }
}

// The step is parsed from the button's caption, so -10 gives -10. A caption that does not parse,
// or no served box, changes nothing.
void RaceSetupPanel::stepClicked(int button)
{
    TextField *box = servedBox();
    if (!box)
        return;
    bool ok = false;
    const int step = m_steps[size_t(button)]->caption().toInt(&ok);
    if (!ok)
        return;
    // setText bypasses eventFilter, so a stepped value can grow past kTypingLimit characters.
    box->setText(stepBoxText(box->text(), step));
}

bool RaceSetupPanel::isMarkedBad(const TextField *box) const
{
    return m_bad.value(box, false);
}

// Setting the mark it already has does nothing. A bad box turns red with white text, and a
// corrected box goes back to white with black text.
void RaceSetupPanel::markBad(TextField *box, bool bad)
{
    if (isMarkedBad(box) == bad)
        return;
    m_bad.insert(box, bad);
    if (bad)
        box->setColors(badBoxColor(), Qt::white);
    else
        box->setColors(Qt::white, Qt::black);
}

// The settings are saved before anything else, and a failed save only shows an error. Entry 0
// leaves for the board. A race mode entry first checks both boxes, marking each one on its own,
// then asks if no CU was found, and opens racing only when chooseRaceMode reports Started.
// m_leaving blocks repeated choices during the fade.
void RaceSetupPanel::chooseEntry(int n)
{
    if (m_leaving || isClosing())
        return;
    // The settings are saved first, whatever the entry.
    if (!savesettings())
        showerror(QStringLiteral("SETUP.DAT"),
                  langtext(226, QStringLiteral("THE SETTINGS COULD NOT BE SAVED TO %1")).arg(settingsPath()));

    if (n == 0) {
        m_leaving = true;
        fadeout(this, fadeOutStart, 15);
        // The board's return timer starts only if a screen named RBS exists and is a RaceBoard.
        if (auto *board = qobject_cast<RaceBoard *>(screens().find(QStringLiteral("RBS"))))
            board->returnTimer.start();
        closeScreen();
        return;
    }
    if (!isRaceModeEntry(n))
        return;
    // Boxes a race cannot run on start nothing and stay marked until corrected.
    qint64 seconds = 0;
    const bool timeOk = raceSecondsOfBox(m_time->text(), &seconds);
    const bool lapsOk = isValidLapsBox(m_laps->text());
    markBad(m_time, !timeOk);
    markBad(m_laps, !lapsOk);
    // Both boxes are marked before returning, so a single try shows every bad box.
    if (!timeOk || !lapsOk)
        return;
    // No CU from the last search: nothing would be counted. Ask first.
    if (cuPortCount() == 0 && !askyesno(langtext(100), langtext(102)))
        return;
    if (chooseRaceMode(n, m_time->text(), m_laps->text(), &m_race.parameters()) != RaceModeChoice::Started)
        return;
    // m_leaving is set only after a race has started. A refused start leaves the panel usable.
    m_leaving = true;
    fadeout(this, fadeOutStart, 15);
    screens().show(QStringLiteral("racing"));
    closeScreen();
}
}
