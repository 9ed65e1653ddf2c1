/*
 * Carries out the manager's work on named screens. Factories registered by name make a screen on
 * its first lookup, and the live map holds it only through a guarded pointer, so a deleted screen
 * reads as absent. show() opens a screen, and showModal() also runs a local event loop until the
 * screen closes or is destroyed. Fades step the opacity through fadeSequence(), repainting and
 * sleeping 10 ms per step, between beginFade() and endFade() on screens. Layout divides design
 * rectangles by 15 and scales them to the host size, and clipform() masks a screen down to its
 * direct controls.
 */
#include "shell/screenmanager.h"
#include "shell/clock.h"
#include "shell/controls.h"
#include "shell/screen.h"

#include <QEventLoop>
#include <QWidget>

namespace zvt {

// Example: start 0, limit 230, step 15 gives 0, 15, ..., 225 (sixteen values); down from 230 by 15
// gives 230, 215, ..., 5 and stops above 0. A step of zero or below would loop forever, so it
// gives an empty sequence.
QVector<int> fadeSequence(int start, int limit, int step, bool up)
{
    QVector<int> out;
    if (step <= 0)
        return out;
    if (up) {
        for (int v = start; v <= limit; v += step)
            out.append(v);
    } else {
        for (int v = start; v >= 0; v -= step)
            out.append(v);
    }
    return out;
}

namespace {
// Screens take the level through setOpacity() on the 0..255 scale; other widgets get window
// opacity as a fraction, so 128 becomes about 0.5.
void applyOpacity(QWidget *w, int value)
{
    auto *s = qobject_cast<Screen *>(w);
    if (s)
        s->setOpacity(value);
    else
        w->setWindowOpacity(value / 255.0);
    // Drawn now: the fade waits between its steps without an event loop.
    if (w->isVisible()) {
        // A screen with a parent is repainted through that parent over the screen's geometry,
        // which is in the parent's coordinates; anything else repaints itself.
        if (QWidget *host = s ? s->parentWidget() : nullptr)
            host->repaint(w->geometry());
        else
            w->repaint();
    }
}

// beginFade() before the first step and endFade() after the last follow the screen's fade
// contract; out makes endFade() hide the screen even though the last step stayed above 0. The
// caller is blocked for about 10 ms per step.
void runFade(QWidget *w, const QVector<int> &steps, bool out)
{
    auto *screen = qobject_cast<Screen *>(w);
    if (screen)
        screen->beginFade();
    for (int v : steps) {
        applyOpacity(w, v);
        clock().sleepMs(10);
    }
    if (screen)
        screen->endFade(out);
}
}

void fadein(QWidget *w, int start, int limit, int step)
{
    runFade(w, fadeSequence(start, limit, step, true), false);
}

void fadeout(QWidget *w, int start, int step)
{
    runFade(w, fadeSequence(start, 0, step, false), true);
}

// Walks every descendant, not only direct children. Design values are divided by 15, then scaled:
// x 1500 with sx 1.25 lands at 125. A 12-point designPoints font becomes 16 pixels, times sy when
// scaleFonts is set, and never less than 1 pixel.
void layoutWidget(QWidget *root, double sx, double sy, bool scaleFonts)
{
    const auto children = root->findChildren<QWidget *>();
    for (QWidget *c : children) {
        if (auto *line = qobject_cast<LineControl *>(c)) {
            line->applyScale(sx, sy);
        } else {
            const QRect d = designRect(c);
            if (!d.isNull())
                c->setGeometry(qRound(d.x() * sx / 15.0), qRound(d.y() * sy / 15.0),
                               qRound(d.width() * sx / 15.0), qRound(d.height() * sy / 15.0));
        }
        const QVariant pts = c->property("designPoints");
        if (pts.isValid()) {
            const double points = pts.toDouble() * (scaleFonts ? sy : 1.0);
            QFont f = c->font();
            f.setPixelSize(qMax(1, qRound(points * 96.0 / 72.0)));
            c->setFont(f);
        }
    }
}

// Only direct children count; those marked noRegion and those that are separate windows are left
// out.
QRegion visibleRegion(const QWidget *screen)
{
    QRegion region;
    const auto children = screen->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly);
    for (const QWidget *c : children) {
        if (c->property("noRegion").toBool())
            continue;
        if (c->isWindow())
            continue;
        // A hidden control keeps its area: use its geometry, not its visibility.
        region += c->geometry();
    }
    return region;
}

// 1024 by 768 gives factors 1.0 and 1.0; 1280 by 1024 gives 1.25 and about 1.333.
void ScreenManager::setScreenSize(int width, int height)
{
    m_width = width;
    m_height = height;
    m_scalex = static_cast<float>(width * 15) / 15360.0f;
    m_scaley = static_cast<float>(height * 15) / 11520.0f;
}

// A second registration under the same name replaces the factory; screens already made by the old
// one stay live.
void ScreenManager::registerScreen(const QString &name, Factory factory)
{
    m_factories.insert(name, std::move(factory));
}

// Null for a name never made and for a screen already deleted, since its guarded pointer has
// cleared.
Screen *ScreenManager::find(const QString &name) const
{
    return m_live.value(name).data();
}

// Entries whose screen is gone but not yet forgotten are skipped.
QStringList ScreenManager::liveNames() const
{
    QStringList names;
    for (auto it = m_live.cbegin(); it != m_live.cend(); ++it)
        if (it.value())
            names.append(it.key());
    return names;
}

// The new screen is parented to the host. A factory that returns null leaves nothing recorded, so
// the next lookup calls it again.
Screen *ScreenManager::lookup(const QString &name)
{
    if (Screen *s = find(name))
        return s;
    auto it = m_factories.constFind(name);
    if (it == m_factories.constEnd())
        return nullptr;
    Screen *s = (*it)(m_host);
    if (s)
        m_live.insert(name, s);
    return s;
}

// Also sweeps out entries whose screens are already deleted.
void ScreenManager::forget(Screen *s)
{
    for (auto it = m_live.begin(); it != m_live.end();) {
        if (it.value().isNull() || it.value().data() == s)
            it = m_live.erase(it);
        else
            ++it;
    }
}

// open() runs on every call, so a screen that is already live is opened again.
Screen *ScreenManager::show(const QString &name)
{
    Screen *s = lookup(name);
    if (s)
        s->open();
    return s;
}

// open() may already have closed or deleted the screen; the guard check keeps the loop from
// waiting for a signal that has already gone.
void ScreenManager::showModal(const QString &name)
{
    Screen *s = show(name);
    if (!s)
        return;
    QPointer<Screen> guard(s);
    QEventLoop loop;
    // Closed, or deleted without closing (a reset): the wait ends either way.
    QObject::connect(s, &Screen::closed, &loop, &QEventLoop::quit);
    QObject::connect(s, &QObject::destroyed, &loop, &QEventLoop::quit);
    if (guard && !guard->isClosing())
        loop.exec();
}

// Only a live screen is laid out; none is created here.
void ScreenManager::layoutform(const QString &name)
{
    Screen *s = find(name);
    if (!s)
        return;
    // Fonts follow the screen only from 1024 pixels of height up.
    layoutWidget(s, m_scalex, m_scaley, m_height >= 1024);
}

void ScreenManager::clipform(Screen *screen)
{
    if (!screen || screen->isMinimized())
        return;
    // The top-left pixel keeps the mask from being empty, which would mean
    // "no mask"; nothing is painted there, so it stays invisible. Only the
    // part on the screen counts: a control moving outside it (the result
    // screen's ticker, every 50 ms) changes nothing and costs no repaint.
    const QRegion region = (visibleRegion(screen) & screen->rect()) + QRect(0, 0, 1, 1);
    // setMask() is called only when the region has changed.
    if (screen->mask() != region)
        screen->setMask(region);
}

// Turning the flag off does not lower the screen.
void ScreenManager::settopmost(Screen *screen, bool on)
{
    if (!screen)
        return;
    screen->setTopmostFlag(on);
    if (on)
        screen->raise();
}

// Walks a copy and clears the map first, so deleting a screen cannot change the map being walked.
// The host and the programmed flag are reset too.
void ScreenManager::reset()
{
    const auto live = m_live;
    m_live.clear();
    for (const auto &p : live)
        if (p)
            delete p.data();
    m_factories.clear();
    m_host = nullptr;
    m_programmed = false;
}

// A function-local static: one manager for the whole program, made on the first call.
ScreenManager &screens()
{
    static ScreenManager manager;
    return manager;
}
}
