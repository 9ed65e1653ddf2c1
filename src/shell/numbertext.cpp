/*
 * Reads signed ASCII decimal text in two ways: the whole number a text starts with, and a complete
 * text as exact thousandths. Both trim blanks first and use the same sign reader, which moves the
 * index past one leading '+' or '-'.
 */
#include "shell/numbertext.h"

#include <limits>

namespace zvt {
namespace {
bool isAsciiDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

int signAt(const QString &t, int *i)
{
    if (*i < t.size() && (t.at(*i) == QLatin1Char('-') || t.at(*i) == QLatin1Char('+')))
        return t.at((*i)++) == QLatin1Char('-') ? -1 : 1;
    return 1;
}
}

LeadingNumber leadingWholeNumber(const QString &text, int maxDigits)
{
    const QString t = text.trimmed();
    int i = 0;
    const int sign = signAt(t, &i);
    LeadingNumber n;
    // The count is capped at 18 digits whatever maxDigits asks, which keeps the value within
    // qint64. Reading stops at the cap even when more digits follow.
    for (int digits = 0; i < t.size() && isAsciiDigit(t.at(i)) && digits < qMin(maxDigits, 18); ++i, ++digits) {
        n.value = n.value * 10 + (t.at(i).unicode() - '0');
        n.found = true;
    }
    n.value *= sign;
    return n;
}

std::optional<qint64> thousandthsOf(const QString &text)
{
    const QString t = text.trimmed();
    int i = 0;
    const int sign = signAt(t, &i);
    constexpr qint64 kLimit = std::numeric_limits<qint64>::max() / 20;
    qint64 whole = 0;
    int digits = 0;
    for (; i < t.size() && isAsciiDigit(t.at(i)); ++i, ++digits) {
        whole = whole * 10 + (t.at(i).unicode() - '0');
        // Stopping at a twentieth of the qint64 maximum, divided by 1000, leaves room for the
        // multiply by 1000 and the added fraction. A longer number gives none.
        if (whole > kLimit / 1000)
            return std::nullopt;
    }
    qint64 fraction = 0;
    int fractionDigits = 0;
    bool roundUp = false;
    if (i < t.size() && (t.at(i) == QLatin1Char(',') || t.at(i) == QLatin1Char('.'))) {
        for (++i; i < t.size() && isAsciiDigit(t.at(i)); ++i, ++fractionDigits) {
            const int d = t.at(i).unicode() - '0';
            if (fractionDigits < 3)
                fraction = fraction * 10 + d;
            else if (fractionDigits == 3)
                roundUp = d >= 5;
        }
    }
    // Trailing text, or a text with no digit at all such as "-" or ",", gives none.
    if (i != t.size() || digits + fractionDigits == 0)
        return std::nullopt;
    // Short decimals are padded: ",5" reads a fraction of 5, and two multiplies by 10 make it 500.
    for (int k = qMin(fractionDigits, 3); k < 3; ++k)
        fraction *= 10;
    return sign * (whole * 1000 + fraction + (roundUp ? 1 : 0));
}
}
