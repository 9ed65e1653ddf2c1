#pragma once
// What a person sees. Tests added with zvt_add_test(... XCB) run on the xcb
// platform under a virtual X server (Xvfb, 1024 x 768): these helpers read
// back the pixels the X server shows and compare them with Qt's own
// rendering of the same widgets, which is all an offscreen test can see.
#include "screens/checks.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <QWidget>

namespace zvttest {

inline bool onRealDisplay()
{
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

// Lets Qt paint and the X server take what was flushed.
inline void settleDisplay(int ms = 150)
{
    QTest::qWait(ms);
}

// The X server's pixels of a widget's area, read back from the server.
inline QImage xServerPicture(const QWidget *w)
{
    const QPoint g = w->mapToGlobal(QPoint(0, 0));
    QScreen *screen = QGuiApplication::primaryScreen();
    return screen->grabWindow(0, g.x(), g.y(), w->width(), w->height()).toImage().convertToFormat(QImage::Format_RGB32);
}

// Qt's own rendering of the same area: the whole window drawn into an image
// (every screen and control in it, in their stacking order), then cut.
inline QImage ownRendering(const QWidget *w)
{
    QWidget *window = w->window();
    const QRect area(w->mapTo(window, QPoint(0, 0)), w->size());
    return window->grab(area).toImage().convertToFormat(QImage::Format_RGB32);
}

// Share of the pixels (0..1) whose colour differs by more than tolerance in
// any channel; 1 when the sizes differ. The screen tour's own measure.
inline double differingShare(const QImage &a, const QImage &b, int tolerance = 32)
{
    return zvtscreens::differingShare(a, b, tolerance);
}

// Share of the pixels (0..1) within tolerance of the colour.
inline double colourShare(const QImage &img, QColor colour, int tolerance = 24)
{
    qint64 n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QColor c = img.pixelColor(x, y);
            if (qAbs(c.red() - colour.red()) <= tolerance && qAbs(c.green() - colour.green()) <= tolerance
                && qAbs(c.blue() - colour.blue()) <= tolerance)
                ++n;
        }
    return img.isNull() ? 0.0 : double(n) / (qint64(img.width()) * img.height());
}

// Keeps a picture for a person to look at: the build's test folder, under
// the test's name; returns the path.
inline QString keepPicture(const QImage &img, const QString &name)
{
    const QString dir = QDir::current().absoluteFilePath(QStringLiteral("pictures"));
    QDir().mkpath(dir);
    const QString path = dir + QLatin1Char('/') + name + QStringLiteral(".png");
    img.save(path);
    return path;
}
}
