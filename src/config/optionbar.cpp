/*
 * Paints an option row's caption bar itself: a horizontal gradient from the button's start to its
 * end colour, then the caption in white on one line, vertically centred and aligned as the
 * constructor was told.
 */
#include "config/optionbar.h"

#include <QLinearGradient>
#include <QPainter>

namespace zvt {

OptionBar::OptionBar(Qt::Alignment alignment, QWidget *parent)
    : GradientButton(parent), m_alignment(alignment)
{
    setCursor(Qt::ArrowCursor);
}

void OptionBar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    QLinearGradient g(0, 0, width(), 0);
    g.setColorAt(0, gradientStart());
    g.setColorAt(1, gradientEnd());
    p.fillRect(rect(), g);
    p.setPen(Qt::white);
    p.setFont(font());
    // A small inset keeps the text off the bar's ends.
    p.drawText(rect().adjusted(6, 0, -6, 0), m_alignment | Qt::AlignVCenter | Qt::TextSingleLine, caption());
}
}
