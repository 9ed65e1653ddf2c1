/*
 * Plans the finals from the standings after the heats, fills the seats kept for promoted winners,
 * and works out the event's end order. planFinals marks each kept seat with driver 0 and sets
 * winnerFrom. promoteWinners fills that seat from the lower final's results. eventFinalOrder runs
 * promoteWinners on a copy, so the caller's finals are unchanged, then places finalists before all
 * other drivers.
 */
#include "event/finals.h"
#include "event/heatorder.h"

#include <QHash>
#include <QSet>

#include <algorithm>

namespace zvt {
namespace {
// Indexed by a final's position, with 0 for A; final f takes its promoted winner from kNames[f +
// 1].
const QString kNames[] = {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")};

// Seats of a final for the drivers standing from `first` on, `own` of them.
QVector<HeatSeat> seatsFor(const QVector<EventStanding> &afterHeats, int first, int own)
{
    QVector<HeatSeat> seats;
    // Stops when the standings run out, so a final can hold fewer than own drivers; lanes go 1, 2,
    // ... by standing.
    for (int k = 0; k < own && first + k < afterHeats.size(); ++k)
        seats.append({afterHeats.at(first + k).driverId, k + 1});
    return seats;
}
}

QVector<Heat> planFinals(const QVector<EventStanding> &afterHeats, int lanes, int finals, bool promote,
                         int firstNumber)
{
    if (lanes < 1 || lanes > 6 || finals < 1 || finals > 3)
        return {};
    const int field = int(afterHeats.size());
    // Fewer finals while the lowest would hold fewer than two drivers.
    int count = finals;
    // With promote, every final except the lowest keeps one lane for a promoted winner. Which
    // final is lowest depends on the count being tried, so both lambdas take it as an argument.
    auto ownSeats = [&](int f, int of) { return promote && f < of - 1 ? lanes - 1 : lanes; };
    auto firstOf = [&](int f, int of) {
        int first = 0;
        for (int k = 0; k < f; ++k)
            first += ownSeats(k, of);
        return first;
    };
    // With 6 lanes, 3 finals, promote and 11 drivers, C would start at index 10 with one driver,
    // so only two finals are planned: A seats 5 drivers and B the other 6.
    while (count > 1 && field - firstOf(count - 1, count) < 2)
        --count;
    if (field < 2)
        return {};

    QVector<Heat> out;
    // The lowest final is numbered first: three finals from number 20 give C 20, B 21 and A 22.
    for (int f = count - 1; f >= 0; --f) {
        Heat heat;
        heat.number = firstNumber + int(out.size());
        heat.round = 0;
        heat.final = kNames[f];
        const int own = ownSeats(f, count);
        heat.seats = seatsFor(afterHeats, firstOf(f, count), own);
        if (own < lanes) {
            heat.seats.append({0, lanes});
            heat.winnerFrom = kNames[f + 1];
        }
        out.append(heat);
    }
    return out;
}

void promoteWinners(QVector<Heat> &finals, const QVector<HeatResult> &results)
{
    for (Heat &heat : finals) {
        if (heat.winnerFrom.isEmpty())
            continue;
        for (const Heat &lower : finals) {
            if (lower.final != heat.winnerFrom)
                continue;
            const int winner = heatorder::winner(results, lower.number);
            for (HeatSeat &seat : heat.seats)
                if (seat.driverId == 0 && winner != 0)
                    seat.driverId = winner;
        }
    }
}

QVector<EventStanding> eventFinalOrder(const QVector<EventStanding> &afterHeats, const QVector<Heat> &finals,
                                       const QVector<HeatResult> &results)
{
    QHash<int, int> standingOf;
    for (int i = 0; i < afterHeats.size(); ++i)
        standingOf.insert(afterHeats.at(i).driverId, i);
    QVector<Heat> filled = finals;
    promoteWinners(filled, results);
    // Sorted by name, so A comes first. A promoted winner is placed with the higher final and
    // skipped when his lower final comes.
    std::sort(filled.begin(), filled.end(), [](const Heat &a, const Heat &b) { return a.final < b.final; });

    QVector<EventStanding> out;
    QSet<int> placed;
    auto place = [&](int driverId, const QString &final) {
        // A driver's first placing stands; drivers missing from the standings after the heats are
        // left out.
        if (placed.contains(driverId) || !standingOf.contains(driverId))
            return;
        placed.insert(driverId);
        EventStanding s = afterHeats.at(standingOf.value(driverId));
        s.final = final;
        out.append(s);
    };
    for (const Heat &heat : filled) {
        if (heat.final.isEmpty())
            continue;
        QSet<int> inFinal;
        for (const HeatSeat &seat : heat.seats)
            inFinal.insert(seat.driverId);
        for (const heatorder::Finisher &f : heatorder::finishers(results, heat.number))
            if (inFinal.contains(f.result.driverId))
                place(f.result.driverId, heat.final);
        // Those without a result, in their order after the heats.
        QVector<int> rest;
        for (const HeatSeat &seat : heat.seats)
            if (seat.driverId != 0)
                rest.append(seat.driverId);
        std::sort(rest.begin(), rest.end(), [&](int a, int b) { return standingOf.value(a) < standingOf.value(b); });
        for (int id : rest)
            place(id, heat.final);
    }
    const int finalists = int(out.size());
    for (const EventStanding &s : afterHeats)
        place(s.driverId, QString());
    for (int i = 0; i < out.size(); ++i) {
        // Only drivers in no final, after the first of them, can share a place. They share the
        // place of the line before only when their places after the heats were equal: tied
        // non-finalists at indexes 10 and 11 both get 11.
        const bool sharesPlace = i > finalists && out.at(i).final.isEmpty()
                                 && afterHeats.at(standingOf.value(out.at(i).driverId)).place
                                        == afterHeats.at(standingOf.value(out.at(i - 1).driverId)).place;
        out[i].place = sharesPlace ? out.at(i - 1).place : i + 1;
    }
    return out;
}

}
