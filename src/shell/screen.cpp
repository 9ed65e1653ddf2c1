#include "shell/screen.h"
#include "shell/screenmanager.h"

#include <QApplication>
#include <QGraphicsOpacityEffect>

namespace zvt {

Screen::Screen(const QString &name, QWidget *parent) : QWidget(parent), m_name(name)
{
    setObjectName(name);
    Timer1.setInterval(10);
    Timer1.setSingleShot(true);
    connect(&Timer1, &QTimer::timeout, this, [this] {
        Timer1.stop();
        runFadeIn();
        afterFadeIn();
    });
    hide();
}

Screen::~Screen()
{
    // Deleting the children moves the focus; that must not reach a screen
    // that is half destroyed.
    if (qApp)
        disconnect(qApp, &QApplication::focusChanged, this, nullptr);
    screens().forget(this);
}

void Screen::setShowAgainOnFocusLoss(bool on)
{
    disconnect(qApp, &QApplication::focusChanged, this, nullptr);
    if (on)
        connect(qApp, &QApplication::focusChanged, this, &Screen::focusMoved);
}

namespace {
bool within(const QWidget *w, const QWidget *screen)
{
    return w && (w == screen || screen->isAncestorOf(w));
}

bool insideSomeScreen(const QWidget *w)
{
    for (; w; w = w->parentWidget())
        if (qobject_cast<const Screen *>(w))
            return true;
    return false;
}
}

void Screen::focusMoved(QWidget *old, QWidget *now)
{
    if (m_closing || !isVisible() || !within(old, this) || within(now, this))
        return;
    // A screen opened over this one (an info message) keeps the front.
    if (insideSomeScreen(now) || !mayComeToFront())
        return;
    raise();
}

void Screen::setOpacity(int value)
{
    m_opacity = qBound(0, value, 255);
    if (m_opacity >= 255) {
        // Fully opaque screens draw directly: no off-screen pass per repaint.
        if (m_effect) {
            setGraphicsEffect(nullptr); // deletes the effect
            m_effect = nullptr;
        }
    } else {
        if (!m_effect) {
            m_effect = new QGraphicsOpacityEffect(this);
            setGraphicsEffect(m_effect);
        }
        m_effect->setOpacity(m_opacity / 255.0);
    }
    if (onOpacity)
        onOpacity(m_opacity);
}

void Screen::runFadeIn()
{
    fadein(this, 0, fadeInLimit, 15);
}

void Screen::open()
{
    ScreenManager &sm = screens();
    if (!sm.programmed())
        sm.settopmost(this, true);
    if (QWidget *host = sm.host())
        setGeometry(0, 0, host->width(), host->height());
    else
        setGeometry(0, 0, sm.screenWidth(), sm.screenHeight());
    sm.layoutform(m_name);
    if (clipped)
        sm.clipform(this);
    setOpacity(0);
    fillCaptions();
    show();
    raise();
    Timer1.start();
}

void Screen::leaveTo(const QString &target)
{
    fadeout(this, fadeOutStart, 15);
    screens().show(target);
    closeScreen();
}

void Screen::closeScreen()
{
    if (m_closing)
        return;
    m_closing = true;
    Timer1.stop();
    hide();
    screens().forget(this);
    emit closed();
    deleteLater();
}
}
