#include "eventday/eventtables.h"

namespace zvt::eventtables {

QString heatLabel(const Heat &heat, const EventWords &words)
{
    return heat.final.isEmpty() ? QString::number(heat.number) : words.finalOf.arg(heat.final);
}

QString distanceText(int laps, int fraction, QChar decimal)
{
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
            const QString who = d ? d->name : words.winnerOf.arg(words.finalOf.arg(h.winnerFrom));
            line.seats << QStringLiteral("%1 %2").arg(s.lane).arg(who);
        }
        line.status = run.hasRun(h.number) ? words.run : h.number == calledHeat ? words.next : QString();
        out.append(line);
    }
    return out;
}

QVector<StandingsLine> standings(const EventRun &run, const EventWords &words)
{
    QVector<StandingsLine> out;
    const bool points = run.scoring().kind == EventScoring::Kind::Points;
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
        if (gone)
            line.driver += QStringLiteral(" (%1)").arg(words.withdrawn);
        line.place = gone ? QString() : QString::number(s.place);
        line.score = points ? QString::number(s.points) : distanceText(s.laps, s.fraction);
        line.heats = s.heats;
        line.final = s.final;
        out.append(line);
    }
    return out;
}
}
