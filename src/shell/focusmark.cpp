/*
 * Draws the focus frame as a click-through sibling laid over the focused control. follow moves it
 * onto the control's geometry, masks it to the frame ring and raises it; paintEvent then fills
 * three nested rings (outer edge, band, inner edge) whose widths the static functions take from
 * the control's smaller side.
 */
#include "shell/focusmark.h"

#include <QPainter>

namespace zvt {

int FocusMark::outerWidth(const QSize &control)
{
    // Example: a 120 x 28 button has a smaller side of 28, giving 1 + 2 + 1 = 4 pixels of frame;
    // from 30 on it is 2 + 3 + 2 = 7.
    return qMin(control.width(), control.height()) >= 30 ? 2 : 1;
}

int FocusMark::bandWidth(const QSize &control)
{
    return qMin(control.width(), control.height()) >= 30 ? 3 : 2;
}

int FocusMark::innerWidth(const QSize &control)
{
    return outerWidth(control);
}

FocusMark::FocusMark(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("focusmark"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    // Not part of the screen's shape: it lies within its control anyway.
    setProperty("noRegion", true);
    hide();
}

void FocusMark::follow(QWidget *control)
{
    m_target = control;
    // Geometry is in parent coordinates, so a control with another parent cannot be covered; the
    // target is still remembered.
    if (!control || control->parentWidget() != parentWidget()) {
        hide();
        return;
    }
    setGeometry(control->geometry());
    // Only the frame covers the control: the rest of it stays its own.
    const int w = outerWidth(size()) + bandWidth(size()) + innerWidth(size());
    setMask(QRegion(rect()) - QRegion(rect().adjusted(w, w, -w, -w)));
    raise();
    show();
    update();
}

void FocusMark::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const int edge = outerWidth(size());
    const int band = bandWidth(size());
    QRect r = rect();
    auto ring = [&p, &r](int width, const QColor &c) {
        const QRegion around = QRegion(r) - QRegion(r.adjusted(width, width, -width, -width));
        for (const QRect &part : around)
            p.fillRect(part, c);
        // Each ring shrinks r, so the next one starts just inside it.
        r.adjust(width, width, -width, -width);
    };
    ring(edge, edgeColor());
    ring(band, bandColor());
    ring(innerWidth(size()), edgeColor());
}
}
