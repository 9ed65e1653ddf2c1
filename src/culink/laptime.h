#pragma once
#include <QString>
#include <optional>

// Times travel between the CU link, the engine and the board as texts of
// seconds with a decimal comma and three decimals ("12,345"). These helpers
// convert exactly between such texts and whole milliseconds.
namespace zvt {

// ms as seconds with three decimals and a comma. minIntDigits is the least
// number of digits before the comma: 0 gives ",345" for 345 ms (the timing
// table's form), 1 gives "0,345", 4 gives "0003,456". Negative values get a
// leading "-".
QString msToSecondsText(qint64 ms, int minIntDigits = 1);

// The timing table's form of a lap time: 12345 -> "12,345", 45 -> ",045".
inline QString lapTimeText(qint64 ms) { return msToSecondsText(ms, 0); }

// Reads "12,345", "12.345", ",5", "-1,234", "7" (surrounding blanks ignored)
// as whole milliseconds, rounding digits beyond the third decimal half away
// from zero. Empty when the text is not such a number.
std::optional<qint64> secondsTextToMs(const QString &text);
}
