/*
 * Builds the announcer's sentences for an event from its EventDay. Each text is in the loaded
 * language, with an English fallback. Every function returns an empty string when there is nothing
 * to say, so a caller can simply skip it.
 */
#include "eventday/eventspeech.h"
#include "eventday/eventday.h"
#include "eventday/eventtables.h"
#include "shell/language.h"

namespace zvt::eventspeech {

QString heatCall(const EventDay &day, int heat)
{
    const EventRun *run = day.run();
    const Heat *h = run ? run->heat(heat) : nullptr;
    if (!h)
        return QString();
    QStringList seats;
    // Seats with no driver, which are kept for a lower final's winner, are not read out.
    for (const HeatSeat &s : h->seats)
        if (const EventDriver *d = s.driverId > 0 ? run->driver(s.driverId) : nullptr)
            seats << langtext(368, QStringLiteral("%1, controller %2")).arg(d->name).arg(s.lane);
    EventWords words;
    words.finalOf = langtext(339, words.finalOf);
    const QString which = h->final.isEmpty()
                              ? langtext(367, QStringLiteral("Heat %1 of %2: %3"))
                                    .arg(h->number)
                                    .arg(run->heats().size())
                              : words.finalOf.arg(h->final) + QStringLiteral(": %3");
    // Both forms leave a literal %3, which is filled here with the seats: "Heat 3 of 8: Anna,
    // controller 1; Ben, controller 2".
    return QString(which).replace(QLatin1String("%3"), seats.join(QStringLiteral("; ")));
}

QString leader(const EventDay &day)
{
    const EventRun *run = day.run();
    if (!run || run->heatsRun() == 0)
        return QString();
    const QVector<EventStanding> standings = run->standings();
    // The first standing is the leader. Nothing is said before a heat has run or when that driver
    // cannot be found.
    const EventDriver *d = standings.isEmpty() ? nullptr : run->driver(standings.first().driverId);
    return d ? langtext(369, QStringLiteral("Event leader: %1")).arg(d->name) : QString();
}

QString nextHeatIn(const EventDay &day)
{
    const int minutes = day.length().breakMinutes;
    // A sentence is given only with a heat called and a break of at least one minute. A single
    // minute gets its own wording.
    if (!day.run() || day.calledHeat() == 0 || minutes <= 0)
        return QString();
    return minutes == 1 ? langtext(381, QStringLiteral("Next heat in one minute"))
                        : langtext(380, QStringLiteral("Next heat in %1 minutes")).arg(minutes);
}
}
