/*
 * Stores a fixed-size table as a vector of rows of strings. Every access is bounds-checked, and
 * sorting reorders whole rows.
 */
#include "shell/textgrid.h"

#include <algorithm>

namespace zvt {

void TextGrid::resize(int rows, int cols)
{
    // Negative sizes become 0.
    m_rows = qMax(0, rows);
    m_cols = qMax(0, cols);
    // Every row, old or new, is resized to m_cols cells. This keeps the column index used in
    // sortByColumn inside each row.
    m_cells.resize(m_rows);
    for (auto &row : m_cells)
        row.resize(m_cols);
}

void TextGrid::clear()
{
    for (auto &row : m_cells)
        for (auto &cell : row)
            cell.clear();
}

QString TextGrid::text(int row, int col) const
{
    if (row < 0 || row >= m_rows || col < 0 || col >= m_cols)
        return QString();
    return m_cells[row][col];
}

void TextGrid::setText(int row, int col, const QString &value)
{
    if (row < 0 || row >= m_rows || col < 0 || col >= m_cols)
        return;
    m_cells[row][col] = value;
}

void TextGrid::sortByColumn(int col, bool ascending)
{
    if (col < 0 || col >= m_cols)
        return;
    // Whole rows are moved, so a row's cells stay together. stable_sort keeps rows with equal
    // texts in their previous order.
    std::stable_sort(m_cells.begin(), m_cells.end(),
                     [col, ascending](const QVector<QString> &a, const QVector<QString> &b) {
                         const int c = a[col].compare(b[col], Qt::CaseInsensitive);
                         // Descending order tests c > 0 instead of inverting the result, so equal
                         // texts still compare as not less and stay in order.
                         return ascending ? c < 0 : c > 0;
                     });
}
}
