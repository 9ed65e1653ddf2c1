#pragma once
#include <QString>
#include <Qt>

class QPainter;
class QRect;

namespace zvt {
// Draws text in a box, vertically centred, in bold (or not) Arial of the
// given pixel size, made smaller only when it would not fit the width.
void drawFittedText(QPainter &p, const QRect &box, const QString &text, int pixelSize, Qt::Alignment align,
                    bool bold = true, bool struck = false);
}
