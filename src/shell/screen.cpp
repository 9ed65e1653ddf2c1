#include "shell/screen.h"
#include "shell/controls.h"
#include "shell/fadecover.h"
#include "shell/keyboardnav.h"
#include "shell/screenmanager.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHideEvent>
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
        // Someone using the keys finds the focus on the first control.
        QWidget *focus = QApplication::focusWidget();
        if (keyboardInUse() && !isClosing() && isVisible() && !(focus && isAncestorOf(focus))
            && (!activeDialog() || activeDialog() == this))
            focusForKeys();
    });
    installKeyboardNavigation();
    hide();
}

Screen::~Screen()
{
    // Deleting the children moves the focus; that must not reach a screen
    // that is half destroyed.
    if (qApp)
        disconnect(qApp, &QApplication::focusChanged, this, nullptr);
    endDialog();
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

// The open dialogs, oldest first; the newest has the window.
QList<QPointer<Screen>> &openDialogs()
{
    static QList<QPointer<Screen>> dialogs;
    return dialogs;
}

// What a person does with keys, pointer and touch: none of it reaches the
// window beside an open dialog.
bool isUserInput(QEvent::Type t)
{
    switch (t) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::Enter:
    case QEvent::HoverEnter:
    case QEvent::HoverMove:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
        return true;
    default:
        return false;
    }
}

// Installed on the application while a dialog is open: keeps the window's
// input for the newest dialog. Events for other windows (a fatal error's
// message box) pass.
class DialogGuard : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const QEvent::Type t = event->type();
        if ((t != QEvent::Close && t != QEvent::FocusIn && !isUserInput(t)) || !watched->isWidgetType())
            return false;
        Screen *dialog = Screen::activeDialog();
        if (!dialog)
            return false;
        auto *w = static_cast<QWidget *>(watched);
        QWidget *window = dialog->window();
        if (w->window() != window || within(w, dialog))
            return false;
        if (t == QEvent::FocusIn) {
            // A click or Tab moves the focus before any filter sees the
            // click: it goes straight back to the dialog.
            const Qt::FocusReason why = static_cast<QFocusEvent *>(event)->reason();
            if (why == Qt::MouseFocusReason || why == Qt::TabFocusReason || why == Qt::BacktabFocusReason)
                dialog->setFocus(Qt::OtherFocusReason);
            return false;
        }
        if (t == QEvent::Close) {
            // Alt+F4 on the program's window: the question or message is
            // what closes. One that cannot be left so lets the window close.
            if (w != window || !dialog->escape())
                return false;
            event->ignore();
            return true;
        }
        // Esc wherever the focus is answers the dialog, never a screen below.
        if (t == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape)
            dialog->escape();
        event->accept(); // taken: it goes to no parent either
        return true;
    }
};

QPointer<DialogGuard> &dialogGuard()
{
    static QPointer<DialogGuard> guard;
    return guard;
}
}

Screen *Screen::activeDialog()
{
    const QList<QPointer<Screen>> &dialogs = openDialogs();
    for (auto it = dialogs.crbegin(); it != dialogs.crend(); ++it)
        if (*it && !(*it)->isClosing())
            return it->data();
    return nullptr;
}

void Screen::startDialog()
{
    if (!m_dialog)
        return;
    QList<QPointer<Screen>> &dialogs = openDialogs();
    dialogs.removeAll(QPointer<Screen>(this));
    dialogs.removeAll(QPointer<Screen>());
    dialogs.append(this);
    if (qApp) {
        if (!dialogGuard())
            dialogGuard() = new DialogGuard(qApp);
        qApp->installEventFilter(dialogGuard()); // once, however often
    }
    // The focus, from wherever it was (the window's, when the window is not
    // the active one); opened again while open, it keeps where it came from.
    QWidget *focus = QApplication::focusWidget();
    if (!focus || focus->window() != window())
        focus = window()->focusWidget();
    if (focus && !within(focus, this))
        m_focusBefore = focus;
    setFocus(Qt::OtherFocusReason);
    if (keyboardInUse())
        focusForKeys();
}

void Screen::focusForKeys()
{
    QWidget *first = initialKeyboardFocus();
    if (first && isKeyboardControl(first))
        first->setFocus(Qt::TabFocusReason);
    else
        focusEnd(false);
}

void Screen::endDialog()
{
    QList<QPointer<Screen>> &dialogs = openDialogs();
    if (!dialogs.contains(QPointer<Screen>(this)))
        return;
    dialogs.removeAll(QPointer<Screen>(this));
    dialogs.removeAll(QPointer<Screen>());
    if (dialogs.isEmpty() && qApp && dialogGuard())
        qApp->removeEventFilter(dialogGuard());
    // The focus back where it was, unless it has moved on meanwhile.
    const QPointer<QWidget> back = m_focusBefore;
    m_focusBefore.clear();
    QWidget *now = window() ? window()->focusWidget() : nullptr;
    if (back && back->isVisible() && back->isEnabled() && (!now || within(now, this)))
        back->setFocus(Qt::OtherFocusReason);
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
    startDialog();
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
    const bool plain = !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Left:
    case Qt::Key_Right:
        if (plain && !m_closing && moveFocusByArrow(event->key())) {
            event->accept();
            return;
        }
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space: {
        // Sent to the screen itself (a control that answers clicks takes
        // these keys first): the focused control is clicked.
        QWidget *focus = QApplication::focusWidget();
        if (plain && !m_closing && focus && isAncestorOf(focus) && keyboardOrder().contains(focus)
            && clickControl(focus)) {
            event->accept();
            return;
        }
        break;
    }
    default:
        break;
    }
    QWidget::keyPressEvent(event);
}

QList<QWidget *> Screen::keyboardOrder() const
{
    return keyboardControlsIn(this);
}

bool Screen::focusEnd(bool backwards)
{
    const QList<QWidget *> order = keyboardOrder();
    if (order.isEmpty())
        return false;
    (backwards ? order.last() : order.first())->setFocus(backwards ? Qt::BacktabFocusReason : Qt::TabFocusReason);
    return true;
}

bool Screen::focusNextPrevChild(bool next)
{
    // A screen going away hands the focus on: to the screen now in front
    // while the keys are in use, as any widget does otherwise.
    if (m_closing || !isVisible()) {
        Screen *front = keyboardInUse() && window() ? frontScreenWithControls(window()) : nullptr;
        if (front && front != this && front->focusEnd(false))
            return true;
        return QWidget::focusNextPrevChild(next);
    }
    const QList<QWidget *> order = keyboardOrder();
    if (order.isEmpty())
        return true; // Tab never leaves the screen for one behind it
    const int n = int(order.size());
    const int at = int(order.indexOf(QApplication::focusWidget()));
    if (at < 0)
        return focusEnd(!next);
    order.at((at + (next ? 1 : n - 1)) % n)->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

bool Screen::moveFocusByArrow(int key)
{
    const QList<QWidget *> order = keyboardOrder();
    if (order.isEmpty())
        return false;
    const bool forward = key == Qt::Key_Down || key == Qt::Key_Right;
    QWidget *focus = QApplication::focusWidget();
    if (!order.contains(focus))
        return focusEnd(!forward);
    QWidget *to = neighbourOf(order, focus, key, this);
    if (!to) {
        // Nothing that way: on in the screen's order, as Tab goes.
        const int n = int(order.size());
        to = order.at((int(order.indexOf(focus)) + (forward ? 1 : n - 1)) % n);
    }
    to->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

void Screen::closeEvent(QCloseEvent *event)
{
    if (!m_dialog) {
        QWidget::closeEvent(event);
        return;
    }
    // A question or message closed like a window: its Esc. One that cannot
    // be left that way stays.
    if (m_closing || isHidden() || escape())
        event->accept();
    else
        event->ignore();
}

void Screen::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // A dialog hidden from outside (not with its window) can no longer be
    // answered: it is closed, and whoever waits on it goes on.
    if (m_dialog && !m_closing && isHidden())
        closeScreen();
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
    endDialog(); // the focus goes back before it is hidden here
    hide();
    screens().forget(this);
    emit closed();
    deleteLater();
}
}
