#include "menus/menuscreen.h"
#include "shell/palette.h"
#include "shell/controls.h"
#include "shell/keyboardnav.h"
#include "shell/screenmanager.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>

namespace zvt {
namespace {
const QColor kBlack(0, 0, 0);
const QColor kWhite(255, 255, 255);

void placePx(QWidget *w, const QRect &px)
{
    place(w, px.x() * 15, px.y() * 15, px.width() * 15, px.height() * 15);
}


}

QString menuCaption(const QString &text)
{
    QString out = text;
    out.replace(QLatin1String(" & "), QLatin1String(" && "));
    return out;
}

MenuScreen::MenuScreen(const QString &name, QWidget *host) : Screen(name, host)
{
    m_title = new GradientButton(this);
    m_title->setObjectName(QStringLiteral("roLabel4"));
    place(m_title, 2760, 2400, 2780, 740);
    setDesignFont(m_title, QStringLiteral("Arial"), 9.75);
    m_title->setGradient(kBlack, palette::darkRed);
    m_title->setTextColor(kWhite);
    m_title->setCursor(Qt::ArrowCursor);

    setFocusPolicy(Qt::StrongFocus);
    setShowAgainOnFocusLoss(true);
    // The entry with the keyboard focus lights up as under the pointer.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *old, QWidget *now) {
        for (int i = 0; i < m_entries.size(); ++i)
            if (now && now == m_entries[i].button) {
                highlight(i);
                return;
            }
        for (const Entry &e : std::as_const(m_entries))
            if (old && old == e.button)
                resetEntries();
    });
}

GradientButton *MenuScreen::addButton(const QRect &px, int buttonIndex)
{
    auto *b = new GradientButton(this);
    placePx(b, px);
    setDesignFont(b, QStringLiteral("Arial"), 12);
    b->setGradient(kBlack, kBlack);
    b->setTextColor(kWhite);
    if (buttonIndex >= 0) {
        b->setObjectName(QStringLiteral("command1_%1").arg(buttonIndex));
        m_buttons.insert(buttonIndex, b);
    }
    return b;
}

void MenuScreen::addEntry(int buttonIndex, const QRect &buttonPx, const QRect &barPx)
{
    const int position = m_entries.size();
    Entry e;
    e.button = addButton(buttonPx, buttonIndex);

    // The frame covers the part of the entry above its bar.
    e.frame = new HoverLabel(this);
    e.frame->setObjectName(QStringLiteral("sevLabel1_%1").arg(position));
    placePx(e.frame, QRect(buttonPx.x(), buttonPx.y(), buttonPx.width(), barPx.y() - buttonPx.y()));
    e.frame->setTransparentBackground(true);
    e.frame->setCursor(Qt::PointingHandCursor);
    setKeyboardSkip(e.frame); // the keys reach the entry by its button

    e.bar = new GradientButton(this);
    e.bar->setObjectName(QStringLiteral("roLabel1_%1").arg(position));
    placePx(e.bar, barPx);
    e.bar->setGradient(kBlack, palette::darkRed);
    e.bar->hide();

    e.description = new HoverLabel(e.bar);
    e.description->setObjectName(QStringLiteral("sevLabel2_%1").arg(position));
    e.description->setGeometry(0, 0, barPx.width(), barPx.height());
    e.description->setTransparentBackground(true);
    e.description->setAlignment(Qt::AlignCenter);
    e.description->setWordWrap(true);
    e.description->setFont(QFont(QStringLiteral("Arial")));
    setKeyboardSkip(e.bar);
    setKeyboardSkip(e.description);

    connect(e.frame, &HoverLabel::entered, this, [this, position] { highlight(position); });
    connect(e.frame, &HoverLabel::left, this, &MenuScreen::resetEntries);
    connect(e.bar, &GradientButton::hovered, this, &MenuScreen::resetEntries);
    connect(e.description, &HoverLabel::entered, this, &MenuScreen::resetEntries);

    // The frame and the bar lie over the whole entry button, so a click
    // anywhere on the entry reaches one of them; each chooses the entry.
    auto choose = [this, position] {
        if (!isClosing())
            entryChosen(position);
    };
    connect(e.button, &GradientButton::clicked, this, choose);
    connect(e.bar, &GradientButton::clicked, this, choose);
    connect(e.frame, &HoverLabel::clicked, this, choose);
    connect(e.description, &HoverLabel::clicked, this, choose);
    m_entries.append(e);
}

void MenuScreen::setTexts(const QString &titleText, const QStringList &captions, const QStringList &descriptions)
{
    m_title->setCaption(QLatin1Char(' ') + menuCaption(titleText));
    for (int i = 0; i < m_entries.size(); ++i) {
        m_entries[i].button->setCaption(menuCaption(captions.value(i)));
        m_entries[i].description->setText(descriptions.value(i));
    }
}

void MenuScreen::fillCaptions()
{
    // Descriptions are sized by the screen height whatever the screen size;
    // the other fonts follow the common layout rule.
    QFont small(QStringLiteral("Arial"));
    small.setPixelSize(qMax(1, qRound(8.0 * screens().scaley() * 96.0 / 72.0)));
    for (int i = 0; i < m_entries.size(); ++i) {
        setEntryDark(i);
        m_entries[i].bar->show();
        m_entries[i].description->setGeometry(m_entries[i].bar->rect());
        m_entries[i].description->setFont(small);
    }
    m_hover = false;
}

void MenuScreen::afterFadeIn()
{
    setFocus(Qt::OtherFocusReason);
}

void MenuScreen::setEntryDark(int position)
{
    Entry &e = m_entries[position];
    // Dimmed, not hidden: the description must stay readable on the bar.
    e.description->setForeground(dimmedText());
    e.bar->setGradientStart(kBlack);
}

void MenuScreen::highlight(int position)
{
    m_hover = true;
    for (int i = 0; i < m_entries.size(); ++i)
        if (i != position)
            setEntryDark(i);
    Entry &e = m_entries[position];
    e.description->setForeground(kWhite);
    e.bar->setGradientStart(palette::darkRed);
    e.bar->update();
    e.description->update();
}

void MenuScreen::resetEntries()
{
    if (!m_hover)
        return;
    for (int i = 0; i < m_entries.size(); ++i)
        setEntryDark(i);
    m_hover = false;
}

void MenuScreen::keyPressEvent(QKeyEvent *e)
{
    const int n = int(m_entries.size());
    int current = -1;
    for (int i = 0; i < n && m_hover; ++i)
        if (m_entries[i].bar->gradientStart() == palette::darkRed)
            current = i;
    switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        // The entry lit up, by the keys or the pointer.
        if (current >= 0 && !isClosing()) {
            entryChosen(current);
            return;
        }
        break;
    default:
        break;
    }
    Screen::keyPressEvent(e);
}

void MenuScreen::mouseMoveEvent(QMouseEvent *e)
{
    // The pointer over the menu's own window, not over one of its controls.
    if (!childAt(e->position().toPoint()))
        resetEntries();
    Screen::mouseMoveEvent(e);
}


void MenuScreen::go(const QString &target)
{
    if (isClosing())
        return;
    fadeout(this, fadeOutStart, 15);
    const QString next = screens().isRegistered(target) ? target : QStringLiteral("menue");
    // Close first: the main menu may be its own fallback target, and a new
    // one must be created rather than this one found again.
    closeScreen();
    screens().show(next);
}
}
