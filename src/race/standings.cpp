/*
 * Keeps the standings as rows of six text cells (sort key, driver, car, best, laps, total), each
 * with a RankEntry. reset leaves one empty row that the first addDriver fills. writeLap refreshes
 * a driver's cells and rank, sort orders rows by ranksAhead, and placeOf reads a position from
 * that order.
 */
#include "race/standings.h"
#include "culink/laptime.h"
#include "race/boardrow.h"

#include <algorithm>

namespace zvt {

void Standings::reset()
{
    m_rows.clear();
    m_rows.append(Row{});
    m_firstUsed = false;
}

QString Standings::text(int row, int col) const
{
    // A row or column out of range gives an empty string.
    if (row < 0 || row >= m_rows.size() || col < 0 || col >= 6)
        return QString();
    return m_rows.at(row).cells[size_t(col)];
}

QString Standings::startKey()
{
    return QStringLiteral("000000/99999,999");
}

QString Standings::key(int laps, qint64 totalMs)
{
    // More laps first, then the smaller total: its complement is larger.
    const qint64 complement = qMax<qint64>(0, noLapSentinelMs - totalMs);
    // Laps are padded to six digits so text order follows number order: 12 laps gives "000012/". A
    // total past the sentinel clamps the complement to 0.
    return QStringLiteral("%1/").arg(laps, 6, 10, QLatin1Char('0')) + msToSecondsText(complement, 5);
}

QString Standings::bestText(qint64 bestMs)
{
    return msToSecondsText(bestMs, 5);
}

void Standings::addDriver(int boardRow, const QString &driver, const QString &car)
{
    // Without a prior reset, the table first gets the empty row that the next step expects.
    if (m_rows.isEmpty())
        m_rows.append(Row{});
    // The first driver reuses the empty row left by reset, and each later driver adds one.
    if (m_firstUsed)
        m_rows.append(Row{});
    m_firstUsed = true;
    Row &r = m_rows.last();
    r.boardRow = boardRow;
    r.rank = RankEntry{};
    r.rank.row = boardRow;
    r.cells = {startKey(), driver, car, bestText(noLapSentinelMs), QString(), QString()};
}

void Standings::writeLap(const QString &driver, const QString &car, int laps, qint64 totalMs, qint64 bestMs,
                         bool disqualified)
{
    // Every row with this driver name is rewritten, and an unknown name changes nothing. A best at
    // or above the sentinel counts as no best lap.
    for (Row &r : m_rows) {
        if (r.cells[1] != driver)
            continue;
        r.cells = {key(laps, totalMs), driver, car, bestText(bestMs), QString::number(laps),
                   msToSecondsText(totalMs)};
        r.rank.laps = laps;
        r.rank.totalMs = totalMs;
        r.rank.hasBest = bestMs < noLapSentinelMs;
        r.rank.bestMs = bestMs;
        r.rank.disqualified = disqualified;
    }
}

void Standings::sort(bool training)
{
    // ranksAhead ends on the board row, so distinct rows never compare equal, and the unstable
    // std::sort still yields one order.
    std::sort(m_rows.begin(), m_rows.end(),
              [training](const Row &a, const Row &b) { return ranksAhead(a.rank, b.rank, training); });
}

int Standings::placeOf(const QString &driver) const
{
    // Returns a 1-based place in the current order, or 0 for a driver not listed.
    for (int j = 0; j < m_rows.size(); ++j)
        if (m_rows.at(j).cells[1] == driver)
            return j + 1;
    return 0;
}
}
