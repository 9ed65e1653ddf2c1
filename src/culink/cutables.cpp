#include "culink/cutables.h"
#include "shell/holders.h"

namespace zvt {
namespace {
quint64 g_revision = 0;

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

void clearCuTables()
{
    ensureCuTables();
    ConfigForm &cf = configform();
    cf.Dtime.clear();
    cf.Dtank.clear();
    cf.Dtankalt.clear();
    cf.unterwegszeit.clear();
    cuTablesChanged();
}

void setCuCell(TextGrid &table, int row, int col, const QString &text)
{
    table.setText(row, col, text);
    cuTablesChanged();
}

void cuTablesChanged()
{
    ++g_revision;
}

quint64 cuTablesRevision()
{
    return g_revision;
}
}
