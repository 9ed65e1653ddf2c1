#pragma once
#include <QString>

namespace zvt {
class TextGrid;

// The timing and fuel tables on configform() (`Dtime`, `Dtank`, `Dtankalt`,
// `unterwegszeit`): rows 1..4 are CU port indices, columns 1..8 car numbers;
// row 0 and column 0 are never used.
constexpr int cuTableRows = 5;
constexpr int cuTableCols = 9;

// They show what the poller hands the race engine in whole values
// (CuFeed); nothing reads laps back from them.
// Gives the four tables their 5 x 9 cells (kept if they have them already).
void ensureCuTables();
void setCuCell(TextGrid &table, int row, int col, const QString &text);
}
