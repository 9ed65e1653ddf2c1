/*
 * Converts between whole milliseconds and seconds texts with a decimal comma; parsing is handed to
 * thousandthsOf.
 */
#include "culink/laptime.h"
#include "shell/numbertext.h"

namespace zvt {

QString msToSecondsText(qint64 ms, int minIntDigits)
{
    const bool negative = ms < 0;
    // The magnitude of the smallest qint64 does not fit; no time gets near it.
    const quint64 magnitude = negative ? quint64(0) - quint64(ms) : quint64(ms);
    // Zero whole seconds give an empty part that the padding fills: 45 ms gives ",045" with
    // minIntDigits 0 and "0,045" with 1.
    QString whole = magnitude / 1000 == 0 ? QString() : QString::number(magnitude / 1000);
    if (whole.size() < minIntDigits)
        whole = QString(minIntDigits - whole.size(), QLatin1Char('0')) + whole;
    // Thousandths padded to three digits: 12005 ms gives "12,005".
    const QString frac = QStringLiteral("%1").arg(magnitude % 1000, 3, 10, QLatin1Char('0'));
    return (negative ? QStringLiteral("-") : QString()) + whole + QLatin1Char(',') + frac;
}

std::optional<qint64> secondsTextToMs(const QString &text)
{
    return thousandthsOf(text);
}
}
