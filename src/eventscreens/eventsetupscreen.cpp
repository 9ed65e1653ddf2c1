/*
 * Sets up an event before it is run: drivers are picked from the 24 driver list slots and from the
 * driver pool kept in races.db, and the options are stepped through on buttons and text fields.
 * The picks, the choices and the late-entry flag live in function-local statics, so they outlive
 * this screen and each return to it. Each change calls preview, which plans the event (or the
 * teams) again and shows its size or why it cannot be run. PLAN HEATS then either begins the event
 * on the event day or, in a team race, sets the teams on the team race; in late mode the same
 * button adds the picked drivers to the running event instead. fillCaptions must run before the
 * buttons are used, because it reads the late flag and loads the candidates that every index into
 * the picker refers to.
 */
#include "eventscreens/eventsetupscreen.h"
#include "eventscreens/teamboardscreen.h"
#include "teams/teamrace.h"
#include "drivers/driverlist.h"
#include "results/eventresults.h"
#include "archive/archiveconnection.h"
#include "shell/controls.h"
#include "shell/datafolder.h"
#include "shell/format.h"
#include "shell/keyboard.h"
#include "shell/language.h"
#include "shell/palette.h"
#include "race/racesettings.h"
#include "shell/screenmanager.h"

#include <QDate>
#include <algorithm>
#include <utility>
#include <QDateTime>

namespace zvt {
namespace {
// Positions and sizes handed to place and makeBarButton for the title, name field, backdrop and
// summary.
constexpr int kLeft = 1560, kWidth = 12240;
constexpr int kRowHeight = 495;
// The drivers' buttons: 3 columns of 8 on the left.
constexpr int kPickTop = 2760, kPickWidth = 2340, kPickHeight = 600, kPickGap = 90;
// The options on the right: a caption and its value a row.
constexpr int kOptionLeft = 9000, kOptionLabelWidth = 2280, kOptionValueWidth = 2400, kOptionStep = 555;
constexpr int kOptionTop = 2160;
const QString kArial = QStringLiteral("Arial");

// Only entry 0 is read, as the language id for NONE when there are no finals; kFinalsWords is
// indexed by choices().finals, which stepOption keeps within 0..3.
const int kFinalsTexts[] = {334, 0, 0, 0};
const char *const kFinalsWords[] = {"", "A", "A + B", "A + B + C"};

// The value shown for the winner-moves-up option.
QString onOff(bool on)
{
    return on ? langtext(96, QStringLiteral("YES")) : langtext(97, QStringLiteral("NO"));
}
}

// Keys of the picked candidates, "L<slot>" for driver list lines and "P<pool id>" for pool
// drivers; held statically so picks survive a trip to the new-driver screen and back.
QSet<QString> &EventSetupScreen::pickedKeys()
{
    static QSet<QString> picked;
    return picked;
}

// Read once by fillCaptions and reset there to false, so a later visit is a normal setup unless
// the flag is set again before it.
bool &EventSetupScreen::lateEntry()
{
    static bool late = false;
    return late;
}

// The event options, held statically so they survive between visits; takeFields and stepOption
// write them, showOptions and planned read them.
EventChoices &EventSetupScreen::choices()
{
    static EventChoices c;
    return c;
}

EventSetupScreen::EventSetupScreen(QWidget *host) : Screen(QStringLiteral("eventsetup"), host)
{
    m_title = makeBarButton(this, QStringLiteral("title"), kLeft, 960, kWidth, kRowHeight, false);
    // The picker and the options on black, as the results' tables are.
    auto *backdrop = new ShapeControl(this);
    backdrop->setObjectName(QStringLiteral("backdrop"));
    backdrop->setFill(Qt::black);
    place(backdrop, kLeft, 2160, kWidth, 6570);

    // Each text field copies the fields into the choices when editing finishes, so the preview
    // follows what was typed.
    auto field = [this](const QString &name, int l, int t, int w, int maxLength) {
        auto *f = new TextField(this);
        f->setObjectName(name);
        place(f, l, t, w, kRowHeight);
        setDesignFont(f, kArial, 13, true);
        f->setColors(Qt::black, Qt::white);
        f->setMaxLength(maxLength);
        connect(f, &TextField::editingFinished, this, [this] { takeFields(); });
        return f;
    };
    m_name = field(QStringLiteral("name"), kLeft, 1560, kWidth, 60);

    // The page label fills the gap between the two 600-wide arrows, which span the three picker
    // columns.
    m_prev = makeBarButton(this, QStringLiteral("prev"), kLeft, 2160, 600, kRowHeight, true);
    m_pageLabel = makeBarButton(this, QStringLiteral("pageLabel"), kLeft + 690, 2160, 3 * kPickWidth + 2 * kPickGap - 1380,
                                kRowHeight, false);
    m_next = makeBarButton(this, QStringLiteral("next"), kLeft + 3 * kPickWidth + 2 * kPickGap - 600, 2160, 600,
                           kRowHeight, true);
    m_prev->setCaption(QStringLiteral("\u25C0"));
    m_next->setCaption(QStringLiteral("\u25B6"));
    connect(m_prev, &GradientButton::clicked, this, [this] { showPage(m_page - 1); });
    connect(m_next, &GradientButton::clicked, this, [this] { showPage(m_page + 1); });
    // Picker button i sits in column i / 8 and row i % 8, e.g. i = 10 is column 1, row 2; rows
    // step by the button height plus half a gap.
    for (int i = 0; i < pageSize; ++i) {
        const int column = i / 8, row = i % 8;
        auto *b = makeBarButton(this, QStringLiteral("driver%1").arg(i), kLeft + column * (kPickWidth + kPickGap),
                                kPickTop + row * (kPickHeight + kPickGap / 2), kPickWidth, kPickHeight, true, 11);
        connect(b, &GradientButton::clicked, this, [this, i] { toggle(i); });
        m_driverButtons.append(b);
    }

    // Option rows: 0 format, 1 heats each, 2 cars, 3 order, 4 scoring,
    // 5 points, 6 finals, 7 winner moves up, 8 heat time, 9 heat laps,
    // 10 break between heats.
    for (int row = 0; row < 11; ++row) {
        const int top = kOptionTop + row * kOptionStep;
        m_labels.append(makeBarButton(this, QStringLiteral("optionLabel%1").arg(row), kOptionLeft, top,
                                      kOptionLabelWidth, kRowHeight, false, 10));
        const bool isField = row == 5 || row == 8 || row == 9;
        GradientButton *value = nullptr;
        if (!isField) {
            value = makeBarButton(this, QStringLiteral("option%1").arg(row), kOptionLeft + kOptionLabelWidth + 120, top,
                                  kOptionValueWidth, kRowHeight, true, 11);
            connect(value, &GradientButton::clicked, this, [this, row] { stepOption(row); });
        }
        m_values.append(value);
    }
    // The points, minutes and laps fields take the value places of rows 5, 8 and 9.
    const int fieldLeft = kOptionLeft + kOptionLabelWidth + 120;
    m_points = field(QStringLiteral("points"), fieldLeft, kOptionTop + 5 * kOptionStep, kOptionValueWidth, 200);
    m_minutes = field(QStringLiteral("minutes"), fieldLeft, kOptionTop + 8 * kOptionStep, kOptionValueWidth, 8);
    m_laps = field(QStringLiteral("laps"), fieldLeft, kOptionTop + 9 * kOptionStep, kOptionValueWidth, 6);

    m_summary = makeBarButton(this, QStringLiteral("summary"), kLeft, 8280, kWidth, 420, false, 11);
    m_summary->setGradient(Qt::black, Qt::black);

    // The keyboard types into the name or the points field; tag is set to "0" or "1" by whichever
    // of the two last gained focus.
    m_keyboard = new OnScreenKeyboard(m_name, m_points, this);
    place(m_keyboard, kLeft + (kWidth - 7800) / 2, 6900, 7800, 1335);
    m_keyboard->hide();
    m_keyboard->onCancel = [this] { m_keyboard->hide(); };
    connect(m_name, &TextField::focusGained, this, [this] { m_keyboard->tag = QStringLiteral("0"); });
    connect(m_points, &TextField::focusGained, this, [this] { m_keyboard->tag = QStringLiteral("1"); });

    // Button n is drawn at slot positions[n] of six equal slots, each (12240 - 450) / 6 = 1965
    // wide with 90 between; NEW DRIVER, the sixth button, lands in slot 2.
    const QStringList names{QStringLiteral("allButton"),  QStringLiteral("noneButton"),
                            QStringLiteral("keyboardButton"), QStringLiteral("planButton"),
                            QStringLiteral("backButton"), QStringLiteral("newDriverButton")};
    // Left to right: ALL, NONE, NEW DRIVER, KEYBOARD, PLAN HEATS, BACK.
    const int positions[] = {0, 1, 3, 4, 5, 2};
    const int width = (kWidth - 5 * 90) / 6;
    for (int n = 0; n < names.size(); ++n)
        m_buttons.append(makeBarButton(this, names.at(n), kLeft + positions[n] * (width + 90), 8760, width, kRowHeight,
                                       true, 11));
    connect(m_buttons[0], &GradientButton::clicked, this, [this] { pickAll(true); });
    connect(m_buttons[1], &GradientButton::clicked, this, [this] { pickAll(false); });
    connect(m_buttons[2], &GradientButton::clicked, this, [this] { m_keyboard->setVisible(!m_keyboard->isVisible()); });
    // The same button adds late drivers in late mode and plans heats or teams otherwise.
    connect(m_buttons[3], &GradientButton::clicked, this, [this] { m_late ? addLateDrivers() : planHeats(); });
    connect(m_buttons[4], &GradientButton::clicked, this, [this] { escape(); });
    // Typed text is saved first, and the late flag is handed on so that coming back from the
    // new-driver screen is again a late entry.
    connect(m_buttons[5], &GradientButton::clicked, this, [this] {
        if (isClosing())
            return;
        takeFields();
        lateEntry() = m_late; // back from the new driver as it was
        leaveTo(QStringLiteral("pooldriver"));
    });
}

// Closes an open keyboard first; a late entry goes back to the event board without saving the
// fields, otherwise the fields are saved before going to the race setup. Always reports the key as
// handled.
bool EventSetupScreen::escape()
{
    if (m_keyboard->isVisible()) {
        m_keyboard->hide();
        return true;
    }
    if (m_late) {
        leaveTo(QStringLiteral("eventboard"));
        return true;
    }
    takeFields();
    leaveTo(QStringLiteral("racesetup"));
    return true;
}

// Set in the same order as m_buttons was built, so each language id and fallback matches its
// button.
void EventSetupScreen::fillCaptions()
{
    const QList<int> buttons{340, 334, 140, 341, 121, 379};
    const QStringList buttonFallbacks{QStringLiteral("ALL"),        QStringLiteral("NONE"), QStringLiteral("KEYBOARD"),
                                      QStringLiteral("PLAN HEATS"), QStringLiteral("BACK"), QStringLiteral("NEW DRIVER")};
    for (int n = 0; n < m_buttons.size(); ++n)
        m_buttons[n]->setCaption(langtext(buttons.at(n), buttonFallbacks.at(n)));
    // Late mode needs the flag and an event day holding an event; std::exchange resets the flag
    // whichever way this turns out.
    m_late = std::exchange(lateEntry(), false) && eventDay() && eventDay()->hasEvent();
    if (m_late) {
        m_buttons[3]->setCaption(langtext(372, QStringLiteral("ADD TO THE EVENT")));
        // In late mode the name field shows the running event's name and is made read-only below.
        m_name->setText(eventDay()->run()->name());
    }
    // Late drivers join the event as it is: its options are not shown.
    m_name->setReadOnly(m_late);
    m_buttons[0]->setVisible(!m_late);
    for (QWidget *w : std::as_const(m_labels))
        w->setVisible(!m_late);
    for (QWidget *w : std::as_const(m_values))
        if (w)
            w->setVisible(!m_late);
    for (TextField *w : {m_points, m_minutes, m_laps})
        w->setVisible(!m_late);
    // With no saved name the default is "EVENT" and today's date, e.g. "EVENT 07.03.2024";
    // planHeats clears the saved name so each new event gets the default again.
    if (!m_late)
        m_name->setText(choices().name.isEmpty() ? langtext(317, QStringLiteral("EVENT")) + QLatin1Char(' ')
                                                       + QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy"))
                                                 : choices().name);
    // Candidates are loaded before showOptions and showPage, since both end in preview, which
    // reads pickedEntrants over m_candidates.
    loadCandidates();
    if (!m_late)
        showOptions();
    showPage(0);
}

void EventSetupScreen::loadCandidates()
{
    m_candidates.clear();
    for (int slot = 0; slot < 24; ++slot) {
        Candidate c;
        if (entrants::fromListLine(slot, driverSlot(slot), &c.entrant)) {
            c.key = QStringLiteral("L%1").arg(slot);
            m_candidates.append(c);
        }
    }
    ArchiveConnection db(dataPath(QStringLiteral("races.db")));
    if (db.isOpen())
        for (const PoolDriver &d : eventresults::driverPool(db.db())) {
            Candidate c;
            c.entrant.name = d.name;
            c.entrant.car = d.car;
            c.entrant.flag = d.flag;
            c.entrant.club = d.club;
            c.entrant.number = d.number;
            c.entrant.poolId = d.id;
            c.key = QStringLiteral("P%1").arg(d.id);
            m_candidates.append(c);
        }
    // Late drivers: only those not in the event already.
    if (m_late)
        if (const EventDay *day = eventDay())
            m_candidates.erase(std::remove_if(m_candidates.begin(), m_candidates.end(),
                                              [day](const Candidate &c) {
                                                  // A candidate is dropped when it matches an entrant
                                                  // by list slot or by pool id; one with neither a
                                                  // slot of 0 or more nor a pool id above 0 is never
                                                  // dropped.
                                                  for (const EventEntrant &e : day->entrants())
                                                      if ((c.entrant.listSlot >= 0 && e.listSlot == c.entrant.listSlot)
                                                          || (c.entrant.poolId > 0 && e.poolId == c.entrant.poolId))
                                                          return true;
                                                  return false;
                                              }),
                               m_candidates.end());
    // Late picks start empty on each load, so drivers picked for an earlier setup are not offered
    // as late ones.
    if (m_late)
        pickedKeys().clear();
    // What was picked and is gone (a driver deleted) is no longer picked.
    QSet<QString> present;
    for (const Candidate &c : std::as_const(m_candidates))
        present.insert(c.key);
    // Drops keys whose driver is no longer offered, e.g. a pool driver deleted or a late driver
    // already added.
    pickedKeys().intersect(present);
}

// Rounds up and never returns 0, so an empty picker still shows page 1 / 1.
int EventSetupScreen::pageCount() const
{
    return qMax(1, int((m_candidates.size() + pageSize - 1) / pageSize));
}

void EventSetupScreen::showPage(int page)
{
    // The page is clamped, so the arrows and a reload that shrinks the list cannot leave it out of
    // range.
    m_page = qBound(0, page, pageCount() - 1);
    for (int i = 0; i < pageSize; ++i) {
        GradientButton *b = m_driverButtons.at(i);
        const int index = m_page * pageSize + i;
        // Buttons past the last candidate are hidden rather than cleared.
        if (index >= m_candidates.size()) {
            b->hide();
            continue;
        }
        const Candidate &c = m_candidates.at(index);
        // A picked driver gets a check mark, a dark red gradient and a yellow border.
        const bool on = pickedKeys().contains(c.key);
        b->setCaption((on ? QStringLiteral("\u2713 ") : QString()) + c.entrant.name);
        b->setGradient(Qt::black, on ? palette::darkRed : QColor(Qt::black));
        b->setBorderColor(on ? palette::yellow : palette::midGrey);
        b->show();
    }
    m_pageLabel->setCaption(QStringLiteral("%1   %2 / %3")
                                .arg(langtext(338, QStringLiteral("PICK THE DRIVERS")))
                                .arg(m_page + 1)
                                .arg(pageCount()));
    m_prev->setVisible(m_page > 0);
    m_next->setVisible(m_page + 1 < pageCount());
    // Every redraw updates the summary, so each pick or unpick reshows the plan.
    preview();
}

void EventSetupScreen::toggle(int indexOnPage)
{
    const int index = m_page * pageSize + indexOnPage;
    if (index < 0 || index >= m_candidates.size())
        return;
    const QString &key = m_candidates.at(index).key;
    // remove returns false when the key was not there, so this flips the pick.
    if (!pickedKeys().remove(key))
        pickedKeys().insert(key);
    showPage(m_page);
}

// Picking all stops at 64 keys, the most planned accepts; keys already picked count toward it, and
// the rest are taken in candidate order.
void EventSetupScreen::pickAll(bool on)
{
    if (!on)
        pickedKeys().clear();
    else
        for (const Candidate &c : std::as_const(m_candidates))
            if (pickedKeys().size() < 64)
                pickedKeys().insert(c.key);
    showPage(m_page);
}

void EventSetupScreen::stepOption(int row)
{
    EventChoices &c = choices();
    switch (row) {
    // Cycles rotation, groups, team race, rotation; the team race keeps the groups format
    // underneath, and rounds resets to 1 for groups and to 0 (on every car) for rotation.
    case 0: // rotation, groups, a team race
        if (c.teamRace) {
            c.teamRace = false;
            c.format = HeatFormat::Rotation;
        } else if (c.format == HeatFormat::Groups) {
            c.teamRace = true;
        } else {
            c.format = HeatFormat::Groups;
        }
        c.rounds = c.format == HeatFormat::Groups ? 1 : 0;
        break;
    // Rotation rounds run 0, 1, ... up to one below the cars and back to 0; with 4 cars: 0, 1, 2,
    // 3, 0.
    case 1: // rotation: on every car, then 1.. cars - 1; groups: 1..6 rounds; teams: 2..4 drivers
        if (c.teamRace)
            c.teamSize = c.teamSize >= teamsetup::mostDrivers ? teamsetup::leastDrivers : c.teamSize + 1;
        else if (c.format == HeatFormat::Rotation)
            c.rounds = c.rounds == 0 ? 1 : (c.rounds + 1 >= c.lanes ? 0 : c.rounds + 1);
        else
            c.rounds = c.rounds >= 6 ? 1 : c.rounds + 1;
        break;
    case 2:
        // Cars run 2..6 and wrap; going from 6 to 2 with rotation rounds at 3 resets rounds to 0
        // so they stay below the cars.
        c.lanes = c.lanes >= 6 ? 2 : c.lanes + 1;
        if (c.format == HeatFormat::Rotation && c.rounds >= c.lanes)
            c.rounds = 0;
        break;
    case 3:
        if (c.teamRace) {
            const QVector<int> steps{0, 5, 10, 15, 20, 30};
            // indexOf gives -1 for a value not in the steps, so the step after it is the first, 0.
            c.leastStintMinutes = steps.at((steps.indexOf(c.leastStintMinutes) + 1) % steps.size());
            break;
        }
        c.order = c.order == GroupOrder::Random ? GroupOrder::BySeed
                  : c.order == GroupOrder::BySeed ? GroupOrder::ByNumber
                                                  : GroupOrder::Random;
        break;
    case 4:
        if (c.teamRace) {
            const QVector<int> steps{0, 10, 15, 20, 30, 45, 60};
            c.mostStintMinutes = steps.at((steps.indexOf(c.mostStintMinutes) + 1) % steps.size());
            break;
        }
        c.points = !c.points;
        break;
    case 6:
        // Finals cycle 0..3, matching the four entries of kFinalsWords.
        c.finals = (c.finals + 1) % 4;
        break;
    case 7:
        c.promote = !c.promote;
        break;
    // The same wrap as the stint steps: a break not in the list goes to 0.
    case 10: { // the break between heats: none, or so many minutes
        const QVector<int> steps{0, 1, 2, 3, 5, 10};
        const int at = int(steps.indexOf(c.length.breakMinutes));
        c.length.breakMinutes = steps.at((at + 1) % steps.size());
        break;
    }
    // Rows 5, 8 and 9 are text fields; they return without redrawing.
    default:
        return;
    }
    showOptions();
}

// Writes each value button's caption from the choices, then hides the rows that do not apply to
// the current format.
void EventSetupScreen::showOptions()
{
    const EventChoices &c = choices();
    auto set = [this](int row, const QString &text) {
        if (GradientButton *b = m_values.value(row))
            b->setCaption(text);
    };
    const bool groups = c.format == HeatFormat::Groups && !c.teamRace;
    const bool teams = c.teamRace;
    // The rows' captions: a team race asks other things in some of them.
    const QList<int> labels{320, teams ? 402 : 323, 325, teams ? 403 : 326, teams ? 404 : 330, 133, 333, 335,
                            teams ? 48 : 336, teams ? 49 : 337, 383};
    for (int row = 0; row < m_labels.size(); ++row)
        m_labels[row]->setCaption(langtext(labels.at(row)));
    auto minutes = [](int m) { return m > 0 ? QString::number(m) : langtext(334, QStringLiteral("NONE")); };
    if (teams) {
        set(0, langtext(399, QStringLiteral("TEAM RACE")));
        set(1, QString::number(c.teamSize));
        set(2, QString::number(c.lanes));
        set(3, minutes(c.leastStintMinutes));
        set(4, minutes(c.mostStintMinutes));
        // The team race hides rows 5, 6, 7 and 10 and returns early; rows 6 and 10 are shown again
        // below when another format is chosen.
        for (int row : {5, 6, 7, 10}) {
            m_labels[row]->hide();
            if (m_values[row])
                m_values[row]->hide();
        }
        m_points->hide();
        m_labels[3]->show();
        m_values[3]->show();
        m_minutes->setText(c.length.minutes);
        m_laps->setText(c.length.laps);
        m_buttons[3]->setCaption(langtext(407, QStringLiteral("MAKE TEAMS")));
        preview();
        return;
    }
    for (int row : {6, 10}) {
        m_labels[row]->show();
        m_values[row]->show();
    }
    m_buttons[3]->setCaption(langtext(341, QStringLiteral("PLAN HEATS")));
    set(0, groups ? langtext(322, QStringLiteral("GROUPS")) : langtext(321, QStringLiteral("ROTATION")));
    set(1, !groups && c.rounds == 0 ? langtext(324, QStringLiteral("ON EVERY CAR")) : QString::number(c.rounds));
    set(2, QString::number(c.lanes));
    set(3, c.order == GroupOrder::Random   ? langtext(327, QStringLiteral("RANDOM"))
           : c.order == GroupOrder::BySeed ? langtext(328, QStringLiteral("BY SEEDING"))
                                           : langtext(329, QStringLiteral("BY NUMBER")));
    set(4, c.points ? langtext(332, QStringLiteral("POINTS PER HEAT")) : langtext(331, QStringLiteral("LAPS AND DISTANCE")));
    set(6, c.finals == 0 ? langtext(kFinalsTexts[0], QStringLiteral("NONE")) : QString::fromLatin1(kFinalsWords[c.finals]));
    set(7, onOff(c.promote));
    set(10, c.length.breakMinutes > 0 ? QString::number(c.length.breakMinutes) : langtext(334, QStringLiteral("NONE")));
    // Rows that do not apply are not shown.
    m_labels[3]->setVisible(groups);
    m_values[3]->setVisible(groups);
    m_labels[5]->setVisible(c.points);
    m_points->setVisible(c.points);
    m_labels[7]->setVisible(c.finals > 1);
    m_values[7]->setVisible(c.finals > 1);
    m_points->setText(c.pointsText);
    m_minutes->setText(c.length.minutes);
    m_laps->setText(c.length.laps);
    preview();
}

// The name is kept only outside late mode, where the field shows the running event's name rather
// than the next event's.
void EventSetupScreen::takeFields()
{
    EventChoices &c = choices();
    if (!m_late)
        c.name = m_name->text().trimmed();
    c.pointsText = m_points->text().trimmed();
    c.length.minutes = m_minutes->text().trimmed();
    c.length.laps = m_laps->text().trimmed();
    preview();
}

// Ids are given from 1 in candidate order, not in the order the drivers were picked.
QVector<EventEntrant> EventSetupScreen::pickedEntrants() const
{
    QVector<EventEntrant> out;
    int id = 1;
    for (const Candidate &c : m_candidates)
        if (pickedKeys().contains(c.key)) {
            EventEntrant e = c.entrant;
            e.id = id++;
            out.append(e);
        }
    return out;
}

// The event the choices make, or why there is none.
static std::optional<EventRun> planned(const QString &name, const QVector<EventEntrant> &field, QString *why)
{
    const EventChoices &c = EventSetupScreen::choices();
    QVector<EventDriver> drivers;
    for (const EventEntrant &e : field)
        drivers.append(e.driver());
    EventPlan plan;
    plan.format = c.format;
    plan.lanes = c.lanes;
    plan.rounds = c.rounds;
    plan.order = c.order;
    // The low 31 bits of the clock with the lowest bit set, so the seed is odd and never 0.
    plan.seed = quint32(QDateTime::currentMSecsSinceEpoch() & 0x7fffffff) | 1u;
    EventScoring scoring = EventScoring::distance();
    // A points text that does not parse is reported before the driver count is checked.
    if (c.points) {
        const std::optional<EventScoring> p = EventScoring::byPoints(c.pointsText);
        if (!p) {
            *why = langtext(138, QStringLiteral("POINTS ARE WHOLE NUMBERS BY PLACE, SEPARATED BY COMMAS: 10,8,6,5,4,3"));
            return std::nullopt;
        }
        scoring = *p;
    }
    // The field must be 2 to 64 drivers, the same cap pickAll keeps.
    if (drivers.size() < 2 || drivers.size() > 64) {
        *why = langtext(343, QStringLiteral("PICK 2 TO 64 DRIVERS."));
        return std::nullopt;
    }
    std::optional<EventRun> run = EventRun::plan(name, drivers, plan, scoring, FinalsPlan{c.finals, c.promote}, why);
    // On success why is cleared, so a reason left over from a failed try does not stay; a
    // failure's reason is shown upper-cased.
    if (run)
        why->clear();
    else
        *why = why->toUpper();
    return run;
}

// Shows in the summary what the current choices would give: driver and heat counts in yellow, or
// the reason in white.
void EventSetupScreen::preview()
{
    if (m_late) {
        // The event as it would be with them: its drivers and heats.
        m_title->setCaption(langtext(371, QStringLiteral("LATE DRIVER")));
        const EventDay *day = eventDay();
        if (!day || !day->run())
            return;
        // Works on a copy of the running event, so the preview leaves the event unchanged; late
        // drivers are numbered from 1000 here instead of from 1.
        EventRun run = *day->run();
        QString why;
        int id = 1000;
        for (const EventEntrant &e : pickedEntrants()) {
            EventEntrant late = e;
            late.id = id++;
            // Stops at the first driver that cannot be added, and the summary shows that driver's
            // reason.
            if (!run.addDriver(late.driver(), &why))
                break;
        }
        m_summary->setTextColor(why.isEmpty() ? palette::yellow : QColor(Qt::white));
        m_summary->setCaption(why.isEmpty() ? langtext(342, QStringLiteral("%1 DRIVERS \u00B7 %2 HEATS"))
                                                  .arg(run.drivers().size())
                                                  .arg(run.heats().size())
                                            : why.toUpper());
        return;
    }
    QString why;
    const QVector<EventEntrant> field = pickedEntrants();
    m_title->setCaption(langtext(319, QStringLiteral("EVENT SETUP")));
    // A team race previews the teams rather than heats.
    if (choices().teamRace) {
        const std::optional<TeamSetup> teams = teamsOf(field, &why);
        m_summary->setTextColor(teams ? palette::yellow : QColor(Qt::white));
        m_summary->setCaption(teams ? langtext(405, QStringLiteral("%1 DRIVERS \u00B7 %2 TEAMS"))
                                          .arg(field.size())
                                          .arg(teams->teams.size())
                                    : why);
        return;
    }
    const std::optional<EventRun> run = planned(m_name->text(), field, &why);
    if (run) {
        m_summary->setTextColor(palette::yellow);
        m_summary->setCaption(langtext(342, QStringLiteral("%1 DRIVERS \u00B7 %2 HEATS"))
                                  .arg(field.size())
                                  .arg(run->heats().size()));
    } else {
        m_summary->setTextColor(Qt::white);
        m_summary->setCaption(why);
    }
}

// Checks in order that the teams can be made and a race session exists, that no unfinished event
// holds the board, and that the laps are valid and, where the heat runs over time, the minutes
// parse; only then are the teams set and the length stored.
bool EventSetupScreen::makeTeams()
{
    const QString title = langtext(399, QStringLiteral("TEAM RACE"));
    TeamRace *race = teamRace();
    EventDay *day = eventDay();
    QString why;
    const std::optional<TeamSetup> teams = teamsOf(pickedEntrants(), &why);
    if (!race || !teams) {
        showerror(title, race ? why : QStringLiteral("NO RACE SESSION"));
        return false;
    }
    // The event's heats are on the board until it ends.
    if (day && day->hasEvent() && !day->run()->finished()) {
        showerror(title, langtext(409, QStringLiteral("END THE EVENT FIRST: ITS HEATS ARE ON THE BOARD.")));
        return false;
    }
    qint64 ms = 0;
    const HeatLength &l = choices().length;
    // The minutes are parsed only when the length is over time; otherwise only the laps are
    // checked.
    if (!isValidLapsBox(l.laps) || (l.overTime() && !raceMsOfBox(l.minutes, &ms))) {
        showerror(title, langtext(363, QStringLiteral("THE HEAT'S TIME AND LAPS CANNOT BE RACED.")));
        return false;
    }
    if (!race->setTeams(*teams, &why)) {
        showerror(title, why.toUpper());
        return false;
    }
    teamRaceLength() = l;
    leaveTo(QStringLiteral("teamboard"));
    return true;
}

// Adds the picked drivers one at a time; drivers added before a failure stay in the event, and the
// reload removes them from the picker. With no event it does nothing and returns false.
bool EventSetupScreen::addLateDrivers()
{
    EventDay *day = eventDay();
    const QString title = langtext(371, QStringLiteral("LATE DRIVER"));
    if (!day || !day->hasEvent())
        return false;
    for (const EventEntrant &e : pickedEntrants()) {
        QString why;
        if (!day->addDriver(e, &why)) {
            showerror(title, e.name + QStringLiteral(": ") + why.toUpper());
            loadCandidates(); // those added are no longer offered
            showPage(m_page);
            return false;
        }
    }
    leaveTo(QStringLiteral("eventboard"));
    return true;
}

// Splits the picked drivers into ceil(n / teamSize) teams whose sizes differ by at most one; e.g.
// 7 drivers with a team size of 3 give 3 teams of 3, 2 and 2.
std::optional<TeamSetup> EventSetupScreen::teamsOf(const QVector<EventEntrant> &picked, QString *why)
{
    const EventChoices &c = choices();
    const int n = int(picked.size());
    const int count = (n + c.teamSize - 1) / qMax(1, c.teamSize);
    // Sizes within one of each other, none above the size chosen.
    if (n < teamsetup::leastDrivers || count > c.lanes || n < count * teamsetup::leastDrivers) {
        *why = langtext(406, QStringLiteral("PICK 2 TO 4 DRIVERS A TEAM, ONE TEAM A CAR AT MOST."));
        return std::nullopt;
    }
    TeamSetup setup;
    int next = 0;
    for (int t = 0; t < count; ++t) {
        Team team;
        team.row = t + 1;
        team.name = langtext(408, QStringLiteral("TEAM %1")).arg(t + 1);
        // The first n % count teams take one driver more; drivers are dealt in picked order and
        // kept by name.
        const int size = n / count + (t < n % count ? 1 : 0);
        for (int i = 0; i < size; ++i)
            team.drivers << picked.at(next++).name;
        setup.teams.append(team);
    }
    // Stint limits are stored in milliseconds; 0 minutes stays 0.
    setup.rules.leastMs = qint64(c.leastStintMinutes) * 60000;
    setup.rules.mostMs = qint64(c.mostStintMinutes) * 60000;
    // teamsetup::problem gets the last word on the finished setup.
    const QString problem = teamsetup::problem(setup);
    if (!problem.isEmpty()) {
        *why = problem.toUpper();
        return std::nullopt;
    }
    return setup;
}

// Fields are taken first so typed points, time and laps are in the choices before planning.
bool EventSetupScreen::planHeats()
{
    takeFields();
    if (choices().teamRace)
        return makeTeams();
    const QString title = langtext(317, QStringLiteral("EVENT"));
    EventDay *day = eventDay();
    QString why;
    const QVector<EventEntrant> field = pickedEntrants();
    const std::optional<EventRun> run = planned(m_name->text().trimmed(), field, &why);
    if (!day || !run) {
        showerror(title, day ? why : QStringLiteral("NO RACE SESSION"));
        return false;
    }
    // An evening's event not yet over is ended only when the user says so.
    if (day->hasEvent() && !day->run()->finished()
        && !askyesno(title, langtext(362, QStringLiteral("AN EVENT IS RUNNING. END IT AND PLAN THE NEW ONE?"))))
        return false;
    const EventChoices &c = choices();
    // The event begins with the plan, scoring and finals from the checked run, plus the heat
    // length from the choices.
    if (!day->begin(run->name(), field, run->eventPlan(), run->scoring(), run->finals(), c.length, &why)) {
        showerror(title, why.toUpper());
        return false;
    }
    choices().name.clear(); // the next event is named anew
    leaveTo(QStringLiteral("eventboard"));
    return true;
}
}
