/*
 * Formats race clock texts from whole seconds, clamping negative values to zero.
 */
#include "race/raceclock.h"

namespace zvt {
QString raceClockText(qint64 restSeconds)
{
    if (restSeconds < 0)
        restSeconds = 0;
    // Example: 5400 s gives h 1, m 30, s 0, "01:30.00".
    const qint64 h = restSeconds / 3600;
    const qint64 m = (restSeconds - 3600 * h) / 60;
    const qint64 s = restSeconds - 3600 * h - 60 * m;
    return QStringLiteral("%1:%2.%3")
        .arg(h, 2, 10, QLatin1Char('0'))
        .arg(m, 2, 10, QLatin1Char('0'))
        .arg(s, 2, 10, QLatin1Char('0'));
}

QString raceClockShortText(qint64 seconds)
{
    seconds = qMax<qint64>(0, seconds);
    const qint64 h = seconds / 3600;
    // Example: 280 s gives "4:40"; 3723 s gives "1:02:03".
    const qint64 m = seconds / 60 % 60;
    const qint64 s = seconds % 60;
    if (h > 0)
        return QStringLiteral("%1:%2:%3").arg(h).arg(m, 2, 10, QLatin1Char('0')).arg(s, 2, 10, QLatin1Char('0'));
    return QStringLiteral("%1:%2").arg(m).arg(s, 2, 10, QLatin1Char('0'));
}
}
