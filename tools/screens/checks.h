#pragma once
// What the screen tour checks on every screen it shows: that each control
// the X server shows matches Qt's own rendering of it, that its caption
// fits its box, and that its text can be read against its background.
#include <QImage>
#include <QString>
#include <QStringList>

class QWidget;

namespace zvtscreens {

struct Finding {
    QString control; // object name (or class) and place
    QString what;    // what is wrong, with the figures
};

// Relative luminance of a colour (0 black .. 1 white), as for WCAG.
double luminance(QRgb c);
// Contrast ratio of two luminances (1 .. 21).
double contrastRatio(double a, double b);
// Contrast of the text in a picture of a control: its most common colour
// (the background) against the colour farthest from it (the text's core).
double textContrast(const QImage &control);

// Share (0..1) of pixels whose colour differs by more than tolerance in a channel.
double differingShare(const QImage &a, const QImage &b, int tolerance);

// Checks every control of the screens shown in the window: seen is the X
// server's picture of the window, own Qt's rendering of it, both taken
// without events in between.
QVector<Finding> checkWindow(QWidget *window, const QImage &seen, const QImage &own);
}
