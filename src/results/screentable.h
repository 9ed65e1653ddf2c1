#pragma once
#include <QColor>
#include <QRect>
#include <QStringList>
#include <QVector>

class QPainter;

namespace zvt {

// A table as the results screens paint it, on black: the titles in yellow,
// then a line a row in white, each cell cut short with "..." where it does
// not fit. The area holds `lines` lines (the titles' included); columns
// start at shares of the width (0.0 first). A row with a colour gets its
// board colour as a square before its first cell.
void paintScreenTable(QPainter &p, const QRect &area, int lines, const QVector<qreal> &columnStarts,
                      const QStringList &titles, const QVector<QStringList> &rows, const QVector<QColor> &colours = {});
}
