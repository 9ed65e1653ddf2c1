/*
 * Grows the four timing and fuel grids on configform() to at least cuTableRows by cuTableCols
 * without ever shrinking them, and writes one cell's text through setCuCell.
 */
#include "culink/cutables.h"
#include "shell/holders.h"

namespace zvt {
namespace {
void ensure(TextGrid &grid)
{
    if (grid.rows() < cuTableRows || grid.cols() < cuTableCols)
        grid.resize(qMax(grid.rows(), cuTableRows), qMax(grid.cols(), cuTableCols));
}
}

void ensureCuTables()
{
    ConfigForm &cf = configform();
    ensure(cf.Dtime);
    ensure(cf.Dtank);
    ensure(cf.Dtankalt);
    ensure(cf.unterwegszeit);
}

void setCuCell(TextGrid &table, int row, int col, const QString &text)
{
    table.setText(row, col, text);
}
}
