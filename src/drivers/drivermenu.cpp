/*
 * Builds the driver menu's controls and keeps them in step with the driver list. showdrivers fills
 * the six fixed rows from the shown group's slots, and a click on any part of a row ends in
 * editdriver. Editing opens the entry screen and waits for its closed signal; entryClosed reads
 * the outcome from tempform().driverEntry.caption and deletes, releases or stores the slot. A
 * delete runs the slide timer until finishDelete empties the slot and pulls the group's later
 * slots up. In switch mode, clicks collect picks, and the second pick swaps two slot lines. busy()
 * blocks group turns, adds, edits and leaving.
 */
#include "drivers/drivermenu.h"
#include "shell/palette.h"
#include "drivers/driverlist.h"
#include "drivers/driverrecord.h"
#include "shell/controls.h"
#include "shell/format.h"
#include "shell/holders.h"
#include "shell/keyboardnav.h"
#include "shell/language.h"
#include "shell/screenmanager.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTimer>

namespace zvt {
namespace {
// Background of a picked slot in switch mode; setSlotColours uses it in place of dark red.
const QColor kTeal(15, 112, 132);
// Indent put before the title text and before each name and car line of a row.
const QString kBlanks(15, QLatin1Char(' '));
// The line break inside a name text. The in-use placeholder is a line feed,
// which CANCEL removes; the break between name and car must survive that.
const QChar kBreak(QChar::LineSeparator);
// adddriver writes this mark into a free row before opening its entry, so the row no longer counts
// as free.
const QString kInUse(QStringLiteral("\n"));

// Row n starts at kSlotTop + n * kSlotPitch in design units, so row 2 starts at 3360 + 1200 =
// 4560; rows are 495 high, which leaves 105 between rows.
constexpr int kSlotLeft = 4320, kSlotTop = 3360, kSlotPitch = 600, kSlotWidth = 6975, kSlotHeight = 495;
// The controller box sits at the right end of each row, from 6975 - 375 = 6600 within the row.
constexpr int kNumberWidth = 375;
// slideStep and finishDelete also compute the flag's top from kFlagTop, so it stays in place after
// a slide.
constexpr int kFlagLeft = 60, kFlagTop = 60, kFlagWidth = 600, kFlagHeight = 375;
// The group bar spans 2760 to 3135, just above the first row at 3360; the arrows are 495 wide at
// its two ends.
constexpr int kGroupTop = 2760, kGroupHeight = 375, kArrowWidth = 495;

// Makes a bar in the shared style: bold Arial 12, white text and a black-to-dark-red gradient.
// Callers then change the gradient, font or cursor as needed.
GradientButton *makeBar(QWidget *parent, const char *name, int l, int t, int w, int h)
{
    auto *b = new GradientButton(parent);
    b->setObjectName(QLatin1String(name));
    place(b, l, t, w, h);
    setDesignFont(b, QStringLiteral("Arial"), 12, true);
    b->setGradient(Qt::black, palette::darkRed);
    b->setTextColor(Qt::white);
    return b;
}
}

// Builds every control once. The six rows are fixed widgets that show whichever group is current,
// so their signals carry the row number and add firstSlot() when they fire.
DriverMenu::DriverMenu(QWidget *host) : Screen(QStringLiteral("drivermenue"), host)
{
    m_title = makeBar(this, "roLabel4", kSlotLeft, 2160, kSlotWidth, 495);
    m_title->setCursor(Qt::ArrowCursor);
    // The add button has the same top-left corner as the title and covers its left 495 units.
    m_add = makeBar(this, "roLabel3", kSlotLeft, 2160, 495, 495);
    m_add->setGradient(palette::darkRed, Qt::black);
    m_add->setCaption(QStringLiteral("+"));
    m_add->setCursor(Qt::PointingHandCursor);
    m_groupBar = makeBar(this, "roLabel2", kSlotLeft, kGroupTop, kSlotWidth, kGroupHeight);
    // The group bar gets a smaller font and plain black, so only its arrow ends show dark red.
    setDesignFont(m_groupBar, QStringLiteral("Arial"), 9.75, true);
    m_groupBar->setGradient(Qt::black, Qt::black);
    // The arrows lie on the bar's ends, fading into it like the "+" into
    // the title.
    m_previous = makeBar(this, "groupPrevious", kSlotLeft, kGroupTop, kArrowWidth, kGroupHeight);
    m_previous->setGradient(palette::darkRed, Qt::black);
    m_next = makeBar(this, "groupNext", kSlotLeft + kSlotWidth - kArrowWidth, kGroupTop, kArrowWidth, kGroupHeight);
    m_next->setGradient(Qt::black, palette::darkRed);
    for (GradientButton *arrow : {m_previous, m_next}) {
        setDesignFont(arrow, QStringLiteral("Arial"), 12, true);
        arrow->setHoverTextColor(palette::yellow);
        arrow->setCursor(Qt::PointingHandCursor);
    }
    m_previous->setCaption(QStringLiteral("\u25C0"));
    m_next->setCaption(QStringLiteral("\u25B6"));
    // Both arrows wrap around through turnGroup: next on the last group gives the first group.
    connect(m_previous, &GradientButton::clicked, this, [this] { turnGroup(-1); });
    connect(m_next, &GradientButton::clicked, this, [this] { turnGroup(1); });

    // Each row is a button with the name label over its full size, plus the flag and the number as
    // children, so all of them move and hover with the button.
    for (int n = 0; n < rows; ++n) {
        auto *slot = new GradientButton(this);
        slot->setObjectName(QStringLiteral("roLabel1_%1").arg(n));
        place(slot, kSlotLeft, kSlotTop + kSlotPitch * n, kSlotWidth, kSlotHeight);
        slot->setCursor(Qt::PointingHandCursor);

        auto *name = new HoverLabel(slot);
        name->setObjectName(QStringLiteral("sevLabel2_%1").arg(n));
        place(name, 0, 0, kSlotWidth, kSlotHeight);
        name->setTransparentBackground(true);
        name->setForeground(Qt::white);
        name->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

        auto *flag = new Picture(slot);
        flag->setObjectName(QStringLiteral("Image1_%1").arg(n));
        place(flag, kFlagLeft, kFlagTop, kFlagWidth, kFlagHeight);

        auto *number = new HoverLabel(slot);
        number->setObjectName(QStringLiteral("sevLabel1_%1").arg(n));
        place(number, kSlotWidth - kNumberWidth, 0, kNumberWidth, kSlotHeight);
        number->setTransparentBackground(true);
        number->setForeground(Qt::white);
        number->setAlignment(Qt::AlignCenter);
        setDesignFont(number, QStringLiteral("Arial"), 12, true);

        m_slots.append(slot);
        m_names.append(name);
        m_flags.append(flag);
        m_numbers.append(number);

        // The lambdas capture the row, not the slot. After a group turn, the same row edits the
        // slot of the new group.
        connect(slot, &GradientButton::clicked, this, [this, n] { editdriver(firstSlot() + n); });
        connect(name, &HoverLabel::clicked, this, [this, n] { editdriver(firstSlot() + n); });
        connect(flag, &Picture::clicked, this, [this, n] { editdriver(firstSlot() + n); });
        // In switch mode a click on the number box does nothing, while clicks on the other three
        // parts pick the slot.
        connect(number, &HoverLabel::clicked, this, [this, n] {
            if (!m_switchon)
                editdriver(firstSlot() + n);
        });
        connect(slot, &GradientButton::hovered, this, [this, n] { setSlotColours(n, true); });
        connect(slot, &GradientButton::left, this, [this, n] { setSlotColours(n, false); });
    }

    // The switch and menu buttons are 3420 wide each and sit at the two ends of the slot column;
    // the menu starts at 4320 + 6975 - 3420 = 7875.
    m_switch = makeBar(this, "command2", kSlotLeft, 7080, 3420, 495);
    m_switch->setGradient(Qt::black, Qt::black);
    m_switch->setCursor(Qt::PointingHandCursor);
    m_menu = makeBar(this, "command1", kSlotLeft + kSlotWidth - 3420, 7080, 3420, 495);
    m_menu->setGradient(Qt::black, Qt::black);
    m_menu->setCursor(Qt::PointingHandCursor);

    connect(m_add, &GradientButton::clicked, this, [this] { adddriver(m_group); });
    connect(m_switch, &GradientButton::clicked, this, &DriverMenu::toggleSwitch);
    connect(m_menu, &GradientButton::clicked, this, &DriverMenu::leaveMenu);

    // Every 10 ms, slideStep moves the row 15 design units. A delete therefore takes 495 / 15 = 33
    // steps, at least 330 ms.
    m_slideTimer.setInterval(10);
    connect(&m_slideTimer, &QTimer::timeout, this, &DriverMenu::slideStep);

    // The list is written whenever the menu closes.
    connect(this, &Screen::closed, this, [] {
        QString error;
        // The error is shown from a zero-delay timer, after the closed signal has been handled,
        // not inside it.
        if (!savedriverlist(&error))
            QTimer::singleShot(0, [error] { showerror(QStringLiteral("DRIVER.LST"), error); });
    });
    // The screen takes the keys itself where no control has them, so
    // PageUp and PageDown turn the group without a Tab first.
    setFocusPolicy(Qt::StrongFocus);
    setShowAgainOnFocusLoss(true);
}

QString DriverMenu::inUseMark()
{
    return kInUse;
}

// Trims leading and trailing spaces only. A text of kBlanks alone becomes empty, while a line feed
// survives: for example, "   \n " gives "\n", and the row stays taken.
QString DriverMenu::withoutBlanks(const QString &text)
{
    // Only blanks: the in-use placeholder (a line feed) must keep a slot busy.
    qsizetype a = 0, b = text.size();
    while (a < b && text.at(a) == QLatin1Char(' '))
        ++a;
    while (b > a && text.at(b - 1) == QLatin1Char(' '))
        --b;
    return text.mid(a, b - a);
}

// With m_group 2 (firstSlot 12), slot 14 gives row 2, while slots 11 and 18 give -1.
int DriverMenu::rowOf(int slot) const
{
    const int row = slot - firstSlot();
    return slot >= 0 && row >= 0 && row < rows ? row : -1;
}

// The group bar text is set in showdrivers, so refilling the captions also redraws all rows.
void DriverMenu::fillCaptions()
{
    m_title->setCaption(kBlanks + langtext(1, QStringLiteral("DRIVER LIST")));
    m_switch->setCaption(langtext(12, QStringLiteral("SWITCH DRIVER")));
    m_menu->setCaption(langtext(11, QStringLiteral("MENU")));
    showdrivers();
}

void DriverMenu::afterFadeIn()
{
    // Someone using the keys gets the first control (the screen's own
    // opening does that); otherwise the screen takes the keys itself, so
    // PageUp and PageDown work without a Tab first.
    QWidget *focus = QApplication::focusWidget();
    // The screen only takes the focus when no control inside it already holds it.
    if (!keyboardInUse() && !(focus && isAncestorOf(focus)))
        setFocus(Qt::OtherFocusReason);
}

void DriverMenu::keyPressEvent(QKeyEvent *event)
{
    int step = 0;
    // Only unmodified keys turn the group. Keys with Ctrl, Alt or Meta, and Left/Right away from
    // the arrows, go to Screen::keyPressEvent.
    if (!(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
        const QWidget *focus = QApplication::focusWidget();
        const bool onArrow = focus == m_previous || focus == m_next;
        switch (event->key()) {
        case Qt::Key_PageUp: step = -1; break;
        case Qt::Key_PageDown: step = 1; break;
        case Qt::Key_Left: step = onArrow ? -1 : 0; break;
        case Qt::Key_Right: step = onArrow ? 1 : 0; break;
        default: break;
        }
    }
    if (step == 0) {
        Screen::keyPressEvent(event);
        return;
    }
    // The key is accepted even when turnGroup refuses because the menu is busy (for example while
    // a row slides).
    event->accept();
    turnGroup(step);
}

// Picks survive a group change because m_picked holds slots; markPicks, called through
// showdrivers, recolours the rows for the new group.
bool DriverMenu::showGroup(int group)
{
    if (group < 0 || group >= groups || busy())
        return false;
    m_group = group;
    showdrivers();
    return true;
}

bool DriverMenu::turnGroup(int step)
{
    // The double modulo keeps the index non-negative: group 0 with step -1 gives ((0 - 1) % 4 + 4)
    // % 4 = 3, and group 3 with step 1 gives 0.
    return showGroup(((m_group + step) % groups + groups) % groups);
}

void DriverMenu::showdrivers()
{
    m_groupBar->setCaption(QStringLiteral("DRIVER GROUP ") + QString::number(m_group + 1));
    for (int n = 0; n < rows; ++n)
        showSlot(firstSlot() + n);
    markPicks();
}

// Redraws one slot only if its group is shown. An empty slot line clears the row.
void DriverMenu::showSlot(int slot)
{
    const int row = rowOf(slot);
    if (row < 0)
        return;
    QFont f(QStringLiteral("Arial"));
    // Converts 10 points to pixels at the vertical scale: scaley 1.5 gives round(10 * 1.5 * 96 /
    // 72) = 20 pixels, and the size never drops below 1.
    f.setPixelSize(qMax(1, qRound(10.0 * screens().scaley() * 96.0 / 72.0)));
    m_names[row]->setFont(f);
    const QString line = driverSlot(slot);
    if (line.isEmpty()) {
        clearRow(row);
        return;
    }
    const DriverRecord r = DriverRecord::parse(line);
    // Name and car go on two lines of the label, each indented by kBlanks. Without a car, only the
    // name line is shown.
    QString text = kBlanks + r.name;
    if (!r.car.isEmpty())
        text += kBreak + kBlanks + r.car;
    m_names[row]->setText(text);
    m_numbers[row]->setText(r.controller);
    // A flag file that is missing or fails to load leaves the row without a picture.
    const QString flag = existingFlagPath(r.flag);
    if (flag.isEmpty() || !m_flags[row]->load(flag))
        m_flags[row]->clearPicture();
}

void DriverMenu::clearRow(int row)
{
    m_names[row]->clear();
    m_numbers[row]->clear();
    m_flags[row]->clearPicture();
}

// Copies what a row shows, not the slot data; finishDelete uses it to move rows up after the list
// has been shifted. The flag is reloaded from its path.
void DriverMenu::copyRow(int from, int to)
{
    m_names[to]->setText(m_names[from]->text());
    m_numbers[to]->setText(m_numbers[from]->text());
    if (m_flags[from]->hasPicture())
        m_flags[to]->load(m_flags[from]->path());
    else
        m_flags[to]->clearPicture();
}

// The tag "1" marks a pick. An idle row fades from dark red (teal when picked) into black; a
// hovered row fades from black into black (teal when picked).
void DriverMenu::setSlotColours(int row, bool hover)
{
    GradientButton *b = m_slots[row];
    const bool picked = b->tag == QLatin1String("1");
    if (hover)
        b->setGradient(Qt::black, picked ? kTeal : Qt::black);
    else
        b->setGradient(picked ? kTeal : palette::darkRed, Qt::black);
}

void DriverMenu::markPicks()
{
    // A pick belongs to its slot, not to the row: another group shows its
    // rows unpicked, and the pick is back when its group is.
    for (int n = 0; n < rows; ++n) {
        m_slots[n]->tag = m_picked.contains(firstSlot() + n) ? QStringLiteral("1") : QString();
        setSlotColours(n, false);
    }
}

// Removes every line feed from the name text. The name/car break is a LineSeparator, so it stays.
void DriverMenu::releaseSlot(int slot)
{
    const int row = rowOf(slot);
    if (row < 0)
        return;
    QString text = m_names[row]->text();
    text.remove(kInUse);
    m_names[row]->setText(text);
}

// Three cases: an empty row outside switch mode starts an add, switch mode picks the slot, and
// otherwise the entry screen opens for this slot.
void DriverMenu::editdriver(int slot)
{
    const int row = rowOf(slot);
    if (row < 0 || busy())
        return;
    // A row holding only the in-use mark is not empty here. The call from adddriver therefore goes
    // on to open the entry instead of adding again.
    if (withoutBlanks(m_names[row]->text()).isEmpty() && !m_switchon) {
        adddriver(m_group);
        return;
    }
    if (m_switchon) {
        switchSelect(slot);
        return;
    }
    // Disabling the menu and setting m_schalter1 makes busy() true and mayComeToFront() false
    // until entryClosed resets them.
    setEnabled(false);
    // The slot number goes to the entry through this caption, and the entry leaves its outcome in
    // the same caption.
    tempform().driverEntry.caption = QString::number(slot);
    m_schalter1 = 1;
    Screen *entry = screens().show(QStringLiteral("fahrereingabe"));
    // If the entry screen cannot be shown, the close path runs at once as a cancel, which
    // re-enables the menu and removes the in-use mark.
    if (!entry) {
        tempform().driverEntry.caption = QStringLiteral("CANCEL");
        entryClosed(slot);
        return;
    }
    connect(entry, &Screen::closed, this, [this, slot] { entryClosed(slot); });
}

// "DEL" starts the sliding delete, "CANCEL" removes the in-use mark, and any other caption is
// stored as the slot's line and redrawn.
void DriverMenu::entryClosed(int slot)
{
    m_schalter1 = 0;
    setEnabled(true);
    const QString outcome = tempform().driverEntry.caption;
    if (outcome == QLatin1String("DEL")) {
        deletedriver(slot);
    } else if (outcome == QLatin1String("CANCEL")) {
        releaseSlot(slot); // also when the entry was closed from outside
    } else {
        setDriverSlot(slot, outcome);
        showSlot(slot);
    }
    // raise brings the menu back above the closed entry.
    raise();
    // The keys go on where they were: on the row, or the menu itself
    // (disabled while the entry was open, it had lost the focus).
    const int row = rowOf(slot);
    if (keyboardInUse() && row >= 0 && isKeyboardControl(m_slots[row]))
        m_slots[row]->setFocus(Qt::OtherFocusReason);
    else if (!keyboardInUse())
        setFocus(Qt::OtherFocusReason);
}

void DriverMenu::adddriver(int group)
{
    // In switch mode a click picks slots; adding would leave the in-use mark
    // behind on a slot that is then only picked.
    if (busy() || m_switchon || group < 0 || group >= groups)
        return;
    // Another group is shown first; if showGroup refuses, nothing is added.
    if (group != m_group && !showGroup(group))
        return;
    // The first row whose name is blank gets the mark and the entry. A full group does nothing.
    for (int n = 0; n < rows; ++n) {
        if (withoutBlanks(m_names[n]->text()).isEmpty()) {
            m_names[n]->setText(kInUse);
            editdriver(firstSlot() + n);
            return;
        }
    }
}

void DriverMenu::deletedriver(int slot)
{
    // Only a shown slot can slide, and a delete while another row slides is ignored.
    if (rowOf(slot) < 0 || sliding())
        return;
    m_slideSlot = slot;
    m_slideOffset = 0;
    m_slideTimer.start();
}

void DriverMenu::slideStep()
{
    if (!sliding())
        return;
    m_slideOffset += 15;
    const double sy = screens().scaley();
    // Design units become pixels through scaley / 15: an offset of 150 at scaley 1 moves the row
    // 10 pixels. The flag adds its own top offset.
    const int shift = qRound(m_slideOffset * sy / 15.0);
    const int n = rowOf(m_slideSlot);
    m_names[n]->move(m_names[n]->x(), shift);
    m_numbers[n]->move(m_numbers[n]->x(), shift);
    m_flags[n]->move(m_flags[n]->x(), qRound(kFlagTop * sy / 15.0) + shift);
    if (m_slideOffset >= kSlotHeight)
        finishDelete();
}

// Empties the slot and puts the row's parts back at their tops. It then moves the group's later
// slots up one place, both in the list and on screen.
void DriverMenu::finishDelete()
{
    m_slideTimer.stop();
    // The group cannot turn while the row slides: the slot is still shown.
    const int slot = m_slideSlot;
    const int row = rowOf(slot);
    // Reset before the list changes, so sliding() and busy() are false again.
    m_slideSlot = -1;
    const double sy = screens().scaley();
    setDriverSlot(slot, QString());
    clearRow(row);
    m_names[row]->move(m_names[row]->x(), 0);
    m_numbers[row]->move(m_numbers[row]->x(), 0);
    m_flags[row]->move(m_flags[row]->x(), qRound(kFlagTop * sy / 15.0));

    // Close the gap within the group; the other groups keep their slots.
    const int last = groupFirstSlot(slot) + driverGroupSize - 1;
    for (int m = slot; m < last; ++m)
        setDriverSlot(m, driverSlot(m + 1));
    setDriverSlot(last, QString());
    for (int n = row; n < rows - 1; ++n)
        copyRow(n + 1, n);
    clearRow(rows - 1);
}

// Entering switch mode disables the menu button. Leaving it clears all picks, including those in
// groups not shown.
void DriverMenu::toggleSwitch()
{
    if (busy())
        return;
    if (!m_switchon) {
        m_menu->setEnabled(false);
        m_switch->setCaption(QStringLiteral("SWITCH OFF"));
        m_switchon = 1;
        return;
    }
    m_menu->setEnabled(true);
    m_switch->setCaption(langtext(12, QStringLiteral("SWITCH DRIVER")));
    m_switchon = 0;
    m_picked.clear();
    markPicks();
}

// A click on a picked slot unpicks it. The second distinct pick swaps the two lines and leaves
// switch mode.
void DriverMenu::switchSelect(int slot)
{
    if (m_picked.contains(slot))
        m_picked.removeAll(slot);
    else
        m_picked.append(slot);
    markPicks();
    if (m_picked.size() != 2)
        return;
    // The two may lie in different groups: a driver of group 3 can so be
    // brought into group 1, the one the race grid takes.
    const int p = m_picked[0], q = m_picked[1];
    const QString lp = driverSlot(p), lq = driverSlot(q);
    // An empty slot is read as a record with four empty fields, so the swap moves the other driver
    // into it.
    DriverRecord a = DriverRecord::parse(lp.isEmpty() ? emptyRecordLine() : lp);
    DriverRecord b = DriverRecord::parse(lq.isEmpty() ? emptyRecordLine() : lq);
    // With both labels set, each slot keeps its own controller label.
    if (!a.controller.isEmpty() && !b.controller.isEmpty())
        std::swap(a.controller, b.controller);
    setDriverSlot(q, a.format());
    setDriverSlot(p, b.format());
    // Leaves switch mode and clears the picks before the rows are redrawn.
    toggleSwitch();
    showdrivers();
}

void DriverMenu::leaveMenu()
{
    // escape() also ends here, so Escape is ignored while busy or in switch mode.
    if (busy() || m_switchon)
        return;
    leaveTo(QStringLiteral("menue"));
}

bool DriverMenu::mayComeToFront() const
{
    // The menu may not come to the front while an entry it opened is still open.
    return !m_schalter1;
}
}
