#pragma once
#include <QString>

namespace zvt {
class TextGrid;

// The timing and fuel tables on configform() (`Dtime`, `Dtank`, `Dtankalt`,
// `unterwegszeit`): rows 1..4 are CU port indices, columns 1..8 car numbers;
// row 0 and column 0 are never used.
constexpr int cuTableRows = 5;
constexpr int cuTableCols = 9;

// Gives the four tables their 5 x 9 cells (kept if they have them already).
void ensureCuTables();
// Empties every cell of the four tables.
void clearCuTables();

// The tables change only through these calls (or are followed by
// cuTablesChanged()), so the engine, which looks at them every 10 ms, can
// tell at a glance whether anything is new since its last pass.
void setCuCell(TextGrid &table, int row, int col, const QString &text);
void cuTablesChanged();
quint64 cuTablesRevision();
}
