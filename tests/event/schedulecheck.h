#pragma once
// The properties a schedule of heats promises, worked out here on their
// own (not with the planner's helpers), so a fault in those shows too.
#include "event/eventtypes.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QVector>

#include <algorithm>

namespace eventtest {

inline QVector<zvt::EventDriver> field(int n, int firstId = 1)
{
    QVector<zvt::EventDriver> drivers;
    for (int i = 0; i < n; ++i)
        drivers.append({firstId + i, QStringLiteral("Driver %1").arg(firstId + i), i + 1, 100 + i});
    return drivers;
}

// The fewest drivers that H heats of S seats between them (sizes q or q+1,
// in the best order) must share with the heat after them, for n drivers:
// two heats of a and b share at least a + b - n. Back to back heats are
// avoidable when this is 0 (heats all of one size s: n >= 2s).
inline int leastBackToBack(int n, int seats, int heats)
{
    if (heats < 2)
        return 0;
    const int q = seats / heats;
    const int larger = seats % heats;
    if (n >= 2 * q + 2)
        return 0;
    if (n == 2 * q + 1) // only two larger heats in a row share one; keep them apart
        return std::max(0, 2 * larger - heats - 1);
    // Every pair shares 2q - n and one more per larger heat in it: the
    // larger heats best at both ends, where they are in one pair only.
    return (heats - 1) * (2 * q - n) + 2 * larger - std::min(larger, 2);
}

// The fewest back to back seats the heats to come (`rest`, after the heats
// `run`) can have with their sizes and drivers: two heats in a row of a and b
// seats among the n drivers with heats to come share at least a + b - n
// (the last heat run counts its drivers still to race); a driver with k of
// the m heats shares at least 2k - m - 1 with a neighbour, 2k - m when he
// ran the last heat run.
inline int leastBackToBackAfter(const QVector<zvt::Heat> &run, const QVector<zvt::Heat> &rest)
{
    QHash<int, int> toCome;
    for (const zvt::Heat &h : rest)
        for (const zvt::HeatSeat &s : h.seats)
            ++toCome[s.driverId];
    const int n = int(toCome.size());
    const int m = int(rest.size());
    QSet<int> ranLast;
    if (!run.isEmpty())
        for (const zvt::HeatSeat &s : run.last().seats)
            ranLast.insert(s.driverId);
    int byHeats = 0;
    int waiting = 0;
    for (int id : ranLast)
        waiting += toCome.contains(id) ? 1 : 0;
    int before = waiting;
    for (const zvt::Heat &h : rest) {
        byHeats += std::max(0, before + int(h.seats.size()) - n);
        before = int(h.seats.size());
    }
    int byDrivers = 0;
    for (auto it = toCome.cbegin(); it != toCome.cend(); ++it)
        byDrivers += std::max(0, 2 * it.value() - m - (ranLast.contains(it.key()) ? 0 : 1));
    return std::max(byHeats, byDrivers);
}

// Drivers in a heat and in the next one.
inline int backToBack(const QVector<zvt::Heat> &heats, int from = 0)
{
    int n = 0;
    for (int h = std::max(from, 1); h < heats.size(); ++h) {
        QSet<int> before;
        for (const zvt::HeatSeat &s : heats.at(h - 1).seats)
            before.insert(s.driverId);
        for (const zvt::HeatSeat &s : heats.at(h).seats)
            n += before.contains(s.driverId) ? 1 : 0;
    }
    return n;
}

// Each heat's seats: drivers of the field, each once, on distinct lanes
// 1..lanes. "" when sound, else what is wrong.
inline QString seatFault(const QVector<zvt::Heat> &heats, const QSet<int> &ids, int lanes)
{
    for (const zvt::Heat &h : heats) {
        QSet<int> drivers;
        QSet<int> used;
        for (const zvt::HeatSeat &s : h.seats) {
            if (!ids.contains(s.driverId))
                return QStringLiteral("heat %1: driver %2 is not in the field").arg(h.number).arg(s.driverId);
            if (s.lane < 1 || s.lane > lanes)
                return QStringLiteral("heat %1: lane %2").arg(h.number).arg(s.lane);
            if (drivers.contains(s.driverId))
                return QStringLiteral("heat %1: driver %2 twice").arg(h.number).arg(s.driverId);
            if (used.contains(s.lane))
                return QStringLiteral("heat %1: lane %2 twice").arg(h.number).arg(s.lane);
            drivers.insert(s.driverId);
            used.insert(s.lane);
        }
    }
    return {};
}

// Every driver's heats and his count per lane.
inline QHash<int, QVector<int>> laneCounts(const QVector<zvt::Heat> &heats, int lanes)
{
    QHash<int, QVector<int>> counts;
    for (const zvt::Heat &h : heats)
        for (const zvt::HeatSeat &s : h.seats) {
            QVector<int> &c = counts[s.driverId];
            c.resize(lanes);
            if (s.lane >= 1 && s.lane <= lanes)
                ++c[s.lane - 1];
        }
    return counts;
}

// Every listed driver has exactly `heatsEach` heats, his lane counts
// differing by at most one; nobody else races.
inline QString fairnessFault(const QVector<zvt::Heat> &heats, const QSet<int> &ids, int lanes, int heatsEach)
{
    const QHash<int, QVector<int>> counts = laneCounts(heats, lanes);
    for (int id : ids) {
        const QVector<int> c = counts.value(id, QVector<int>(lanes, 0));
        int total = 0;
        for (int k : c)
            total += k;
        if (total != heatsEach)
            return QStringLiteral("driver %1 has %2 heats, not %3").arg(id).arg(total).arg(heatsEach);
        const auto [lo, hi] = std::minmax_element(c.cbegin(), c.cend());
        if (*hi - *lo > 1)
            return QStringLiteral("driver %1's lanes are uneven: %2 to %3").arg(id).arg(*lo).arg(*hi);
    }
    return {};
}

// Heat sizes differ by at most one.
inline QString sizeFault(const QVector<zvt::Heat> &heats)
{
    int lo = 1 << 30;
    int hi = 0;
    for (const zvt::Heat &h : heats) {
        lo = std::min(lo, int(h.seats.size()));
        hi = std::max(hi, int(h.seats.size()));
    }
    return hi - lo > 1 ? QStringLiteral("heat sizes %1 to %2").arg(lo).arg(hi) : QString();
}

inline QSet<int> idsOf(const QVector<zvt::EventDriver> &drivers)
{
    QSet<int> ids;
    for (const zvt::EventDriver &d : drivers)
        ids.insert(d.id);
    return ids;
}
}
