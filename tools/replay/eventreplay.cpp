/*
 * Prepares and reports one heat of an event for the replay tool. prepare waits for the session's
 * archive writer, reads the archive's event list through a connection of its own, then takes up
 * the running event or begins the plan's. It refuses to begin when the newest event of the plan's
 * name has ended. linesAfter turns the event day's state after the trace into tab-separated HEAT,
 * STANDING and NEXT or EVENT OVER lines, and usage gives the --event help text.
 */
#include "eventreplay.h"
#include "archive/archiveconnection.h"
#include "archive/racearchive.h"
#include "eventday/eventday.h"
#include "eventday/eventplanfile.h"
#include "eventday/eventtables.h"
#include "results/eventresults.h"
#include "session/racesession.h"

#include <algorithm>

namespace zvt::eventreplay {
namespace {
QString tabbed(const QStringList &fields)
{
    return fields.join(QLatin1Char('\t'));
}
}

Prepared prepare(RaceSession &session, const QString &archivePath, const EventPlanFile &plan, QString *message)
{
    // Cleared first, so an empty message on return means there is nothing to tell.
    message->clear();
    EventDay &day = session.eventDay();
    // The file made (or brought up to date) before it is read.
    if (RaceArchive *archive = session.archive())
        archive->writer().waitIdle();
    QVector<EventSummary> events;
    {
        // The connection is closed at the end of this block, before the event day touches the
        // archive.
        ArchiveConnection connection(archivePath);
        QString why;
        // A connection that does not open leaves both events and why empty, so it counts as an
        // archive with no events and the plan is begun.
        if (connection.isOpen())
            events = eventresults::list(connection.db(), &why);
        if (!why.isEmpty()) {
            *message = why;
            return Prepared::Failed;
        }
    }
    // A running event that carries an error does not count as running, so the plan's branch below
    // is taken instead.
    const auto running = std::find_if(events.cbegin(), events.cend(), [](const EventSummary &s) {
        return s.status == QLatin1String("running") && s.error.isEmpty();
    });
    if (running != events.cend()) {
        if (!day.takeUpRunning(message))
            return Prepared::Failed;
        // The running event goes on even under another name; message is then only a note, and the
        // result can still be HeatCalled.
        if (running->name != plan.name)
            *message = QStringLiteral("the archive's running event \"%1\" (id %2) goes on; \"%3\" waits until it is over")
                           .arg(running->name)
                           .arg(running->id)
                           .arg(plan.name);
    } else {
        // Events are listed newest first: the plan's newest.
        const auto same = std::find_if(events.cbegin(), events.cend(),
                                       [&plan](const EventSummary &s) { return s.name == plan.name; });
        // Only the newest event of the plan's name is checked: if it has ended, the result is Over
        // (exit status 3); with any other status, the plan is begun anew.
        if (same != events.cend() && same->status == QLatin1String("ended")) {
            *message = QStringLiteral("the event \"%1\" (id %2) is over (%3 of %4 heats run): nothing to race")
                           .arg(same->name)
                           .arg(same->id)
                           .arg(same->heatsRun)
                           .arg(same->heatsPlanned);
            return Prepared::Over;
        }
        if (!day.begin(plan.name, plan.entrants, plan.plan, plan.scoring, plan.finals, plan.length, message))
            return Prepared::Failed;
    }
    // A called heat of 0 means none is called; this gives Over even right after the day was taken
    // up or begun.
    if (day.calledHeat() == 0) {
        *message = QStringLiteral("the event \"%1\" has no heat left to race").arg(day.run()->name());
        return Prepared::Over;
    }
    return Prepared::HeatCalled;
}

QStringList linesAfter(const EventDay &day, int heatDone)
{
    QStringList out;
    // Without a run there are no lines at all, not even EVENT OVER.
    const EventRun *run = day.run();
    if (!run)
        return out;
    const EventWords words;
    // heatDone 0 skips the HEAT lines, and so does a heat number for which run->heat gives null.
    if (const Heat *heat = heatDone > 0 ? run->heat(heatDone) : nullptr) {
        QVector<HeatResult> results;
        for (const HeatResult &r : run->results())
            if (r.heat == heatDone)
                results.append(r);
        // By place; those without one (not started, disqualified) last.
        std::stable_sort(results.begin(), results.end(), [](const HeatResult &a, const HeatResult &b) {
            // Unplaced or disqualified drivers sort as place 1000. Places 2, DSQ and 1 come out as
            // 1, 2, then DSQ, and stable_sort keeps the order of the drivers at 1000 as the
            // results list them.
            const int pa = a.place > 0 && !a.disqualified ? a.place : 1000;
            const int pb = b.place > 0 && !b.disqualified ? b.place : 1000;
            return pa < pb;
        });
        for (const HeatResult &r : std::as_const(results)) {
            // Lane stays 0 if the driver has no seat in the heat; if several seats match, the last
            // one wins.
            int lane = 0;
            for (const HeatSeat &s : heat->seats)
                if (s.driverId == r.driverId)
                    lane = s.lane;
            // An unknown driver id still gives a line, with an empty name field.
            const EventDriver *d = run->driver(r.driverId);
            out << tabbed({QStringLiteral("HEAT"), eventtables::heatLabel(*heat, words), d ? d->name : QString(),
                           QString::number(lane), QString::number(r.laps), QString::number(r.fraction),
                           r.disqualified ? QStringLiteral("DSQ") : QString::number(r.place)});
        }
    }
    // The standings' texts are used as they come; only the heat count is formatted here.
    for (const StandingsLine &s : eventtables::standings(*run, words))
        out << tabbed({QStringLiteral("STANDING"), s.place, s.driver, s.score, QString::number(s.heats)});
    // A null next heat ends the list with EVENT OVER instead of a NEXT line.
    const Heat *next = run->nextHeat();
    out << (next ? tabbed({QStringLiteral("NEXT"), eventtables::heatLabel(*next, words)}) : QStringLiteral("EVENT OVER"));
    return out;
}

QString usage()
{
    return QStringLiteral(
        "  --event PLAN  race the heat called of an event (needs --archive): the archive's\n"
        "                running event, or else the one PLAN (JSON, below) describes, begun;\n"
        "                the heat's grid and length come from the event (no --mode,\n"
        "                --minutes, --laps, --drivers). After the trace:\n"
        "                  HEAT   heat (number or \"A FINAL\"), driver, lane, laps,\n"
        "                         thousandths of a lap, place (DSQ) - by place, for\n"
        "                         the heat whose race ended; none when it did not\n"
        "                         (it runs again: NEXT names it)\n"
        "                  STANDING  place, driver, laps,thousandths (8,550) or points, heats\n"
        "                  NEXT   the heat called, or the line EVENT OVER\n"
        "                Exit status 3, nothing raced, when the archive keeps the\n"
        "                event of PLAN's name as over and none runs.\n"
        "                PLAN (JSON; only name and drivers are needed, the defaults first):\n"
        "                  {\"name\": \"Club night\",\n"
        "                   \"drivers\": [{\"name\": \"Anna\", \"car\": \"Red 7\", \"number\": 7, \"seeding\": 1}, ...],\n"
        "                   \"format\": \"rotation\" | \"groups\", \"lanes\": 6 (1..6),\n"
        "                   \"rounds\": 0 (heats per driver; 0: once per lane, or one round of groups),\n"
        "                   \"order\": \"random\" | \"seeding\" | \"number\" (how groups are made),\n"
        "                   \"scoring\": \"distance\" | \"points\", \"points\": [10, 8, 6, 5, 4, 3],\n"
        "                   \"finals\": {\"count\": 0 (0..3), \"promote\": true},\n"
        "                   \"heat\": {\"minutes\": 5, \"laps\": 0 (0: on time)}, \"seed\": 0}\n"
        "                  a driver's car, number and seeding (lower is better) may be left out");
}
}
