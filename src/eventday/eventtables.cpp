/*
 * Turns an EventRun into the rows shared by the board, the exports and the live page: one schedule
 * line per heat and one standings line per driver. Every text comes from the EventWords passed in.
 * That lets liveJson pass fixed keys in place of words and get the same tables in a form the page
 * can word itself.
 */
#include "eventday/eventtables.h"

#include <QJsonArray>

namespace zvt::eventtables {

QString heatLabel(const Heat &heat, const EventWords &words)
{
    return heat.final.isEmpty() ? QString::number(heat.number) : words.finalOf.arg(heat.final);
}

QString distanceText(int laps, int fraction, QChar decimal)
{
    // The fraction is clamped to 0..999 and padded to three digits, so 42 laps and 5 thousandths
    // give "42,005".
    return QStringLiteral("%1%2%3").arg(laps).arg(decimal).arg(qBound(0, fraction, 999), 3, 10, QLatin1Char('0'));
}

QVector<ScheduleLine> schedule(const EventRun &run, int calledHeat, const EventWords &words)
{
    QVector<ScheduleLine> out;
    for (const Heat &h : run.heats()) {
        ScheduleLine line;
        line.heat = h.number;
        line.label = heatLabel(h, words);
        line.round = h.round;
        for (const HeatSeat &s : h.seats) {
            const EventDriver *d = s.driverId > 0 ? run.driver(s.driverId) : nullptr;
            // A seat without a driver waits for a lower final's winner. With the default words,
            // winnerFrom B gives "WINNER B FINAL".
            const QString who = d ? d->name : words.winnerOf.arg(words.finalOf.arg(h.winnerFrom));
            line.seats << QStringLiteral("%1 %2").arg(s.lane).arg(who);
        }
        // A heat that has run shows as run even when it is also the heat called.
        line.status = run.hasRun(h.number) ? words.run : h.number == calledHeat ? words.next : QString();
        out.append(line);
    }
    return out;
}

QVector<StandingsLine> standings(const EventRun &run, const EventWords &words)
{
    QVector<StandingsLine> out;
    const bool points = run.scoring().kind == EventScoring::Kind::Points;
    // The ids of the withdrawn are gathered once, then checked against each standing.
    QVector<int> withdrawn;
    for (const EventDriver &d : run.withdrawn())
        withdrawn.append(d.id);
    for (const EventStanding &s : run.standings()) {
        StandingsLine line;
        line.driverId = s.driverId;
        const EventDriver *d = run.driver(s.driverId);
        line.driver = d ? d->name : QString();
        // The withdrawn keep what they raced, without a place.
        const bool gone = withdrawn.contains(s.driverId);
        line.withdrawn = gone;
        if (gone && !words.withdrawn.isEmpty())
            line.driver += QStringLiteral(" (%1)").arg(words.withdrawn);
        line.place = gone ? QString() : QString::number(s.place);
        // Points scoring shows the points; otherwise the score is the distance in laps and
        // thousandths.
        line.score = points ? QString::number(s.points) : distanceText(s.laps, s.fraction);
        line.heats = s.heats;
        line.final = s.final;
        out.append(line);
    }
    return out;
}

QJsonObject liveJson(const EventRun &run, int calledHeat)
{
    EventWords keys; // statuses as keys for the page, not words
    keys.run = QStringLiteral("run");
    keys.next = QStringLiteral("next");
    // No word follows a withdrawn driver's name, because the withdrawn flag carries it.
    keys.withdrawn = QString();
    // A kept seat shows just the final's name, for example "2 B".
    keys.winnerOf = QStringLiteral("%1");
    keys.finalOf = QStringLiteral("%1");
    QJsonArray standings;
    for (const StandingsLine &l : eventtables::standings(run, keys))
        standings.append(QJsonObject{{"place", l.heats > 0 ? l.place : QString()},
                                     {"driver", l.driver},
                                     {"score", l.score},
                                     {"heats", l.heats},
                                     {"withdrawn", l.withdrawn}});
    QJsonArray heats;
    for (const ScheduleLine &l : eventtables::schedule(run, calledHeat, keys)) {
        const Heat *h = run.heat(l.heat);
        heats.append(QJsonObject{{"heat", l.heat},
                                 {"final", h ? h->final : QString()},
                                 {"seats", QJsonArray::fromStringList(l.seats)},
                                 {"status", l.status}});
    }
    return {{"name", run.name()},
            {"called", calledHeat},
            {"heats", int(run.heats().size())},
            {"heatsRun", run.heatsRun()},
            {"points", run.scoring().kind == EventScoring::Kind::Points},
            {"standings", standings},
            {"schedule", heats}};
}
}
