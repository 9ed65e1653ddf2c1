/*
 * Paints an event table by handing its titles, rows and colours to the shared screen-table
 * painter, then drawing a yellow frame over the marked lines and a white one over the chosen
 * lines. With no rows and some `empty` text, it paints only that text, centred on black. A release
 * turns the tap's height into a row index for onClick.
 */
#include "eventscreens/eventtableview.h"
#include "results/screentable.h"
#include "shell/palette.h"

#include <QMouseEvent>
#include <QPainter>

namespace zvt {

EventTableView::EventTableView(const QString &name, int lines, QVector<qreal> columns, QWidget *parent)
    : QWidget(parent), m_lines(lines), m_columns(std::move(columns))
{
    setObjectName(name);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setCursor(Qt::PointingHandCursor);
}

void EventTableView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    if (rows.isEmpty() && !empty.isEmpty()) {
        p.fillRect(rect(), Qt::black);
        QFont font(QStringLiteral("Arial"));
        // Each of the m_lines + 1 lines (the titles take the first) gets an equal height, and the
        // text is 45% of one line's height.
        font.setPixelSize(int(height() / qreal(m_lines + 1) * 0.45));
        font.setBold(true);
        p.setFont(font);
        p.setPen(Qt::white);
        p.drawText(rect().adjusted(8, 0, -8, 0), Qt::AlignCenter | Qt::TextWordWrap, empty);
        return;
    }
    paintScreenTable(p, rect(), m_lines + 1, m_columns, titles, rows, colours);
    const qreal line = height() / qreal(m_lines + 1);
    auto frame = [&](const QVector<int> &lines, const QColor &colour) {
        if (lines.isEmpty())
            return;
        p.setPen(QPen(colour, 2));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(1, line * (lines.first() + 1) + 1, width() - 2, line * lines.size() - 2));
    };
    frame(marked, palette::yellow);
    frame(chosen, Qt::white);
}

void EventTableView::mouseReleaseEvent(QMouseEvent *e)
{
    // Subtracting one skips the title line: with 10 lines on 330 pixels each line is 30 high, so a
    // tap at y = 75 gives 2 - 1 = row 1, while a tap on the titles gives -1 and is dropped.
    const int line = int(e->position().y() / (height() / qreal(m_lines + 1))) - 1;
    if (onClick && line >= 0 && line < rows.size())
        onClick(line);
}
}
