#pragma once
#include <QString>
#include <QVector>

namespace zvt {
// A table of text cells that is never shown: the standings and the CU's
// timing and fuel tables. Rows and columns are indexed from 0.
class TextGrid {
public:
    TextGrid(int rows = 0, int cols = 0) { resize(rows, cols); }

    int rows() const { return m_rows; }
    int cols() const { return m_cols; }
    // Keeps the cells that remain inside; new cells are empty.
    void resize(int rows, int cols);
    void clear(); // every cell empty, size kept

    // Out-of-range reads give an empty text; out-of-range writes are ignored.
    QString text(int row, int col) const;
    void setText(int row, int col, const QString &value);

    // Sorts all rows by one column, compared as text without regard to case.
    // Rows with equal texts keep their order.
    void sortByColumn(int col, bool ascending = true);

private:
    int m_rows = 0;
    int m_cols = 0;
    QVector<QVector<QString>> m_cells;
};
}
