#include "shell/screen.h"
#include "shell/fadecover.h"
#include "shell/screenmanager.h"

#include <QApplication>
#include <QKeyEvent>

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
    applyLook();
    if (onOpacity)
        onOpacity(m_opacity);
}

void Screen::applyLook()
{
    if (m_fading && m_opacity > 0 && m_opacity < 255 && !isHidden() && parentWidget()) {
        if (!m_cover)
            m_cover = new FadeCover(this);
        veil();
        m_cover->setOpacity(m_opacity);
    } else if (m_opacity == 0) {
        dropCover();
        veil();
    } else {
        dropCover();
        showLive();
    }
    if (!parentWidget())
        setWindowOpacity(m_opacity / 255.0); // a screen of its own (tests)
}

void Screen::beginFade()
{
    m_fading = true;
}

void Screen::endFade(bool hidden)
{
    m_fading = false;
    if (hidden) {
        dropCover();
        veil();
        return;
    }
    // The last level decides: 0 stays hidden, anything else is drawn whole.
    applyLook();
}

void Screen::veil()
{
    if (m_veiled)
        return;
    m_veiled = true;
    // A mask that lies wholly outside the screen: nothing of it is drawn and
    // it takes no clicks (an empty mask would mean no mask at all).
    setMask(QRegion(-1, -1, 1, 1));
}

void Screen::showLive()
{
    if (!m_veiled)
        return;
    m_veiled = false;
    if (clipped)
        screens().clipform(this);
    else
        clearMask();
}

void Screen::dropCover()
{
    if (!m_cover)
        return;
    m_cover->hide();
    m_cover->deleteLater();
    m_cover = nullptr;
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
    if (clipped) {
        sm.clipform(this);
        for (QObject *o : children())
            if (o->isWidgetType())
                o->installEventFilter(this); // a second install adds nothing
    }
    m_veiled = false;
    setOpacity(0);
    fillCaptions();
    show();
    raise();
    Timer1.start();
}

bool Screen::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type t = event->type();
    if ((t == QEvent::Move || t == QEvent::Resize) && clipped && !m_veiled && !m_closing
        && watched->parent() == this)
        screens().clipform(this);
    return QWidget::eventFilter(watched, event);
}

void Screen::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && !m_closing && escape()) {
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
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
    m_fading = false;
    dropCover();
    hide();
    screens().forget(this);
    emit closed();
    deleteLater();
}
}
