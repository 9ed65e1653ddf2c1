/*
 * Decides which widgets the keys reach on a screen, sorts them as a page is read, and picks the
 * control an arrow key leads to. It also runs one application-wide event filter that keeps the
 * focus mark on the focused control. Two pieces of state are shared. The s_keyboardInUse flag is
 * switched on by navigation keys and off by pointer presses. The single KeyboardNavigator is held
 * by navigator(). installKeyboardNavigation needs a QApplication; until it runs, setKeyboardInUse
 * only changes the flag and no mark is drawn.
 */
#include "shell/keyboardnav.h"
#include "shell/controls.h"
#include "shell/focusmark.h"
#include "shell/screen.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <algorithm>

namespace zvt {
namespace {
// Name of the dynamic property that setKeyboardSkip writes. isKeyboardControl reads it both on the
// control and on each clickable ancestor, so a skipped ancestor no longer hides the controls
// inside it.
const char *const kSkip = "keyboardSkip";

bool s_keyboardInUse = false;

QRect rectIn(const QWidget *w, const QWidget *screen)
{
    return QRect(w->mapTo(screen, QPoint(0, 0)), w->size());
}

// The screen a widget lies on (the innermost one).
Screen *screenOf(QWidget *w)
{
    for (; w; w = w->parentWidget())
        if (auto *s = qobject_cast<Screen *>(w))
            return s;
    return nullptr;
}

bool isNavigationKey(int key)
{
    switch (key) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Left:
    case Qt::Key_Right:
        return true;
    default:
        return false;
    }
}

}

Screen *frontScreenWithControls(QWidget *window)
{
    Screen *statusLine = nullptr;
    const QObjectList layers = window->children();
    // children() lists sibling widgets in stacking order, so walking it backwards meets the
    // frontmost layer first. Hidden screens, closing screens and screens without controls are
    // passed over.
    for (auto it = layers.crbegin(); it != layers.crend(); ++it) {
        auto *s = qobject_cast<Screen *>(*it);
        if (!s || !s->isVisible() || s->isClosing() || keyboardControlsIn(s).isEmpty())
            continue;
        // The status line is remembered rather than returned, so any other qualifying screen, even
        // one further back, wins over it.
        if (s->name() == QLatin1String("statuszeile")) {
            statusLine = s;
            continue;
        }
        return s;
    }
    return statusLine;
}

namespace {
// Follows the focus with the mark, switches the mark on and off with the
// way a person uses the program, and catches Tab and the arrows when the
// focus is in no open screen.
class KeyboardNavigator : public QObject {
public:
    using QObject::QObject;

    void refresh()
    {
        QWidget *focus = QApplication::focusWidget();
        Screen *screen = focus ? screenOf(focus) : nullptr;
        // The mark shows only while the keys are in use and the focus sits on a reachable control
        // of an open screen. m_target is the widget whose moves and resizes eventFilter watches.
        const bool shown = s_keyboardInUse && screen && !screen->isClosing() && isKeyboardControl(focus);
        m_target = shown ? focus : nullptr;
        if (!shown) {
            if (m_mark)
                m_mark->follow(nullptr);
            return;
        }
        // The mark is a sibling of the focused control, so it shares that control's coordinates
        // and is re-parented when the focus moves into another frame. QPointer lets a mark deleted
        // with its old parent be created anew.
        QWidget *parent = focus->parentWidget();
        if (!m_mark)
            m_mark = new FocusMark(parent);
        else if (m_mark->parentWidget() != parent)
            m_mark->setParent(parent);
        m_mark->follow(focus);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        // Pointer presses switch keyboard mode off but are never consumed: returning false lets
        // the click reach its widget.
        case QEvent::MouseButtonPress:
        case QEvent::TouchBegin:
        case QEvent::TabletPress:
            setKeyboardInUse(false);
            break;
        case QEvent::KeyPress:
            return keyPressed(watched, static_cast<QKeyEvent *>(event));
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::ZOrderChange:
            if (watched == m_target.data())
                refresh();
            break;
        default:
            break;
        }
        return false;
    }

private:
    bool keyPressed(QObject *watched, QKeyEvent *key)
    {
        if (!watched->isWidgetType() || !isNavigationKey(key->key()))
            return false;
        setKeyboardInUse(true);
        // Only the first receiver: a key passed on to the parents comes by again.
        auto *w = static_cast<QWidget *>(watched);
        QWidget *focus = QApplication::focusWidget();
        if (w != (focus ? focus : w->window()))
            return false;
        Screen *own = focus ? screenOf(focus) : nullptr;
        // A focus inside a visible, open screen is left to that screen's own navigation. This
        // filter steps in only when the focus lies outside every open screen.
        if (own && own->isVisible() && !own->isClosing())
            return false;
        Screen *front = frontScreenWithControls(w->window());
        if (!front)
            return false;
        // Shift makes any navigation key count as backwards. Down, Right and plain Tab go
        // forwards. The result of focusEnd decides whether the key is consumed.
        const bool backwards = key->key() == Qt::Key_Backtab || key->key() == Qt::Key_Up
                               || key->key() == Qt::Key_Left || (key->modifiers() & Qt::ShiftModifier);
        return front->focusEnd(backwards);
    }

    QPointer<FocusMark> m_mark;
    QPointer<QWidget> m_target;
};

QPointer<KeyboardNavigator> &navigator()
{
    static QPointer<KeyboardNavigator> n;
    return n;
}
}

bool isKeyboardControl(const QWidget *w)
{
    // A Screen is never a control itself, even if it answers clicks. A width or height of zero
    // rules a widget out even when it is visible.
    if (!w || w->property(kSkip).toBool() || !w->isVisible() || !w->isEnabled() || w->width() <= 0
        || w->height() <= 0 || qobject_cast<const Screen *>(w))
        return false;
    const auto *field = qobject_cast<const QLineEdit *>(w);
    const bool own = answersClicks(w) || (field && !field->isReadOnly() && (w->focusPolicy() & Qt::TabFocus));
    if (!own)
        return false;
    // Climbs only as far as the nearest Screen, so a clickable widget outside that screen never
    // hides a control inside it.
    for (const QWidget *p = w->parentWidget(); p && !qobject_cast<const Screen *>(p); p = p->parentWidget())
        if (answersClicks(p) && !p->property(kSkip).toBool())
            return false;
    return true;
}

void setKeyboardSkip(QWidget *w, bool skip)
{
    w->setProperty(kSkip, skip);
}

QList<QWidget *> keyboardControlsIn(const QWidget *screen)
{
    QList<QWidget *> out;
    const QRect area = screen->rect();
    // findChildren also returns the widgets of screens nested inside this one. screenOf drops
    // those, and the intersect test drops controls lying wholly outside the screen's rectangle.
    const auto all = screen->findChildren<QWidget *>();
    for (QWidget *w : all) {
        if (!isKeyboardControl(w) || screenOf(w) != screen || !rectIn(w, screen).intersects(area))
            continue;
        out.append(w);
    }
    return inReadingOrder(out, screen);
}

QList<QWidget *> inReadingOrder(QList<QWidget *> controls, const QWidget *screen)
{
    auto top = [screen](const QWidget *w) { return rectIn(w, screen); };
    std::stable_sort(controls.begin(), controls.end(), [&top](const QWidget *a, const QWidget *b) {
        const QRect ra = top(a), rb = top(b);
        return ra.top() != rb.top() ? ra.top() < rb.top() : ra.left() < rb.left();
    });
    QList<QWidget *> out;
    QList<QWidget *> line;
    QRect anchor;
    auto flush = [&] {
        std::stable_sort(line.begin(), line.end(),
                         [&top](const QWidget *a, const QWidget *b) { return top(a).left() < top(b).left(); });
        out += line;
        line.clear();
    };
    for (QWidget *w : std::as_const(controls)) {
        const QRect r = top(w);
        // A control joins the current line when its centre falls within the anchor's height, or
        // the anchor's centre falls within its own. Take an anchor from 10 to 40 (centre 25). A
        // control from 20 to 50 (centre 35) joins the line. One from 30 to 60 (centre 45) starts a
        // new line, since 45 > 40 and 25 < 30.
        const bool sameLine = !line.isEmpty()
                              && ((r.center().y() >= anchor.top() && r.center().y() <= anchor.bottom())
                                  || (anchor.center().y() >= r.top() && anchor.center().y() <= r.bottom()));
        if (!sameLine) {
            flush();
            anchor = r;
        }
        line.append(w);
    }
    flush();
    return out;
}

QWidget *neighbourOf(const QList<QWidget *> &controls, const QWidget *from, int key, const QWidget *screen)
{
    const QRect f = rectIn(from, screen);
    auto gap = [](int a1, int a2, int b1, int b2) { return qMax(0, qMax(b1 - a2, a1 - b2)); };
    QWidget *best = nullptr;
    qint64 bestScore = 0;
    for (QWidget *c : controls) {
        if (c == from)
            continue;
        const QRect r = rectIn(c, screen);
        int along = 0, across = 0, offset = 0;
        switch (key) {
        case Qt::Key_Down:
            if (r.center().y() <= f.center().y())
                continue;
            along = qMax(0, r.top() - f.bottom());
            break;
        case Qt::Key_Up:
            if (r.center().y() >= f.center().y())
                continue;
            along = qMax(0, f.top() - r.bottom());
            break;
        case Qt::Key_Right:
            if (r.center().x() <= f.center().x())
                continue;
            along = qMax(0, r.left() - f.right());
            break;
        case Qt::Key_Left:
            if (r.center().x() >= f.center().x())
                continue;
            along = qMax(0, f.left() - r.right());
            break;
        default:
            return nullptr;
        }
        if (key == Qt::Key_Up || key == Qt::Key_Down) {
            across = gap(f.left(), f.right(), r.left(), r.right());
            offset = qAbs(r.center().x() - f.center().x());
        } else {
            across = gap(f.top(), f.bottom(), r.top(), r.bottom());
            offset = qAbs(r.center().y() - f.center().y());
        }
        // In line with it first, then the nearest.
        const qint64 score = qint64(along) + 3 * qint64(across) + offset / 4;
        // The strict comparison keeps the earlier control on a tie, so the order of the list
        // breaks ties.
        if (!best || score < bestScore) {
            best = c;
            bestScore = score;
        }
    }
    return best;
}

bool keyboardInUse()
{
    return s_keyboardInUse;
}

void setKeyboardInUse(bool on)
{
    if (s_keyboardInUse == on)
        return;
    s_keyboardInUse = on;
    if (navigator())
        navigator()->refresh();
}

void installKeyboardNavigation()
{
    // Does nothing while a navigator exists. The navigator is parented to qApp, filters the events
    // of every object and refreshes on each focus change.
    if (navigator() || !qApp)
        return;
    auto *n = new KeyboardNavigator(qApp);
    navigator() = n;
    qApp->installEventFilter(n);
    QObject::connect(qApp, &QApplication::focusChanged, n, [n] { n->refresh(); });
}
}
