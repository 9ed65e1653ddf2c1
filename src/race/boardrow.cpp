/*
 * Formats a board row's cells from its state and compares two rows for the gap column; laps and
 * times go through msToSecondsText.
 */
#include "race/boardrow.h"
#include "culink/laptime.h"

namespace zvt {

QString BoardRow::lapsText() const
{
    return started ? QString::number(laps) : QString();
}

QString BoardRow::lasttimeText() const
{
    if (!started)
        return QString();
    return msToSecondsText(lastMs) + (lastAfterClockRestart || lastAfterResume ? QStringLiteral("*") : QString());
}

QString BoardRow::geszeitText() const
{
    if (!totalSet)
        return QString();
    // A total of zero reads "0" rather than a zero time with decimals.
    return totalMs == 0 ? QStringLiteral("0") : msToSecondsText(totalMs);
}

QString BoardRow::ftimeText() const
{
    switch (best) {
    case Best::None: return QString();
    case Best::Sentinel: return msToSecondsText(noLapSentinelMs);
    case Best::Set: return msToSecondsText(bestMs);
    }
    // Reached only for a value outside the enum.
    return QString();
}

QString BoardRow::flapText() const
{
    return best == Best::Set ? QString::number(flap) : QString();
}

// Multiplying by 200 over 30 and adding 15 (half of 30) rounds in integers: level 15 gives 3015 /
// 30 = 100, and level 0 gives 0.
QString fuelPercentText(int level)
{
    // level / 15 x 100, rounded half up: 7 -> 46.67 -> 47.
    const int percent = (level * 200 + 15) / 30;
    return QString::number(percent) + QLatin1Char('%');
}

QString gapToAheadText(const BoardRow &ahead, const BoardRow &row, bool training)
{
    if (training) {
        if (ahead.best != BoardRow::Best::Set || row.best != BoardRow::Best::Set)
            return QString();
        // Clamped at 0, so a row listed behind with a better best lap shows "+0,000" rather than a
        // negative gap.
        return QLatin1Char('+') + msToSecondsText(qMax<qint64>(0, row.bestMs - ahead.bestMs));
    }
    if (!row.started || row.laps == 0)
        return QString();
    // Laps behind count before time: 12 laps against 14 gives "+2 L".
    if (row.laps < ahead.laps)
        return QStringLiteral("+%1 L").arg(ahead.laps - row.laps);
    // Equal laps: both totals end at the same lap's crossing.
    return QLatin1Char('+') + msToSecondsText(qMax<qint64>(0, row.totalMs - ahead.totalMs));
}
}
