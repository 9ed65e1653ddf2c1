/*
 * A label that paints its own background and an optional border before the usual label drawing,
 * and emits signals when the pointer enters, leaves or clicks it.
 */
#include "race/filledlabel.h"

#include <QEnterEvent>
#include <QMouseEvent>
#include <QPainter>

namespace zvt {

FilledLabel::FilledLabel(QWidget *parent) : QLabel(parent)
{
    // The widget system must not fill the background; paintEvent does that itself.
    setAutoFillBackground(false);
    setForeground(m_foreground);
}

void FilledLabel::setBackground(const QColor &c)
{
    // Skips the repaint when the colour is unchanged.
    if (c == m_background)
        return;
    m_background = c;
    update();
}

void FilledLabel::setForeground(const QColor &c)
{
    m_foreground = c;
    QPalette pal = palette();
    // The text colour goes through the palette, so QLabel's own drawing uses it.
    pal.setColor(QPalette::WindowText, c);
    setPalette(pal);
}

void FilledLabel::setBorder(const QColor &c, int width)
{
    m_border = c;
    m_borderWidth = width;
    update();
}

void FilledLabel::paintEvent(QPaintEvent *e)
{
    {
        // Scoped so this painter ends before QLabel::paintEvent opens its own on the same widget.
        QPainter p(this);
        if (m_background.isValid())
            p.fillRect(rect(), m_background);
        if (m_borderWidth > 0) {
            QPen pen(m_border);
            pen.setWidth(m_borderWidth);
            pen.setJoinStyle(Qt::MiterJoin);
            p.setPen(pen);
            const int half = m_borderWidth / 2;
            // Inset by half the pen so the stroke stays inside the widget; e.g. width 4 gives an
            // inset of 2, 2, -3, -3, the extra -1 for drawRect's outer pixel.
            p.drawRect(rect().adjusted(half, half, -half - 1, -half - 1));
        }
    }
    QLabel::paintEvent(e);
}

void FilledLabel::mouseReleaseEvent(QMouseEvent *e)
{
    // Only a left-button release still inside the label counts as a click.
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
        emit clicked();
}

void FilledLabel::enterEvent(QEnterEvent *)
{
    emit entered();
}

void FilledLabel::leaveEvent(QEvent *)
{
    emit left();
}
}
