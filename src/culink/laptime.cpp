#include "culink/laptime.h"

#include <limits>

namespace zvt {

QString msToSecondsText(qint64 ms, int minIntDigits)
{
    const bool negative = ms < 0;
    // The magnitude of the smallest qint64 does not fit; no time gets near it.
    const quint64 magnitude = negative ? quint64(0) - quint64(ms) : quint64(ms);
    QString whole = magnitude / 1000 == 0 ? QString() : QString::number(magnitude / 1000);
    if (whole.size() < minIntDigits)
        whole = QString(minIntDigits - whole.size(), QLatin1Char('0')) + whole;
    const QString frac = QStringLiteral("%1").arg(magnitude % 1000, 3, 10, QLatin1Char('0'));
    return (negative ? QStringLiteral("-") : QString()) + whole + QLatin1Char(',') + frac;
}

std::optional<qint64> secondsTextToMs(const QString &text)
{
    const QString t = text.trimmed();
    int i = 0;
    bool negative = false;
    if (i < t.size() && (t.at(i) == QLatin1Char('-') || t.at(i) == QLatin1Char('+'))) {
        negative = t.at(i) == QLatin1Char('-');
        ++i;
    }
    constexpr qint64 kLimit = std::numeric_limits<qint64>::max() / 20;
    qint64 whole = 0;
    int digits = 0;
    for (; i < t.size() && t.at(i).isDigit() && t.at(i).unicode() < 128; ++i, ++digits) {
        whole = whole * 10 + (t.at(i).unicode() - '0');
        if (whole > kLimit)
            return std::nullopt;
    }
    qint64 frac = 0;
    int fracDigits = 0;
    bool roundUp = false;
    if (i < t.size() && (t.at(i) == QLatin1Char(',') || t.at(i) == QLatin1Char('.'))) {
        ++i;
        for (; i < t.size() && t.at(i).isDigit() && t.at(i).unicode() < 128; ++i, ++fracDigits) {
            const int d = t.at(i).unicode() - '0';
            if (fracDigits < 3)
                frac = frac * 10 + d;
            else if (fracDigits == 3)
                roundUp = d >= 5;
        }
    }
    if (i != t.size() || digits + fracDigits == 0)
        return std::nullopt;
    for (int k = qMin(fracDigits, 3); k < 3; ++k)
        frac *= 10;
    const qint64 ms = whole * 1000 + frac + (roundUp ? 1 : 0);
    return negative ? -ms : ms;
}
}
