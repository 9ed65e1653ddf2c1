#pragma once
#include <QString>
#include <QtGlobal>
#include <optional>

// Numbers written as text, as people type them and the program's files hold
// them: an optional sign, ASCII digits only (a digit of another script is
// not a number here, wherever the text came from), a comma or a point
// before decimals, blanks around ignored. The one place that reads them.
namespace zvt {

struct LeadingNumber {
    qint64 value = 0;
    bool found = false; // the text starts with at least one digit (after a sign)
};
// The whole number a text starts with ("12abc" gives 12, "-3" gives -3, "A"
// and "" give none). At most maxDigits digits are read; more stop the number.
LeadingNumber leadingWholeNumber(const QString &text, int maxDigits = 15);

// A whole text as a number in thousandths, exactly: "12,345" and "12.345"
// give 12345, ",5" gives 500, "7" gives 7000; digits beyond the third
// decimal round half away from zero. Empty for anything else and for
// values too large to hold.
std::optional<qint64> thousandthsOf(const QString &text);
}
