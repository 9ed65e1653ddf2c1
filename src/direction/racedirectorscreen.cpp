/*
 * Lays out and drives the race director's screen over a DirectionDesk: a column of cars, the
 * picked car's counted laps, the decision buttons with their typed fields, reasons, the decisions
 * made, the flagged laps and, for the race running, the rule switches. Every button only sets
 * picked state (m_row, m_lap, m_reason, m_decisionPicked, m_flagPicked) or sends one Decision or
 * flag answer to the desk, then calls refresh(), which reads the desk anew and redraws every list.
 * fillCaptions() must run first: it makes the desk, and until then refresh() does nothing. Rule
 * changes go through the shared setup data, are saved and then handed to the rules callback.
 */
#include "direction/racedirectorscreen.h"
#include "culink/laptime.h"
#include "race/carcorrection.h"
#include "race/racecontrol.h"
#include "shell/controls.h"
#include "shell/holders.h"
#include "shell/keyboard.h"
#include "shell/keyboardnav.h"
#include "shell/language.h"
#include "shell/palette.h"
#include "shell/settings.h"

#include <QFont>
#include <algorithm>

namespace zvt {
namespace {
// Font family of the typed fields and labels, passed to setDesignFont.
const QString kArial = QStringLiteral("Arial");
// The fields stand out from the black panel.
const QColor kFieldGround{0x38, 0x38, 0x38};

// Text numbers of the language files.
enum Text : int {
    // Each number is looked up in the language files. The numbers from Title to On run without a
    // gap, so they index kFallback directly. The numbers from FirstReason up to FlagPhantom have
    // no names of their own; reason buttons reach them by offset from FirstReason.
    Title = 258, AddLap = 259, StrikeLap = 260, Plus5 = 261, Plus10 = 262, TimePlus = 263, MinusLap = 264,
    StopAndGo = 265, Warning = 266, Disqualify = 267, Reinstate = 268, Undo = 269, Accept = 270, Dismiss = 271,
    Back = 272, Reason = 273, FirstReason = 274, FlagPhantom = 280, FlagMissed = 281, FlagOffTrack = 282,
    Decisions = 283, LapsAsCounted = 284, NoDecisions = 285, ByRule = 286, RuleStrike = 287, RuleAdd = 288,
    RuleJumpStart = 289, Off = 290, On = 291, PickACar = 301, RaceNumber = 302, ReactionMs = 303,
    FlaggedLaps = 305
};

// English captions for when a number has no language entry: one string per number from Title to
// On, in that order, so kFallback[n - Title] belongs to n. For example Plus5 (261) gives index 3,
// "+5 S". Adding a number in that range needs a string inserted at the matching place.
const char *const kFallback[] = {
    "RACE DIRECTOR", "ADD LAP", "STRIKE LAP", "+5 S", "+10 S", "TIME +", "-1 LAP", "STOP AND GO", "WARNING",
    "DISQUALIFY", "REINSTATE", "UNDO", "ACCEPT", "DISMISS", "BACK", "REASON", "JUMP START", "PHANTOM LAP",
    "MISSED LAP", "LANE CHANGE", "CONTACT", "UNSPORTING", "PHANTOM LAP?", "MISSED CROSSING?", "OFF THE TRACK?",
    "DECISIONS", "LAPS AS COUNTED", "NO DECISIONS YET", "RULE", "STRIKE PHANTOM LAPS: %1", "ADD MISSED LAPS: %1",
    "JUMP START: %1", "OFF", "ON"};

// Numbers inside the contiguous range fall back to the table; the four later numbers have
// fallbacks of their own, and any other number gives an empty string.
QString text(int n)
{
    // Title to On is exactly the range kFallback covers, so n - Title stays inside the array.
    if (n >= Title && n <= On)
        return langtext(n, QString::fromLatin1(kFallback[n - Title]));
    switch (n) {
    case PickACar: return langtext(n, QStringLiteral("PICK A CAR"));
    case RaceNumber: return langtext(n, QStringLiteral("RACE %1"));
    case ReactionMs: return langtext(n, QStringLiteral("MS"));
    case FlaggedLaps: return langtext(n, QStringLiteral("FLAGGED LAPS"));
    }
    // Numbers outside both the range and the switch get no caption at all.
    return QString();
}

// The decisions of the action column, in order; their captions.
struct Action {
    // Kind of Decision the button sends; a Disqualify button sends Reinstate instead when the
    // picked car is already disqualified.
    Decision::Kind kind;
    int textNumber;
    // Milliseconds sent with the decision. -1 means the seconds field is read when clicked; AddLap
    // takes its value from the split field instead, whatever is set here.
    qint64 ms;
    // Lap count the decision carries, such as the laps allowed for a stop and go.
    int laps;
};
// The order sets the layout: button i sits at 660 + i * 480, and the two typed fields are placed
// beside the AddLap row (index 0) and the TimePlus row (index 4). Reordering means moving m_split
// and m_seconds too.
const Action kActions[] = {
    {Decision::Kind::AddLap, AddLap, 0, 0},           {Decision::Kind::StrikeLap, StrikeLap, 0, 0},
    {Decision::Kind::TimePenalty, Plus5, 5000, 0},    {Decision::Kind::TimePenalty, Plus10, 10000, 0},
    {Decision::Kind::TimePenalty, TimePlus, -1, 0},   {Decision::Kind::LapPenalty, MinusLap, 0, 1},
    {Decision::Kind::StopAndGo, StopAndGo, 10000, 3}, // stop for 10 s within 3 laps
    {Decision::Kind::Warning, Warning, 0, 0},
    {Decision::Kind::Disqualify, Disqualify, 0, 0},
};
// Number of action buttons, counted from the table so added rows get buttons, captions and
// keyboard places.
constexpr int kActionCount = int(sizeof(kActions) / sizeof(kActions[0]));

// A chosen button is filled yellow with black text, as the option rows.
void showChosen(GradientButton *b, bool chosen)
{
    b->setGradient(chosen ? palette::yellow : QColor(Qt::black), chosen ? palette::yellow : QColor(Qt::black));
    b->setTextColor(chosen ? QColor(Qt::black) : QColor(Qt::white));
    b->setHoverTextColor(chosen ? QColor(Qt::black) : palette::yellow);
}

}

// Names the driver of the decision's row from the given cars; with no match the driver stays
// empty. The line starts with the decision's id.
QString RaceDirectorScreen::decisionText(const Decision &d, const QVector<DeskCar> &cars)
{
    QString driver;
    for (const DeskCar &c : cars)
        if (c.row == d.row)
            driver = c.driver;
    return QString::number(d.id) + QStringLiteral("  ") + decisionLine(d, driver);
}

// Places every control in design units, wires each one to the picked state, and starts nothing
// else; the desk is made later in fillCaptions.
RaceDirectorScreen::RaceDirectorScreen(const QString &name, DeskMaker makeDesk,
                                       std::function<void(const RaceSettings &)> rules, QWidget *parent)
    : Screen(name, parent), m_makeDesk(std::move(makeDesk)), m_applyRules(std::move(rules))
{
    // Over the race board down to the control strip, which stays in view
    // (PAUSE, the clock): the board is not read through the director's
    // controls.
    auto *panel = new ShapeControl(this);
    panel->setObjectName(QStringLiteral("panel"));
    panel->setFill(Qt::black);
    // The black panel goes under all the controls created after it.
    place(panel, 0, 0, 15375, 9840);

    m_title = makeBarButton(this, QStringLiteral("title"), 960, 120, 13440, 435, false, 12);

    // Six car buttons; each click looks the car up by position in the desk's current list, so a
    // button whose car has gone does nothing.
    for (int i = 0; i < 6; ++i) {
        auto *b = makeBarButton(this, QStringLiteral("car%1").arg(i + 1), 960, 660 + i * 540, 4320, 480, true, 10);
        connect(b, &GradientButton::clicked, this, [this, i] {
            const QVector<DeskCar> cars = m_desk ? m_desk->cars() : QVector<DeskCar>{};
            if (i < cars.size())
                pickCar(cars.at(i).row);
        });
        m_cars.append(b);
    }

    m_lapsTitle = makeBarButton(this, QStringLiteral("lapsTitle"), 5400, 660, 2880, 390, false, 9);
    for (int i = 0; i < lapLines; ++i) {
        auto *b = makeBarButton(this, QStringLiteral("lap%1").arg(i + 1), 5400, 1110 + i * 420, 2880, 375, true, 9);
        // refresh() stores the lap number each line shows in its tag, so a click picks that
        // counted lap whatever the scrolling.
        connect(b, &GradientButton::clicked, this, [this, b] { pickLap(b->tag.toInt()); });
        m_laps.append(b);
    }
    m_lapsUp = makeBarButton(this, QStringLiteral("lapsOlder"), 5400, 1110 + lapLines * 420, 1395, 375, true, 9);
    m_lapsDown = makeBarButton(this, QStringLiteral("lapsNewer"), 6885, 1110 + lapLines * 420, 1395, 375, true, 9);
    m_lapsUp->setCaption(QStringLiteral("\u25B2"));
    m_lapsDown->setCaption(QStringLiteral("\u25BC"));
    // m_lapScroll counts lines back from the newest lap, so the up button shows older laps;
    // refresh() bounds it to the laps there are.
    connect(m_lapsUp, &GradientButton::clicked, this, [this] {
        m_lapScroll += lapLines;
        refresh();
    });
    connect(m_lapsDown, &GradientButton::clicked, this, [this] {
        m_lapScroll = qMax(0, m_lapScroll - lapLines);
        refresh();
    });

    // The two actions that take typed values get narrower buttons so their field fits on the same
    // row, at 8400 + 1920 + 60 = 10380.
    for (int i = 0; i < kActionCount; ++i) {
        const bool typed = kActions[i].textNumber == TimePlus || kActions[i].textNumber == AddLap;
        auto *b = makeBarButton(this, QStringLiteral("action%1").arg(i + 1), 8400, 660 + i * 480, typed ? 1920 : 2880,
                             435, true, 10);
        // Values are read when the button is clicked, so the decision uses what is in the fields
        // at that moment.
        connect(b, &GradientButton::clicked, this, [this, i] {
            const Action &a = kActions[i];
            Decision::Kind kind = a.kind;
            if (kind == Decision::Kind::Disqualify) {
                const std::optional<DeskCar> c = car();
                if (c && c->disqualified)
                    kind = Decision::Kind::Reinstate;
            }
            qint64 ms = a.ms;
            // Text that does not parse as seconds sends 0 ms.
            if (ms < 0)
                ms = secondsTextToMs(m_seconds->text()).value_or(0);
            if (kind == Decision::Kind::AddLap)
                ms = secondsTextToMs(m_split->text()).value_or(0); // 0: the car's usual lap
            decide(kind, ms, a.laps);
        });
        m_actions.append(b);
    }
    // Seconds for the TIME + decision, shown on the TimePlus row and starting at 15.
    m_seconds = new TextField(this);
    m_seconds->setObjectName(QStringLiteral("seconds"));
    place(m_seconds, 10380, 660 + 4 * 480, 900, 435);
    setDesignFont(m_seconds, kArial, 11, true);
    m_seconds->setColors(kFieldGround, Qt::white);
    m_seconds->setMaxLength(7);
    m_seconds->setText(QStringLiteral("15"));
    // Split time for ADD LAP; left empty it shows the car's median lap as a placeholder, and the
    // decision then carries 0.
    m_split = new TextField(this);
    m_split->setObjectName(QStringLiteral("split"));
    place(m_split, 10380, 660, 900, 435);
    setDesignFont(m_split, kArial, 11, true);
    m_split->setColors(kFieldGround, Qt::white);
    m_split->setMaxLength(7);
    {
        QPalette pal = m_split->palette();
        pal.setColor(QPalette::PlaceholderText, QColor(0xB0, 0xB0, 0xB0)); // the usual lap, offered
        m_split->setPalette(pal);
    }

    m_reasonTitle = makeBarButton(this, QStringLiteral("reasonTitle"), 11400, 660, 3000, 390, false, 9);
    const QStringList keys = decisionReasons();
    for (int i = 0; i < keys.size(); ++i) {
        auto *b = makeBarButton(this, QStringLiteral("reason%1").arg(i + 1), 11400, 1110 + i * 480, 3000, 435, true, 10);
        const QString key = keys.at(i);
        // Clicking the reason already picked clears it, so the buttons work as a toggle among
        // themselves.
        connect(b, &GradientButton::clicked, this, [this, key] { pickReason(m_reason == key ? QString() : key); });
        m_reasons.append(b);
    }
    m_typedReason = new TextField(this);
    m_typedReason->setObjectName(QStringLiteral("typedReason"));
    place(m_typedReason, 11400, 1110 + int(keys.size()) * 480, 3000, 435);
    setDesignFont(m_typedReason, kArial, 11, true);
    m_typedReason->setColors(kFieldGround, Qt::white);
    m_typedReason->setMaxLength(40);
    // Enter picks the typed text as the reason. Leaving the field picks it only when it is not
    // blank, so an empty field never clears a reason chosen by button.
    connect(m_typedReason, &TextField::entered, this, [this] { pickReason(m_typedReason->text().trimmed()); });
    connect(m_typedReason, &TextField::focusLost, this, [this] {
        if (!m_typedReason->text().trimmed().isEmpty())
            pickReason(m_typedReason->text().trimmed());
    });

    m_decisionsTitle = makeBarButton(this, QStringLiteral("decisionsTitle"), 960, 5160, 7320, 390, false, 9);
    for (int i = 0; i < decisionLines; ++i) {
        auto *b = makeBarButton(this, QStringLiteral("decision%1").arg(i + 1), 960, 5610 + i * 420, 7320, 375, true, 9);
        // m_decisionIds holds the ids of the lines shown, so a blank line keeps the previous pick.
        connect(b, &GradientButton::clicked, this, [this, i] {
            if (i < m_decisionIds.size())
                m_decisionPicked = m_decisionIds.at(i);
            refresh();
        });
        m_decisionLines.append(b);
    }
    m_flagsTitle = makeBarButton(this, QStringLiteral("flagsTitle"), 8400, 5160, 6000, 390, false, 9);
    for (int i = 0; i < flagLines; ++i) {
        auto *b = makeBarButton(this, QStringLiteral("flag%1").arg(i + 1), 8400, 5610 + i * 420, 6000, 375, true, 9);
        // m_flagIndex maps a line to its index in the desk's flags(); a blank line clears the flag
        // pick.
        connect(b, &GradientButton::clicked, this, [this, i] {
            m_flagPicked = i < m_flagIndex.size() ? m_flagIndex.at(i) : -1;
            refresh();
        });
        m_flagLines.append(b);
    }

    const int bottom = 5610 + decisionLines * 420 + 60;
    m_undo = makeBarButton(this, QStringLiteral("undo"), 960, bottom, 2400, 435, true, 10);
    connect(m_undo, &GradientButton::clicked, this, [this] { undoPicked(); });
    m_accept = makeBarButton(this, QStringLiteral("accept"), 8400, bottom, 2940, 435, true, 10);
    m_dismiss = makeBarButton(this, QStringLiteral("dismiss"), 11460, bottom, 2940, 435, true, 10);
    // m_flagPicked holds the desk's flag index; indexOf turns it back into a line for resolveFlag.
    // A flag no longer listed gives -1, which resolveFlag turns down.
    connect(m_accept, &GradientButton::clicked, this, [this] { resolveFlag(m_flagIndex.indexOf(m_flagPicked), true); });
    connect(m_dismiss, &GradientButton::clicked, this, [this] { resolveFlag(m_flagIndex.indexOf(m_flagPicked), false); });

    // Shows the result of the last decision or the desk's error text.
    m_message = new QLabel(this);
    m_message->setObjectName(QStringLiteral("message"));
    place(m_message, 3480, bottom, 4800, 435);
    setDesignFont(m_message, kArial, 9, true);
    m_message->setWordWrap(true);
    {
        QPalette pal = m_message->palette();
        pal.setColor(QPalette::WindowText, palette::yellow);
        pal.setColor(QPalette::Window, Qt::black);
        m_message->setPalette(pal);
        m_message->setAutoFillBackground(true);
    }

    const int rulesTop = bottom + 555;
    const int ruleWidths[] = {3360, 3360, 2640};
    int left = 960;
    for (int i = 0; i < 3; ++i) {
        auto *b = makeBarButton(this, QStringLiteral("rule%1").arg(i + 1), left, rulesTop, ruleWidths[i], 435, true, 8);
        // Each click reads the rules from the setup data, changes one, writes them back and saves,
        // so the shared settings are the only copy.
        connect(b, &GradientButton::clicked, this, [this, i] {
            RaceSettings rules = RaceSettings::fromSettings(configform().setupdata);
            if (i == 0) {
                rules.strikePhantoms = !rules.strikePhantoms;
            } else if (i == 1) {
                rules.addMissed = !rules.addMissed;
            } else {
                // The jump-start penalty steps through off, 5 s, 10 s, stop and go and one lap,
                // then back to off. A value not in the cycle gives indexOf -1, and -1 + 1 = 0
                // turns it off.
                const QStringList cycle{QString(), "5", "10", "SG", "L"};
                rules.jumpStartPenalty = cycle.value((cycle.indexOf(rules.jumpStartPenalty) + 1) % cycle.size());
            }
            rules.writeRules(configform().setupdata);
            saveRules();
        });
        m_rules.append(b);
        left += ruleWidths[i] + 120;
    }
    m_reaction = new TextField(this);
    m_reaction->setObjectName(QStringLiteral("reaction"));
    place(m_reaction, left, rulesTop, 720, 435);
    m_reactionUnit = new QLabel(text(ReactionMs), this);
    m_reactionUnit->setObjectName(QStringLiteral("reactionUnit"));
    place(m_reactionUnit, left + 750, rulesTop, 450, 435);
    setDesignFont(m_reactionUnit, kArial, 9, true);
    {
        QPalette pal = m_reactionUnit->palette();
        pal.setColor(QPalette::WindowText, Qt::white);
        m_reactionUnit->setPalette(pal);
    }
    setDesignFont(m_reaction, kArial, 11, true);
    m_reaction->setColors(kFieldGround, Qt::white);
    m_reaction->setMaxLength(4);
    // The reaction time is taken in milliseconds and bounded to 0..5000, so 9999 becomes 5000.
    // Text that does not parse keeps the stored value, but the rules are still written and saved.
    connect(m_reaction, &TextField::entered, this, [this] {
        RaceSettings rules = RaceSettings::fromSettings(configform().setupdata);
        bool ok = false;
        const int ms = m_reaction->text().trimmed().toInt(&ok);
        if (ok)
            rules.reactionMs = qBound(0, ms, 5000);
        rules.writeRules(configform().setupdata);
        saveRules();
    });
    m_back = makeBarButton(this, QStringLiteral("back"), 11940, rulesTop, 2460, 435, true, 10);
    connect(m_back, &GradientButton::clicked, this, [this] { escape(); });

    // Typing on a touch screen: the keyboard over the lists below, for the
    // field typed in last and its neighbour (ENT goes between them).
    m_keys = makeBarButton(this, QStringLiteral("keyboardButton"), 11400, 1110 + int(keys.size()) * 480 + 480, 3000, 435,
                           true, 10);
    // One keyboard serves the reason and seconds fields, the other the split and reaction fields.
    // Each is centred on the lists below, 960 + (13440 - 7800) / 2 = 3780.
    connect(m_keys, &GradientButton::clicked, this, &RaceDirectorScreen::toggleKeyboard);
    m_keyboardTyped = new OnScreenKeyboard(m_typedReason, m_seconds, this);
    m_keyboardTimes = new OnScreenKeyboard(m_split, m_reaction, this);
    for (OnScreenKeyboard *k : {m_keyboardTyped, m_keyboardTimes}) {
        place(k, 960 + (13440 - 7800) / 2, 5160, 7800, 1335);
        k->hide();
        k->onCancel = [this] { toggleKeyboard(); };
    }
    const std::pair<TextField *, OnScreenKeyboard *> fields[] = {
        {m_typedReason, m_keyboardTyped}, {m_seconds, m_keyboardTyped}, {m_split, m_keyboardTimes}, {m_reaction, m_keyboardTimes}};
    for (const auto &f : fields) {
        TextField *field = f.first;
        OnScreenKeyboard *k = f.second;
        const QString tag = (field == m_seconds || field == m_reaction) ? QStringLiteral("1") : QStringLiteral("0");
        // Focus records which field was typed in last, so toggleKeyboard opens that field's
        // keyboard, and sets the keyboard's tag for it.
        connect(field, &TextField::focusGained, this, [this, field, k, tag] {
            m_lastField = field;
            k->tag = tag;
        });
    }

    // A live race changes under the screen, so it is redrawn once a second while visible; the
    // timer is started only for a live desk.
    m_refresh.setInterval(1000);
    connect(&m_refresh, &QTimer::timeout, this, [this] {
        if (isVisible() && !isClosing())
            refresh();
    });
}

RaceDirectorScreen::~RaceDirectorScreen() = default;

// Called when the screen opens: the desk is made new each time, so the screen works on the race as
// it is then. Captions are then set, the rule controls hidden for a past race, and the lists
// drawn.
void RaceDirectorScreen::fillCaptions()
{
    m_desk = m_makeDesk();
    const qint64 raceId = m_desk->raceId();
    // A past race has a raceId above 0 and its number goes after the title; the running race gets
    // the title alone.
    m_title->setCaption(raceId > 0 ? text(Title) + QStringLiteral(" \u2013 ") + text(RaceNumber).arg(raceId)
                                   : text(Title));
    m_lapsTitle->setCaption(text(LapsAsCounted));
    for (int i = 0; i < kActionCount; ++i)
        m_actions[i]->setCaption(text(kActions[i].textNumber));
    m_reasonTitle->setCaption(text(Reason));
    // Reason button i takes text FirstReason + i, in the order decisionReasons() returns.
    for (int i = 0; i < m_reasons.size(); ++i)
        m_reasons[i]->setCaption(text(FirstReason + i));
    m_decisionsTitle->setCaption(text(Decisions));
    m_flagsTitle->setCaption(text(FlaggedLaps));
    m_undo->setCaption(text(Undo));
    m_accept->setCaption(text(Accept));
    m_dismiss->setCaption(text(Dismiss));
    m_back->setCaption(text(Back));
    // Number 140 is a language text outside this screen's range, with its own fallback.
    m_keys->setCaption(langtext(140, QStringLiteral("KEYBOARD")));
    showRules();
    // The rules are for races to come and the one running; a past race's
    // screen leaves them out.
    for (GradientButton *b : m_rules)
        b->setVisible(m_desk->live());
    m_reaction->setVisible(m_desk->live());
    m_reactionUnit->setVisible(m_desk->live());
    refresh();
    if (m_desk->live())
        m_refresh.start();
}

QWidget *RaceDirectorScreen::initialKeyboardFocus() const
{
    return m_cars.value(0);
}

// Tab order follows the screen top to bottom and left to right. Each typed field comes right after
// its action button. Widgets that isKeyboardControl turns down are dropped at the end.
QList<QWidget *> RaceDirectorScreen::keyboardOrder() const
{
    QList<QWidget *> order;
    for (GradientButton *b : m_cars)
        order << b;
    order << m_lapsUp;
    for (GradientButton *b : m_laps)
        order << b;
    order << m_lapsDown;
    for (int i = 0; i < m_actions.size(); ++i) {
        order << m_actions.at(i);
        if (kActions[i].textNumber == AddLap)
            order << m_split;
        else if (kActions[i].textNumber == TimePlus)
            order << m_seconds;
    }
    for (GradientButton *b : m_reasons)
        order << b;
    order << m_typedReason << m_keys;
    for (GradientButton *b : m_decisionLines)
        order << b;
    order << m_undo;
    for (GradientButton *b : m_flagLines)
        order << b;
    order << m_accept << m_dismiss;
    for (GradientButton *b : m_rules)
        order << b;
    order << m_reaction << m_back;
    order.removeIf([](QWidget *w) { return !isKeyboardControl(w); });
    return order;
}

// Closing the keyboard counts as pressing Enter: the typed reason is picked when not blank, and
// closing the times keyboard emits the reaction field's entered signal, which writes and saves the
// rules. Opening picks the keyboard of the last field typed in and hides the lists it covers.
void RaceDirectorScreen::toggleKeyboard()
{
    if (m_keyboardShown) {
        m_keyboardShown->hide();
        const bool typedReason = m_keyboardShown == m_keyboardTyped;
        m_keyboardShown = nullptr;
        // What was typed counts as when typed on keys and Enter.
        if (typedReason && !m_typedReason->text().trimmed().isEmpty())
            pickReason(m_typedReason->text().trimmed());
        else if (!typedReason)
            emit m_reaction->entered();
        refresh();
        return;
    }
    const bool times = m_lastField == m_split || m_lastField == m_reaction;
    m_keyboardShown = times ? m_keyboardTimes : m_keyboardTyped;
    for (QWidget *w : lowerLists())
        w->hide();
    m_keyboardShown->show();
    m_keyboardShown->raise();
    // Focus moves to the keyboard's active field, so typing goes there at once.
    m_keyboardShown->activeField()->setFocus(Qt::OtherFocusReason);
}

// The widgets the keyboard covers; refresh() hides them again while the keyboard is up, since it
// sets their visibility on every pass.
QList<QWidget *> RaceDirectorScreen::lowerLists() const
{
    QList<QWidget *> out{m_decisionsTitle, m_flagsTitle, m_undo, m_accept, m_dismiss};
    for (GradientButton *b : m_decisionLines)
        out << b;
    for (GradientButton *b : m_flagLines)
        out << b;
    return out;
}

OnScreenKeyboard *RaceDirectorScreen::keyboard() const
{
    return m_keyboardShown;
}

// Back closes an open keyboard before the screen; every path reports the key as handled.
bool RaceDirectorScreen::escape()
{
    if (isClosing())
        return true;
    if (m_keyboardShown) {
        toggleKeyboard();
        return true;
    }
    closeScreen();
    return true;
}

// A copy of the picked car from the desk's list; empty with no desk or when no car has row m_row.
std::optional<DeskCar> RaceDirectorScreen::car() const
{
    if (m_desk)
        for (const DeskCar &c : m_desk->cars())
            if (c.row == m_row)
                return c;
    return std::nullopt;
}

// Lap and scroll belong to the previous car, so both start over: no lap picked, newest laps in
// view.
void RaceDirectorScreen::pickCar(int row)
{
    m_row = row;
    m_lap = 0;
    m_lapScroll = 0;
    refresh();
}

void RaceDirectorScreen::pickLap(int countedLap)
{
    m_lap = countedLap;
    refresh();
}

// A reason from the list, or no reason, clears the typed field; typed text stays in the field it
// came from.
void RaceDirectorScreen::pickReason(const QString &reason)
{
    m_reason = reason;
    if (decisionReasons().contains(reason) || reason.isEmpty())
        m_typedReason->clear();
    refresh();
}

void RaceDirectorScreen::say(const QString &text)
{
    m_message->setText(text);
}

// Needs a desk and a picked car (row 0 means none). Only ADD LAP and STRIKE LAP carry the picked
// lap; with none picked they carry 0, while refresh() highlights the newest lap. The picked reason
// goes with the decision and stays picked afterwards.
bool RaceDirectorScreen::decide(Decision::Kind kind, qint64 ms, int laps)
{
    if (!m_desk || m_row == 0) {
        say(text(PickACar));
        return false;
    }
    Decision d;
    d.kind = kind;
    d.row = m_row;
    d.lap = (kind == Decision::Kind::AddLap || kind == Decision::Kind::StrikeLap) ? m_lap : 0;
    d.ms = ms;
    d.laps = laps;
    d.reason = m_reason;
    QString error;
    const std::optional<Decision> made = m_desk->decide(d, &error);
    // On refusal the desk's error text is shown and the picks stay, so the director can correct
    // and try again.
    if (!made) {
        say(error);
        refresh();
        return false;
    }
    say(decisionText(*made, m_desk->cars()));
    // After a decision the lap pick and typed split are cleared so the next decision does not
    // repeat them.
    m_lap = 0;
    m_split->clear();
    refresh();
    return true;
}

// Sends an Undo naming the picked decision's id. The pick is cleared whether or not the desk
// accepts, and the message shows either the Undo made or the error.
bool RaceDirectorScreen::undoPicked()
{
    if (!m_desk || m_decisionPicked == 0)
        return false;
    Decision d;
    d.kind = Decision::Kind::Undo;
    d.undoes = m_decisionPicked;
    QString error;
    const std::optional<Decision> made = m_desk->decide(d, &error);
    say(made ? decisionText(*made, m_desk->cars()) : error);
    m_decisionPicked = 0;
    refresh();
    return made.has_value();
}

// line is a flag line; it is mapped to the desk's flag index. The flag pick is cleared either way.
bool RaceDirectorScreen::resolveFlag(int line, bool accept)
{
    if (!m_desk || line < 0 || line >= m_flagIndex.size())
        return false;
    QString error;
    const bool ok = m_desk->resolveFlag(m_flagIndex.at(line), accept, &error);
    if (!ok)
        say(error);
    m_flagPicked = -1;
    refresh();
    return ok;
}

// Redraws everything from one read of the desk's cars, flags and decisions; it may change m_row
// and m_lapScroll to keep them valid.
void RaceDirectorScreen::refresh()
{
    if (!m_desk)
        return;
    const QVector<DeskCar> cars = m_desk->cars();
    // The first car is picked until the director picks one (or one is on
    // the grid at all).
    if (std::none_of(cars.cbegin(), cars.cend(), [this](const DeskCar &c) { return c.row == m_row; }))
        m_row = cars.isEmpty() ? 0 : cars.first().row;
    for (int i = 0; i < m_cars.size(); ++i) {
        GradientButton *b = m_cars.at(i);
        b->setVisible(i < cars.size());
        if (i >= cars.size())
            continue;
        const DeskCar &c = cars.at(i);
        // Caption is controller, driver, ranked laps and mark; trimmed so an empty mark leaves no
        // trailing spaces.
        b->setCaption(QStringLiteral("%1  %2  %3 L  %4").arg(c.controller, c.driver).arg(c.laps).arg(c.mark).trimmed());
        showChosen(b, c.row == m_row);
    }
    const DeskCar *chosen = nullptr;
    for (const DeskCar &c : cars)
        if (c.row == m_row)
            chosen = &c;

    // The chosen car's laps as counted, the newest at the bottom.
    const QVector<LapCount> counted = chosen ? chosen->counted : QVector<LapCount>{};
    const int n = int(counted.size());
    m_lapScroll = qBound(0, m_lapScroll, qMax(0, n - lapLines));
    const int newest = n - m_lapScroll;
    const int oldest = qMax(1, newest - lapLines + 1);
    // With no lap picked the newest is highlighted.
    const int picked = m_lap > 0 ? m_lap : n;
    const QVector<LapSuspicion> flags = m_desk->flags();
    for (int i = 0; i < lapLines; ++i) {
        GradientButton *b = m_laps.at(i);
        const int lap = oldest + i;
        // Lines outside 1..newest are hidden. A line shows only when counted is not empty, which
        // needs a chosen car, so chosen is set where it is read below.
        b->setVisible(lap <= newest && lap >= 1);
        if (lap > newest || lap < 1)
            continue;
        const LapCount &l = counted.at(lap - 1);
        QString caption = QStringLiteral("%1   %2").arg(lap).arg(msToSecondsText(l.lapMs));
        // Marks a lap struck by a decision, a lap split by an added lap, and one ? for each open
        // flag on that car and lap.
        if (chosen->struck.contains(lap))
            caption += QStringLiteral("  \u2715");
        if (chosen->split.contains(lap))
            caption += QStringLiteral("  +1");
        for (const LapSuspicion &f : flags)
            if (f.row == m_row && f.lap == lap)
                caption += QStringLiteral("  ?");
        b->setCaption(caption);
        b->tag = QString::number(lap);
        showChosen(b, lap == picked);
    }
    // The split ADD LAP makes unless another is typed: the car's usual lap.
    const qint64 usual = medianLapMs(counted);
    m_split->setPlaceholderText(usual > 0 ? msToSecondsText(usual) : QString());
    // The up button shows while older laps are out of view; the down button while the newest are
    // scrolled away.
    m_lapsUp->setVisible(oldest > 1);
    m_lapsDown->setVisible(m_lapScroll > 0);

    for (int i = 0; i < kActionCount; ++i) {
        const bool dq = kActions[i].kind == Decision::Kind::Disqualify && chosen && chosen->disqualified;
        m_actions[i]->setCaption(text(dq ? Reinstate : kActions[i].textNumber));
        const bool needsLap = kActions[i].kind == Decision::Kind::AddLap || kActions[i].kind == Decision::Kind::StrikeLap;
        // Lap decisions are hidden until the car has a counted lap, and the split field with them.
        m_actions[i]->setVisible(!needsLap || n > 0);
    }
    m_split->setVisible(n > 0); // with ADD LAP
    const QStringList keys = decisionReasons();
    for (int i = 0; i < m_reasons.size(); ++i)
        showChosen(m_reasons[i], keys.at(i) == m_reason);

    // The decisions, newest first.
    const QVector<Decision> all = m_desk->decisions();
    m_decisionIds.clear();
    for (int i = 0; i < m_decisionLines.size(); ++i) {
        GradientButton *b = m_decisionLines.at(i);
        // Line i shows decision size - 1 - i, so the newest is on top; with none the first line
        // says so and the rest are hidden.
        const int k = int(all.size()) - 1 - i;
        if (k < 0) {
            b->setCaption(i == 0 && all.isEmpty() ? text(NoDecisions) : QString());
            b->setVisible(i == 0);
            showChosen(b, false);
            continue;
        }
        b->setVisible(true);
        b->setCaption(decisionText(all.at(k), cars));
        m_decisionIds.append(all.at(k).id);
        showChosen(b, all.at(k).id == m_decisionPicked);
    }
    // Undo shows only while the picked decision is on one of the lines.
    m_undo->setVisible(m_decisionIds.contains(m_decisionPicked));

    m_flagIndex.clear();
    for (int i = 0; i < m_flagLines.size(); ++i) {
        GradientButton *b = m_flagLines.at(i);
        // Flags are listed newest first like the decisions; m_flagIndex keeps each line's desk
        // index for clicks and answers.
        const int k = int(flags.size()) - 1 - i;
        b->setVisible(k >= 0);
        if (k < 0)
            continue;
        const LapSuspicion &f = flags.at(k);
        QString driver;
        for (const DeskCar &c : cars)
            if (c.row == f.row)
                driver = c.driver;
        const int what = f.kind == LapSuspicion::Kind::Phantom ? FlagPhantom
            : f.kind == LapSuspicion::Kind::Missed             ? FlagMissed
                                                           : FlagOffTrack;
        b->setCaption(QStringLiteral("%1  %2  %3  %4").arg(text(what), driver).arg(f.lap).arg(msToSecondsText(f.lapMs)));
        m_flagIndex.append(k);
        showChosen(b, k == m_flagPicked);
    }
    // The flags title shows only for the race running.
    m_flagsTitle->setVisible(m_desk->live());
    m_accept->setVisible(m_flagIndex.contains(m_flagPicked));
    m_dismiss->setVisible(m_flagIndex.contains(m_flagPicked));
    // The keyboard takes the lists' place while it is up.
    if (m_keyboardShown) {
        for (QWidget *w : lowerLists())
            w->hide();
    } else {
        // Only the decisions title is shown back here; the other covered widgets got their
        // visibility above.
        m_decisionsTitle->show();
    }
}

// Captions the rule buttons and the reaction field from the stored rules; a penalty code it does
// not know is shown as off.
void RaceDirectorScreen::showRules()
{
    const RaceSettings rules = RaceSettings::fromSettings(configform().setupdata);
    auto onOff = [](bool on) { return text(on ? On : Off); };
    m_rules[0]->setCaption(text(RuleStrike).arg(onOff(rules.strikePhantoms)));
    m_rules[1]->setCaption(text(RuleAdd).arg(onOff(rules.addMissed)));
    QString penalty = text(Off);
    if (rules.jumpStartPenalty == QLatin1String("5"))
        penalty = text(Plus5);
    else if (rules.jumpStartPenalty == QLatin1String("10"))
        penalty = text(Plus10);
    else if (rules.jumpStartPenalty == QLatin1String("SG"))
        penalty = text(StopAndGo);
    else if (rules.jumpStartPenalty == QLatin1String("L"))
        penalty = text(MinusLap);
    m_rules[2]->setCaption(text(RuleJumpStart).arg(penalty));
    m_reaction->setText(QString::number(rules.reactionMs));
}

// Writes the settings to disk, hands the new rules to the callback when one was given, and
// recaptions the rule buttons.
void RaceDirectorScreen::saveRules()
{
    savesettings();
    if (m_applyRules)
        m_applyRules(RaceSettings::fromSettings(configform().setupdata));
    showRules();
}
}
