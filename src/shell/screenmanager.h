#pragma once
#include <QMap>
#include <QPointer>
#include <QRegion>
#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>

class QWidget;

namespace zvt {
class Screen;

// The opacity values a fade sets, in order. Up: start, start+step, ... while
// not above the limit. Down: start, start-step, ... while not below 0.
QVector<int> fadeSequence(int start, int limit, int step, bool up);

// Sets each value of the fade, paints it, then waits 10 ms on the clock.
void fadein(QWidget *w, int start, int limit, int step);
void fadeout(QWidget *w, int start, int step);

// Scales every control below root from the design to the screen: positions
// and sizes always, fonts only when scaleFonts is set.
void layoutWidget(QWidget *root, double sx, double sy, bool scaleFonts);
// The visible region: the rectangles of the controls directly on the screen,
// hidden ones included; lines and controls inside containers add nothing.
QRegion visibleRegion(const QWidget *screen);

// Registry and stacking of the named screens over the start screen.
class ScreenManager {
public:
    using Factory = std::function<Screen *(QWidget *host)>;

    void setHost(QWidget *host) { m_host = host; }
    QWidget *host() const { return m_host; }

    // Scale factors from the host's size: width / 1024, height / 768.
    void setScreenSize(int width, int height);
    double scalex() const { return m_scalex; }
    double scaley() const { return m_scaley; }
    int screenHeight() const { return m_height; }
    int screenWidth() const { return m_width; }

    void setProgrammed(bool on) { m_programmed = on; }
    bool programmed() const { return m_programmed; }

    void registerScreen(const QString &name, Factory factory);
    bool isRegistered(const QString &name) const { return m_factories.contains(name); }
    // The live screen of that name, created (not shown) when there is none.
    Screen *lookup(const QString &name);
    Screen *find(const QString &name) const;
    // Names of the screens alive now (open or created), in name order.
    QStringList liveNames() const;
    void forget(Screen *s);

    // Opens the screen (not modal). Unknown names open nothing.
    Screen *show(const QString &name);
    // Opens the screen and returns when it has closed (or is gone).
    void showModal(const QString &name);

    void layoutform(const QString &name);
    void clipform(Screen *screen);
    void settopmost(Screen *screen, bool on);

    // Test support: drop all live screens and registrations.
    void reset();

private:
    QWidget *m_host = nullptr;
    double m_scalex = 1.0;
    double m_scaley = 1.0;
    int m_width = 1024;
    int m_height = 768;
    bool m_programmed = false;
    QMap<QString, Factory> m_factories;
    QMap<QString, QPointer<Screen>> m_live;
};

ScreenManager &screens();
}
