/*
 * Adds up heat results into one standings line per driver and orders the lines. eventStandings
 * makes a line per distinct driver, keeps only those drivers' results, and passes each heat's
 * finishers from heatorder::finishers to add. compare then sorts the lines and decides which
 * places are shared. byPoints turns a written points list into Points scoring.
 */
#include "event/eventstandings.h"
#include "event/heatorder.h"
#include "results/pointslist.h"

#include <QHash>
#include <QSet>

#include <algorithm>

namespace zvt {
namespace {
qint64 thousandths(int laps, int fraction)
{
    // Distance as one integer, so laps and thousandths compare and add at once: 12 laps and 345
    // thousandths give 12345.
    return qint64(laps) * 1000 + fraction;
}

qint64 distanceOf(const EventStanding &s)
{
    return thousandths(s.laps, s.fraction);
}

// <0: a ahead of b; 0: tied on everything; >0: b ahead.
int compareBest(const EventStanding &a, const EventStanding &b)
{
    const qint64 da = thousandths(a.bestLaps, a.bestFraction);
    const qint64 db = thousandths(b.bestLaps, b.bestFraction);
    if (da != db)
        return da > db ? -1 : 1;
    if (a.bestMs != b.bestMs)
        return a.bestMs < b.bestMs ? -1 : 1;
    return 0;
}

int compare(const EventStanding &a, const EventStanding &b, EventScoring::Kind kind)
{
    // A driver with no heat raced goes below every driver with one, whatever the scoring.
    if ((a.heats > 0) != (b.heats > 0))
        return a.heats > 0 ? -1 : 1;
    if (kind == EventScoring::Kind::Distance) {
        if (distanceOf(a) != distanceOf(b))
            return distanceOf(a) > distanceOf(b) ? -1 : 1;
        if (a.totalMs != b.totalMs)
            return a.totalMs < b.totalMs ? -1 : 1;
        return 0;
    }
    if (a.points != b.points)
        return a.points > b.points ? -1 : 1;
    // Place counts compare place by place, with a missing entry counting as 0, so 2 wins beat 1
    // win with any number of second places.
    const int places = int(std::max(a.placeCounts.size(), b.placeCounts.size()));
    for (int p = 0; p < places; ++p)
        if (a.placeCounts.value(p) != b.placeCounts.value(p))
            return a.placeCounts.value(p) > b.placeCounts.value(p) ? -1 : 1;
    return compareBest(a, b);
}

void add(EventStanding &s, const heatorder::Finisher &f, const EventScoring &scoring)
{
    ++s.heats;
    if (f.result.disqualified) {
        ++s.disqualified;
        return;
    }
    const int laps = std::max(0, f.result.laps);
    const int fraction = std::clamp(f.result.fraction, 0, 999);
    const qint64 ms = std::max<qint64>(0, f.result.totalMs);
    // Adding as thousandths carries the fraction over: 3 laps 800 plus 2 laps 500 gives 6300,
    // which is 6 laps 300.
    const qint64 distance = distanceOf(s) + thousandths(laps, fraction);
    s.laps = int(distance / 1000);
    s.fraction = int(distance % 1000);
    s.totalMs += ms;
    EventStanding heat;
    heat.bestLaps = laps;
    heat.bestFraction = fraction;
    heat.bestMs = ms;
    // The first heat not disqualified in always sets the best, because the zero best a line starts
    // with would beat a 0-lap heat that took any time.
    if (compareBest(heat, s) < 0 || s.heats - s.disqualified == 1) {
        s.bestLaps = laps;
        s.bestFraction = fraction;
        s.bestMs = ms;
    }
    if (f.place > 0) {
        // placeCounts grows to reach the place, so index place - 1 exists.
        if (s.placeCounts.size() < f.place)
            s.placeCounts.resize(f.place);
        ++s.placeCounts[f.place - 1];
        // A place beyond the points list scores 0.
        if (scoring.kind == EventScoring::Kind::Points)
            s.points += scoring.points.value(f.place - 1, 0);
    }
}
}

std::optional<EventScoring> EventScoring::byPoints(const QString &text)
{
    const QVector<int> points = pointslist::parsePoints(text);
    if (points.isEmpty())
        return std::nullopt;
    EventScoring s;
    s.kind = Kind::Points;
    s.points = points;
    return s;
}

QVector<EventStanding> eventStandings(const QVector<EventDriver> &drivers, const QVector<HeatResult> &results,
                                      const EventScoring &scoring)
{
    QVector<EventStanding> lines;
    QHash<int, int> lineOf;
    for (const EventDriver &d : drivers) {
        // A driver listed twice gets only one line.
        if (lineOf.contains(d.id))
            continue;
        lineOf.insert(d.id, int(lines.size()));
        EventStanding s;
        s.driverId = d.id;
        lines.append(s);
    }
    // Only the field's results hold places.
    QVector<HeatResult> ours;
    QVector<int> heats;
    for (const HeatResult &r : results) {
        if (!lineOf.contains(r.driverId))
            continue;
        ours.append(r);
        if (!heats.contains(r.heat))
            heats.append(r.heat);
    }
    // Heats are scored in the order their first result appears.
    for (int heat : heats)
        for (const heatorder::Finisher &f : heatorder::finishers(ours, heat))
            add(lines[lineOf.value(f.result.driverId)], f, scoring);

    // The sort is stable, so drivers tied on everything keep their order from drivers.
    std::stable_sort(lines.begin(), lines.end(), [&](const EventStanding &a, const EventStanding &b) {
        return compare(a, b, scoring.kind) < 0;
    });
    // A line tied with the one before takes its place, else its index plus one. Ties on the second
    // and third lines give places 1, 2, 2, 4.
    for (int i = 0; i < lines.size(); ++i)
        lines[i].place = (i > 0 && compare(lines.at(i - 1), lines.at(i), scoring.kind) == 0) ? lines.at(i - 1).place
                                                                                              : i + 1;
    return lines;
}

}
