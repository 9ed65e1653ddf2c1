/*
 * Paints a table into a rectangle: a black fill, a bold yellow title line, then one white line per
 * row until the area's line count runs out. Each cell's span comes from the column starts, given
 * as shares of the area's width, and the last column runs to the right edge.
 */
#include "results/screentable.h"
#include "shell/palette.h"

#include <QPainter>

namespace zvt {

void paintScreenTable(QPainter &p, const QRect &area, int lines, const QVector<qreal> &columnStarts,
                      const QStringList &titles, const QVector<QStringList> &rows, const QVector<QColor> &colours)
{
    p.fillRect(area, Qt::black);
    // The area splits into equal lines. qMax keeps zero lines from dividing by zero. For example,
    // 600 px over 13 lines gives about 46.2 px a line, a 27.7 px colour square and a 23 px font.
    const qreal line = area.height() / qreal(qMax(1, lines));
    const qreal square = line * 0.6;
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(int(line * 0.5));
    font.setBold(true);
    p.setFont(font);
    // Column c spans from its own start share to the next one, or to 1.0 for the last column. A
    // marked cell starts past the colour square plus 10 px, any other cell 6 px in, and each keeps
    // 4 px clear on its right.
    auto cell = [&](int c, qreal y, const QString &text, bool marked) {
        const qreal from = columnStarts.at(c);
        const qreal to = c + 1 < columnStarts.size() ? columnStarts.at(c + 1) : 1.0;
        const qreal indent = marked ? square + 10 : 6;
        const QRectF r(area.left() + area.width() * from + indent, y, area.width() * (to - from) - indent - 4, line);
        p.drawText(r, Qt::AlignLeft | Qt::AlignVCenter, p.fontMetrics().elidedText(text, Qt::ElideRight, int(r.width())));
    };
    p.setPen(palette::yellow);
    // Titles stop at the shorter of the two lists, so titles beyond the columns are dropped.
    for (int c = 0; c < titles.size() && c < columnStarts.size(); ++c)
        cell(c, area.top(), titles.at(c), false);
    font.setBold(false);
    p.setFont(font);
    p.setPen(Qt::white);
    qreal y = area.top() + line;
    // The title takes the first line, so at most lines - 1 rows are drawn. With 13 lines that is
    // 12 rows, and rows beyond that are not painted.
    for (int r = 0; r < rows.size() && r + 1 < lines; ++r, y += line) {
        // Colours match rows by index. A shorter colour list leaves the later rows with no square
        // and no indent.
        const bool marked = r < colours.size();
        if (marked)
            p.fillRect(QRectF(area.left() + 6, y + line * 0.2, square, square), colours.at(r));
        for (int c = 0; c < rows.at(r).size() && c < columnStarts.size(); ++c)
            cell(c, y, rows.at(r).at(c), marked && c == 0);
    }
}
}
