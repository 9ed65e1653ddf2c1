/*
 * Draws one line of text in a box, shrinking its Arial font one pixel at a time until it fits the
 * width. At the 6-pixel floor it draws the text even if it still overflows.
 */
#include "racescreens/fittedtext.h"

#include <QFontMetrics>
#include <QPainter>

namespace zvt {
void drawFittedText(QPainter &p, const QRect &box, const QString &text, int pixelSize, Qt::Alignment align, bool bold,
                    bool struck)
{
    QFont f(QStringLiteral("Arial"));
    f.setBold(bold);
    f.setStrikeOut(struck);
    f.setPixelSize(qMax(6, pixelSize));
    while (f.pixelSize() > 6 && QFontMetrics(f).horizontalAdvance(text) > box.width())
        f.setPixelSize(f.pixelSize() - 1);
    p.setFont(f);
    p.drawText(box, align | Qt::AlignVCenter, text);
}
}
