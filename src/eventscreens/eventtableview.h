#pragma once
#include <QStringList>
#include <QVector>
#include <QWidget>
#include <functional>

namespace zvt {

// A table of the event screens, painted as the results screens paint
// theirs (titles in yellow, a line a row); lines may be framed (the heat
// called in yellow, the one tapped in white), and a tap on a line tells
// which. With no rows it shows `empty` in its middle.
class EventTableView : public QWidget {
public:
    EventTableView(const QString &name, int lines, QVector<qreal> columns, QWidget *parent);
    QStringList titles;
    QVector<QStringList> rows;
    QVector<QColor> colours; // a row's board colour as a square before it; none: no square
    QVector<int> chosen;     // lines lit up (a heat takes one or two)
    QVector<int> marked;     // the heat called
    QString empty;
    std::function<void(int line)> onClick;

protected:
    void paintEvent(QPaintEvent *) override;
    void mouseReleaseEvent(QMouseEvent *e) override;

private:
    int m_lines;
    QVector<qreal> m_columns;
};
}
