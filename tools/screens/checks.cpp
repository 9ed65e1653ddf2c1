/*
 * Compares a window's controls, one by one, between the X server's picture of it and Qt's own
 * rendering, and returns a finding for each problem. checkWindow walks the window's visible child
 * widgets that lie on top at their centre. For each one it cuts that control's rectangle from both
 * images. differingShare measures how far the two pictures disagree, zvt::textFits checks the
 * caption, and textContrast rates the text against its background using luminance and
 * contrastRatio. describe labels each finding with the enclosing screen's name and the control's
 * place and size.
 */
#include "checks.h"

#include "shell/controls.h"
#include "shell/screen.h"

#include <QHash>
#include <QLineEdit>
#include <QWidget>
#include <cmath>

namespace zvtscreens {
namespace {
// A control may differ in this share of its pixels (anti-aliasing, a caret).
constexpr double kMaxDiffering = 0.02;
// A pixel differs when any one channel differs by more than 40 of 255.
constexpr int kChannelTolerance = 40;
constexpr double kMinContrast = 4.5;

// Turns an 8-bit sRGB channel into linear light: a straight line up to 0.03928 on the 0..1 scale,
// a 2.4 power curve above it; 0 gives 0, 255 gives 1.
double channel(int v)
{
    const double c = v / 255.0;
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

QString describe(const QWidget *w, const QRect &r)
{
    QString name = w->objectName();
    if (name.isEmpty())
        name = QString::fromLatin1(w->metaObject()->className());
    const QWidget *p = w;
    // Climbs the parents to the nearest zvt::Screen; the screen part reads "-" when there is none.
    while (p && !qobject_cast<const zvt::Screen *>(p))
        p = p->parentWidget();
    const auto *screen = qobject_cast<const zvt::Screen *>(p);
    return QStringLiteral("%1/%2 at %3,%4 %5x%6")
        .arg(screen ? screen->name() : QStringLiteral("-"), name)
        .arg(r.x())
        .arg(r.y())
        .arg(r.width())
        .arg(r.height());
}

// The text a control shows, if any.
QString textOf(const QWidget *w)
{
    QString text;
    int flags = 0;
    // A caption the shell reports is preferred over a line edit's text.
    if (zvt::shownCaption(w, &text, &flags))
        return text.trimmed();
    if (const auto *e = qobject_cast<const QLineEdit *>(w))
        return e->text().trimmed();
    return QString();
}

bool onTopAtItsCentre(QWidget *window, QWidget *w, const QRect &r)
{
    // childAt gives the deepest child at that point, so a control covered at its centre by another
    // widget is skipped.
    QWidget *at = window->childAt(r.center());
    return at && (at == w || w->isAncestorOf(at));
}
}

double luminance(QRgb c)
{
    return 0.2126 * channel(qRed(c)) + 0.7152 * channel(qGreen(c)) + 0.0722 * channel(qBlue(c));
}

double contrastRatio(double a, double b)
{
    // White on black gives 1.05 / 0.05 = 21; equal luminances give 1.
    return (qMax(a, b) + 0.05) / (qMin(a, b) + 0.05);
}

double textContrast(const QImage &control)
{
    // A null picture gives the highest ratio, so it never yields a finding.
    if (control.isNull())
        return 21.0;
    // The background: the most common colour, a little coarsened.
    QHash<QRgb, int> counts;
    for (int y = 0; y < control.height(); ++y)
        for (int x = 0; x < control.width(); ++x) {
            // Dropping the low three bits of each channel puts near shades from anti-aliasing into
            // one bucket.
            const QRgb c = control.pixel(x, y) & 0xF8F8F8;
            ++counts[c];
        }
    QRgb background = 0;
    int most = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > most) {
            most = it.value();
            background = it.key();
        }
    const double lb = luminance(background);
    // Starts at 1, the background against itself; the farthest uncoarsened pixel sets the result.
    double best = 1.0;
    for (int y = 0; y < control.height(); ++y)
        for (int x = 0; x < control.width(); ++x)
            best = qMax(best, contrastRatio(lb, luminance(control.pixel(x, y))));
    return best;
}

double differingShare(const QImage &a, const QImage &b, int tolerance)
{
    // Pictures of different sizes, or null ones, count as wholly different.
    if (a.size() != b.size() || a.isNull())
        return 1.0;
    qint64 n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb pa = a.pixel(x, y);
            const QRgb pb = b.pixel(x, y);
            if (qAbs(qRed(pa) - qRed(pb)) > tolerance || qAbs(qGreen(pa) - qGreen(pb)) > tolerance
                || qAbs(qBlue(pa) - qBlue(pb)) > tolerance)
                ++n;
        }
    // A 100 x 20 control with 50 differing pixels gives 0.025, above kMaxDiffering.
    return double(n) / (qint64(a.width()) * a.height());
}

QVector<Finding> checkWindow(QWidget *window, const QImage &seen, const QImage &own)
{
    QVector<Finding> out;
    const auto all = window->findChildren<QWidget *>();
    for (QWidget *w : all) {
        if (!w->isVisible() || w->isWindow() || w->width() < 4 || w->height() < 4)
            continue;
        if (w->objectName() == QLatin1String("fadecover") || w->inherits("zvt::Screen"))
            continue;
        // Clipped to the window, so a control partly outside it is compared only where it shows.
        const QRect r = QRect(w->mapTo(window, QPoint(0, 0)), w->size()).intersected(window->rect());
        if (r.isEmpty() || !onTopAtItsCentre(window, w, r))
            continue;
        const QImage a = seen.copy(r);
        const QImage b = own.copy(r);
        const double diff = differingShare(a, b, kChannelTolerance);
        // A mismatch does not stop the caption and contrast checks of the same control.
        if (diff > kMaxDiffering)
            out.append({describe(w, r), QStringLiteral("drawn differently on the X server: %1 % of its pixels")
                                            .arg(diff * 100, 0, 'f', 1)});
        const QString text = textOf(w);
        if (text.isEmpty())
            continue;
        QString caption;
        int flags = 0;
        if (zvt::shownCaption(w, &caption, &flags)) {
            QRect box = w->rect();
            if (const auto *l = qobject_cast<const QLabel *>(w))
                box = l->contentsRect().adjusted(l->margin(), l->margin(), -l->margin(), -l->margin());
            if (!zvt::textFits(zvt::captionFont(w), caption, box, flags))
                out.append({describe(w, r), QStringLiteral("caption \"%1\" does not fit its box").arg(caption)});
        }
        // Contrast is read from the X server's picture, the one saved as PNG.
        const double contrast = textContrast(a);
        if (contrast < kMinContrast)
            out.append({describe(w, r), QStringLiteral("text \"%1\" has a contrast of %2 : 1 (4.5 needed)")
                                            .arg(text.left(40))
                                            .arg(contrast, 0, 'f', 2)});
    }
    return out;
}
}
