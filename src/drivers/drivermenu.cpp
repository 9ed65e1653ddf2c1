#include "drivers/drivermenu.h"
#include "shell/palette.h"
#include "drivers/driverlist.h"
#include "drivers/driverrecord.h"
#include "shell/controls.h"
#include "shell/format.h"
#include "shell/holders.h"
#include "shell/language.h"
#include "shell/screenmanager.h"

#include <QApplication>
#include <QTimer>

namespace zvt {
namespace {
const QColor kTeal(15, 112, 132);
const QString kBlanks(15, QLatin1Char(' '));
// The line break inside a name text. The in-use placeholder is a line feed,
// which CANCEL removes; the break between name and car must survive that.
const QChar kBreak(QChar::LineSeparator);
const QString kInUse(QStringLiteral("\n"));

constexpr int kSlotLeft = 4320, kSlotTop = 3360, kSlotPitch = 600, kSlotWidth = 6975, kSlotHeight = 495;
constexpr int kNumberWidth = 375;
constexpr int kFlagLeft = 60, kFlagTop = 60, kFlagWidth = 600, kFlagHeight = 375;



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

DriverMenu::DriverMenu(QWidget *host) : Screen(QStringLiteral("drivermenue"), host)
{
    m_title = makeBar(this, "roLabel4", kSlotLeft, 2160, kSlotWidth, 495);
    m_title->setCursor(Qt::ArrowCursor);
    m_add = makeBar(this, "roLabel3", kSlotLeft, 2160, 495, 495);
    m_add->setGradient(palette::darkRed, Qt::black);
    m_add->setCaption(QStringLiteral("+"));
    m_add->setCursor(Qt::PointingHandCursor);
    m_group = makeBar(this, "roLabel2", kSlotLeft, 2760, kSlotWidth, 375);
    setDesignFont(m_group, QStringLiteral("Arial"), 9.75, true);
    m_group->setGradient(Qt::black, Qt::black);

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

        connect(slot, &GradientButton::clicked, this, [this, n] { editdriver(n); });
        connect(name, &HoverLabel::clicked, this, [this, n] { editdriver(n); });
        connect(flag, &Picture::clicked, this, [this, n] { editdriver(n); });
        connect(number, &HoverLabel::clicked, this, [this, n] {
            if (!m_switchon)
                editdriver(n);
        });
        connect(slot, &GradientButton::hovered, this, [this, n] { setSlotColours(n, true); });
        connect(slot, &GradientButton::left, this, [this, n] { setSlotColours(n, false); });
    }

    m_switch = makeBar(this, "command2", kSlotLeft, 7080, 3420, 495);
    m_switch->setGradient(Qt::black, Qt::black);
    m_switch->setCursor(Qt::PointingHandCursor);
    m_menu = makeBar(this, "command1", kSlotLeft + kSlotWidth - 3420, 7080, 3420, 495);
    m_menu->setGradient(Qt::black, Qt::black);
    m_menu->setCursor(Qt::PointingHandCursor);

    connect(m_add, &GradientButton::clicked, this, [this] { adddriver(0); });
    connect(m_switch, &GradientButton::clicked, this, &DriverMenu::toggleSwitch);
    connect(m_menu, &GradientButton::clicked, this, &DriverMenu::leaveMenu);

    m_slideTimer.setInterval(10);
    connect(&m_slideTimer, &QTimer::timeout, this, &DriverMenu::slideStep);

    // The list is written whenever the menu closes.
    connect(this, &Screen::closed, this, [] {
        QString error;
        if (!savedriverlist(&error))
            QTimer::singleShot(0, [error] { showerror(QStringLiteral("DRIVER.LST"), error); });
    });
    setShowAgainOnFocusLoss(true);
}

QString DriverMenu::inUseMark()
{
    return kInUse;
}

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

void DriverMenu::fillCaptions()
{
    m_title->setCaption(kBlanks + langtext(1, QStringLiteral("DRIVER LIST")));
    m_switch->setCaption(langtext(12, QStringLiteral("SWITCH DRIVER")));
    m_menu->setCaption(langtext(11, QStringLiteral("MENU")));
    m_group->setCaption(QStringLiteral("DRIVER GROUP ") + QString::number(1));
    for (int n = 0; n < rows; ++n)
        setSlotColours(n, false);
    showdrivers();
}

void DriverMenu::showdrivers()
{
    for (int n = 0; n < rows; ++n)
        showSlot(n);
}

void DriverMenu::showSlot(int slot)
{
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(qMax(1, qRound(10.0 * screens().scaley() * 96.0 / 72.0)));
    m_names[slot]->setFont(f);
    const QString line = driverSlot(slot);
    if (line.isEmpty()) {
        clearSlot(slot);
        return;
    }
    const DriverRecord r = DriverRecord::parse(line);
    QString text = kBlanks + r.name;
    if (!r.car.isEmpty())
        text += kBreak + kBlanks + r.car;
    m_names[slot]->setText(text);
    m_numbers[slot]->setText(r.controller);
    const QString flag = existingFlagPath(r.flag);
    if (flag.isEmpty() || !m_flags[slot]->load(flag))
        m_flags[slot]->clearPicture();
}

void DriverMenu::clearSlot(int slot)
{
    m_names[slot]->clear();
    m_numbers[slot]->clear();
    m_flags[slot]->clearPicture();
}

void DriverMenu::copySlot(int from, int to)
{
    m_names[to]->setText(m_names[from]->text());
    m_numbers[to]->setText(m_numbers[from]->text());
    if (m_flags[from]->hasPicture())
        m_flags[to]->load(m_flags[from]->path());
    else
        m_flags[to]->clearPicture();
}

void DriverMenu::setSlotColours(int slot, bool hover)
{
    GradientButton *b = m_slots[slot];
    const bool picked = b->tag == QLatin1String("1");
    if (hover)
        b->setGradient(Qt::black, picked ? kTeal : Qt::black);
    else
        b->setGradient(picked ? kTeal : palette::darkRed, Qt::black);
}

void DriverMenu::editdriver(int slot)
{
    if (slot < 0 || slot >= rows || busy())
        return;
    if (withoutBlanks(m_names[slot]->text()).isEmpty() && !m_switchon) {
        adddriver(slot / driverGroupSize);
        return;
    }
    if (m_switchon) {
        switchSelect(slot);
        return;
    }
    setEnabled(false);
    tempform().driverEntry.caption = QString::number(slot);
    m_schalter1 = 1;
    Screen *entry = screens().show(QStringLiteral("fahrereingabe"));
    if (!entry) {
        tempform().driverEntry.caption = QStringLiteral("CANCEL");
        entryClosed(slot);
        return;
    }
    connect(entry, &Screen::closed, this, [this, slot] { entryClosed(slot); });
}

void DriverMenu::entryClosed(int slot)
{
    m_schalter1 = 0;
    setEnabled(true);
    const QString outcome = tempform().driverEntry.caption;
    if (outcome == QLatin1String("DEL")) {
        deletedriver(slot);
    } else if (outcome != QLatin1String("CANCEL")) {
        setDriverSlot(slot, outcome);
        showSlot(slot);
    }
    raise();
}

void DriverMenu::adddriver(int group)
{
    // In switch mode a click picks slots; adding would leave the in-use mark
    // behind on a slot that is then only picked.
    if (busy() || m_switchon || group < 0 || group > 3)
        return;
    // Only group 1 has rows on this screen.
    const int first = group * driverGroupSize;
    for (int n = first; n < first + driverGroupSize && n < rows; ++n) {
        if (withoutBlanks(m_names[n]->text()).isEmpty()) {
            m_names[n]->setText(kInUse);
            editdriver(n);
            return;
        }
    }
}

void DriverMenu::deletedriver(int slot)
{
    if (slot < 0 || slot >= rows || sliding())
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
    const int shift = qRound(m_slideOffset * sy / 15.0);
    const int n = m_slideSlot;
    m_names[n]->move(m_names[n]->x(), shift);
    m_numbers[n]->move(m_numbers[n]->x(), shift);
    m_flags[n]->move(m_flags[n]->x(), qRound(kFlagTop * sy / 15.0) + shift);
    if (m_slideOffset >= kSlotHeight)
        finishDelete();
}

void DriverMenu::finishDelete()
{
    m_slideTimer.stop();
    const int n = m_slideSlot;
    m_slideSlot = -1;
    const double sy = screens().scaley();
    setDriverSlot(n, QString());
    clearSlot(n);
    m_names[n]->move(m_names[n]->x(), 0);
    m_numbers[n]->move(m_numbers[n]->x(), 0);
    m_flags[n]->move(m_flags[n]->x(), qRound(kFlagTop * sy / 15.0));

    // Close the gap within the group.
    const int last = groupFirstSlot(n) + driverGroupSize - 1;
    for (int m = n; m < last; ++m) {
        setDriverSlot(m, driverSlot(m + 1));
        if (m + 1 < rows)
            copySlot(m + 1, m);
    }
    setDriverSlot(last, QString());
    if (last < rows)
        clearSlot(last);
}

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
    for (int n = 0; n < rows; ++n) {
        m_slots[n]->tag.clear();
        setSlotColours(n, false);
    }
}

void DriverMenu::switchSelect(int slot)
{
    GradientButton *b = m_slots[slot];
    b->tag = b->tag == QLatin1String("1") ? QString() : QStringLiteral("1");
    setSlotColours(slot, false);

    QVector<int> picked;
    for (int n = 0; n < rows; ++n)
        if (m_slots[n]->tag == QLatin1String("1"))
            picked.append(n);
    if (picked.size() != 2)
        return;
    const int p = picked[0], q = picked[1];
    const QString lp = driverSlot(p), lq = driverSlot(q);
    DriverRecord a = DriverRecord::parse(lp.isEmpty() ? emptyRecordLine() : lp);
    DriverRecord b2 = DriverRecord::parse(lq.isEmpty() ? emptyRecordLine() : lq);
    // With both labels set, each slot keeps its own controller label.
    if (!a.controller.isEmpty() && !b2.controller.isEmpty())
        std::swap(a.controller, b2.controller);
    setDriverSlot(q, a.format());
    setDriverSlot(p, b2.format());
    showdrivers();
    toggleSwitch();
}

void DriverMenu::leaveMenu()
{
    if (busy() || m_switchon)
        return;
    leaveTo(QStringLiteral("menue"));
}

bool DriverMenu::mayComeToFront() const
{
    return !m_schalter1;
}
}
