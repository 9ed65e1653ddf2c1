#include "event/heatplan.h"
#include "event/groups.h"
#include "event/heatfill.h"
#include "event/heatrepair.h"
#include "event/heatsizes.h"
#include "event/lanechoice.h"
#include "event/rotation.h"

#include <QHash>
#include <QRandomGenerator>
#include <QSet>

#include <algorithm>

namespace zvt {
namespace {
constexpr int kMaxDrivers = 64;
constexpr int kMaxLanes = 6;
constexpr int kMaxGroupRounds = 20;
// Fills tried for the heats to come; the one with the fewest back to back
// seats is kept (the first with no more than must be ends the search).
constexpr int kReplanTries = 24;
// Exchanges tried per heat to take out back to back seats the fill left.
constexpr int kRepairMoves = 10;

bool fail(QString *error, const QString &why)
{
    if (error)
        *error = why;
    return false;
}

bool checked(const QVector<EventDriver> &drivers, const EventPlan &plan, int fewestDrivers, QString *error)
{
    if (drivers.size() < fewestDrivers || drivers.size() > kMaxDrivers)
        return fail(error, QStringLiteral("an event takes %1 to %2 drivers, not %3")
                               .arg(fewestDrivers).arg(kMaxDrivers).arg(drivers.size()));
    QSet<int> ids;
    for (const EventDriver &d : drivers) {
        if (d.id <= 0)
            return fail(error, QStringLiteral("driver \"%1\" has no id above 0").arg(d.name));
        if (ids.contains(d.id))
            return fail(error, QStringLiteral("driver id %1 is given twice").arg(d.id));
        ids.insert(d.id);
    }
    if (plan.lanes < 1 || plan.lanes > kMaxLanes)
        return fail(error, QStringLiteral("an event runs on 1 to %1 lanes, not %2").arg(kMaxLanes).arg(plan.lanes));
    switch (plan.format) {
    case HeatFormat::Rotation:
        if (plan.rounds < 0 || plan.rounds > plan.lanes)
            return fail(error, QStringLiteral("a rotation has 1 to %1 heats per driver (0: one per lane), not %2")
                                   .arg(plan.lanes).arg(plan.rounds));
        break;
    case HeatFormat::Groups:
        if (plan.rounds < 0 || plan.rounds > kMaxGroupRounds)
            return fail(error, QStringLiteral("groups race 1 to %1 rounds (0: one), not %2")
                                   .arg(kMaxGroupRounds).arg(plan.rounds));
        if (plan.order != GroupOrder::Random && plan.order != GroupOrder::BySeed && plan.order != GroupOrder::ByNumber)
            return fail(error, QStringLiteral("unknown group order"));
        break;
    default:
        return fail(error, QStringLiteral("unknown heat format"));
    }
    return true;
}

int roundsOf(const EventPlan &plan)
{
    if (plan.rounds > 0)
        return plan.rounds;
    return plan.format == HeatFormat::Rotation ? plan.lanes : 1;
}

QVector<int> idsOf(const QVector<EventDriver> &drivers)
{
    QVector<int> ids;
    for (const EventDriver &d : drivers)
        ids.append(d.id);
    return ids;
}

// A rotation's round: which share of the heats a heat falls in, each
// share about one heat per driver.
int shareRound(int index, int heats, int rounds)
{
    return heats > 0 ? 1 + int(qint64(index) * rounds / heats) : 1;
}

// The fewest back to back seats heats to come of these sizes can have,
// after a heat in which `waiting` of the n drivers with heats to come ran:
// no fewer than heats in a row of their sizes must share, nor than the
// drivers must between them (k heats among m in a row share at least
// 2k - m - 1 with a neighbour, 2k - m for one who ran the heat before).
int leastAfter(const QVector<int> &sizes, int waiting, const QVector<int> &toDrive, const QVector<bool> &ranLast)
{
    int n = 0;
    for (int k : toDrive)
        n += k > 0 ? 1 : 0;
    const int m = int(sizes.size());
    int byHeats = heatsizes::leastShared(sizes, n) + (m > 0 ? std::max(0, waiting + sizes.first() - n) : 0);
    int byDrivers = 0;
    for (int i = 0; i < toDrive.size(); ++i)
        byDrivers += std::max(0, 2 * toDrive.at(i) - m - (ranLast.at(i) ? 0 : 1));
    return std::max(byHeats, byDrivers);
}
}

QVector<Heat> planHeats(const QVector<EventDriver> &drivers, const EventPlan &plan, QString *error)
{
    if (!checked(drivers, plan, 2, error))
        return {};
    QRandomGenerator rng(plan.seed);
    const int rounds = roundsOf(plan);
    if (plan.format == HeatFormat::Groups)
        return groups::plan(drivers, plan, rounds, rng);
    const QVector<QVector<HeatSeat>> seats = rotation::plan(idsOf(drivers), plan.lanes, rounds, rng);
    if (seats.isEmpty()) {
        fail(error, QStringLiteral("no rotation found")); // cannot happen for a field that passed the checks
        return {};
    }
    QVector<Heat> heats;
    for (int h = 0; h < seats.size(); ++h)
        heats.append({h + 1, shareRound(h, int(seats.size()), rounds), QString(), seats.at(h), QString()});
    return heats;
}

QVector<Heat> replanHeats(const QVector<Heat> &done, const QVector<EventDriver> &drivers, const EventPlan &plan,
                          QString *error)
{
    if (!checked(drivers, plan, 1, error))
        return {};
    for (const Heat &h : done) {
        if (!h.final.isEmpty()) {
            fail(error, QStringLiteral("heat %1 is a final: the heats are planned again only before the finals").arg(h.number));
            return {};
        }
    }
    if (done.isEmpty())
        return planHeats(drivers, plan, error);

    const int rounds = roundsOf(plan);
    const int lanes = plan.lanes;
    QHash<int, int> index;
    for (int i = 0; i < drivers.size(); ++i)
        index.insert(drivers.at(i).id, i);
    QVector<QVector<int>> driven(drivers.size(), QVector<int>(lanes, 0));
    QVector<int> heatsRun(drivers.size(), 0);
    const Heat *last = &done.first();
    for (const Heat &h : done) {
        if (h.number > last->number)
            last = &h;
        for (const HeatSeat &s : h.seats) {
            const int i = index.value(s.driverId, -1);
            if (i < 0)
                continue; // withdrawn
            ++heatsRun[i];
            if (s.lane >= 1 && s.lane <= lanes)
                ++driven[i][s.lane - 1];
        }
    }
    QVector<int> toDrive(drivers.size());
    for (int i = 0; i < drivers.size(); ++i)
        toDrive[i] = std::max(0, rounds - heatsRun.at(i));
    QVector<int> before;
    for (const HeatSeat &s : last->seats)
        before.append(s.driverId);
    QVector<bool> ranLast(drivers.size());
    int waiting = 0;
    for (int i = 0; i < drivers.size(); ++i) {
        ranLast[i] = before.contains(drivers.at(i).id);
        waiting += ranLast.at(i) && toDrive.at(i) > 0 ? 1 : 0;
    }

    QRandomGenerator rng(plan.seed);
    QVector<QVector<HeatSeat>> best;
    int bestShared = -1;
    bool settled = false;
    for (int t = 0; t < kReplanTries && !settled; ++t) {
        const QVector<QVector<int>> laneCounts = lanechoice::choose(driven, toDrive, lanes, rng);
        QVector<heatfill::ToDrive> rest;
        for (int i = 0; i < drivers.size(); ++i)
            if (toDrive.at(i) > 0)
                rest.append({drivers.at(i).id, laneCounts.at(i)});
        QVector<QVector<HeatSeat>> heats = heatfill::fill(rest, lanes, before, rng);
        QVector<int> sizes;
        for (const auto &h : heats)
            sizes.append(int(h.size()));
        const int least = leastAfter(sizes, waiting, toDrive, ranLast);
        heatrepair::reduceBackToBack(heats, last->seats, least, kRepairMoves * int(heats.size()), rng);
        const int shared = heatrepair::backToBack(heats, last->seats);
        if (bestShared < 0 || shared < bestShared) {
            best = heats;
            bestShared = shared;
            settled = shared <= least;
        }
    }

    QVector<Heat> out = done;
    const int total = int(out.size() + best.size());
    int number = last->number;
    int round = last->round;
    for (int h = 0; h < best.size(); ++h) {
        round = std::max(round, shareRound(int(out.size()), total, rounds));
        out.append({++number, round, QString(), best.at(h), QString()});
    }
    return out;
}

}
