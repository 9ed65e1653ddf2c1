#pragma once
#include "event/eventtypes.h"

#include <QString>
#include <QVector>

#include <optional>

namespace zvt {

// How the heats add up.
struct EventScoring {
    enum class Kind {
        Distance, // laps and thousandths of a lap over all heats; ties by total time
        Points,   // points by place in each heat; ties by wins, second places, ..., then the best heat
    };
    Kind kind = Kind::Distance;
    QVector<int> points; // Points: by place in a heat, points[0] for the winner; none beyond the list

    static EventScoring distance() { return {}; }
    // Points written as a series' are ("10,8,6,5,4,3"); nothing for a text
    // that is no such list.
    static std::optional<EventScoring> byPoints(const QString &text);
};

// A driver's line of the event's standings.
struct EventStanding {
    int place = 0; // 1..; drivers tied on everything share one
    int driverId = 0;
    int heats = 0;        // heats raced, disqualified ones too
    int disqualified = 0; // of those
    int laps = 0;         // over the heats, whole laps
    int fraction = 0;     // and thousandths of one beyond them (0..999)
    qint64 totalMs = 0;   // over the heats not disqualified in
    int points = 0;
    QVector<int> placeCounts; // [0] heats won, [1] second places, ...
    // The best single heat (the most laps and thousandths, then the least time).
    int bestLaps = 0;
    int bestFraction = 0;
    qint64 bestMs = 0;
    QString final; // the final that placed the driver (eventFinalOrder); "" after the heats

    int wins() const { return placeCounts.value(0); }
};

// The standings after the heats whose results are given, every driver of
// `drivers` in them (those without a heat raced last). A disqualified result
// scores nothing (no laps, no time, no points, no place) but counts as a heat
// raced. Results of drivers not listed and a driver's second result in the
// same heat are left out; laps, thousandths and times below 0 count as 0,
// thousandths above 999 as 999. Drivers tied on everything share a place and
// stay in the order of `drivers`.
QVector<EventStanding> eventStandings(const QVector<EventDriver> &drivers, const QVector<HeatResult> &results,
                                      const EventScoring &scoring);

}
