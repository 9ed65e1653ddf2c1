/*
 * Holds one event: its drivers, planned heats and recorded results, kept consistent as results
 * come in. plan builds the heats; record stores a heat's results, promotes final winners into
 * later finals and plans the finals once every heat has run. rerun, addDriver and withdraw change
 * results or the field only while nothing that depends on them has run. Withdrawn drivers stay in
 * m_drivers, marked by id. toJson writes the whole state, and fromJson reads it back, replaying
 * the results through record.
 */
#include "event/eventrun.h"
#include "event/finals.h"
#include "event/heatplan.h"

#include <QJsonArray>
#include <QSet>

namespace zvt {
namespace {
// Sets the error text when asked for and returns false, so callers can return its result directly.
bool fail(QString *error, const QString &why)
{
    if (error)
        *error = why;
    return false;
}

// A seat with driver id 0 waits for the winner of an earlier final.
bool seated(const Heat &h, int driverId)
{
    for (const HeatSeat &s : h.seats)
        if (s.driverId == driverId)
            return true;
    return false;
}

const char *formatWord(HeatFormat f)
{
    // fromJson reads any format word other than "groups" as rotation.
    return f == HeatFormat::Groups ? "groups" : "rotation";
}

const char *orderWord(GroupOrder o)
{
    switch (o) {
    case GroupOrder::BySeed:
        return "seed";
    case GroupOrder::ByNumber:
        return "number";
    case GroupOrder::Random:
        break;
    }
    // fromJson reads any order word other than "seed" or "number" as random.
    return "random";
}

QJsonObject driverJson(const EventDriver &d, bool withdrawn)
{
    QJsonObject o{{"id", d.id}, {"name", d.name}, {"seed", d.seed}, {"number", d.number}};
    // Written only when true; fromJson reads a missing key as false.
    if (withdrawn)
        o.insert("withdrawn", true);
    return o;
}

QJsonObject heatJson(const Heat &h)
{
    QJsonArray seats;
    // Each seat is written as a [driver id, lane] pair.
    for (const HeatSeat &s : h.seats)
        seats.append(QJsonArray{s.driverId, s.lane});
    QJsonObject o{{"number", h.number}, {"round", h.round}, {"seats", seats}};
    if (!h.final.isEmpty())
        o.insert("final", h.final);
    if (!h.winnerFrom.isEmpty())
        o.insert("winnerFrom", h.winnerFrom);
    return o;
}

QJsonObject resultJson(const HeatResult &r)
{
    return {{"heat", r.heat},         {"driver", r.driverId}, {"laps", r.laps},
            {"fraction", r.fraction}, {"totalMs", r.totalMs}, {"place", r.place},
            {"disqualified", r.disqualified}};
}
}

std::optional<EventRun> EventRun::plan(const QString &name, const QVector<EventDriver> &drivers, const EventPlan &plan,
                                       const EventScoring &scoring, const FinalsPlan &finals, QString *error)
{
    // Fails when finals.count is outside 0 to 3, or when planHeats gives no heats; the error
    // pointer is passed on to planHeats.
    if (finals.count < 0 || finals.count > 3) {
        fail(error, QStringLiteral("finals: 0 to 3"));
        return std::nullopt;
    }
    EventRun run;
    run.m_name = name;
    run.m_plan = plan;
    run.m_scoring = scoring;
    run.m_finals = finals;
    run.m_drivers = drivers;
    run.m_heats = planHeats(drivers, plan, error);
    if (run.m_heats.isEmpty())
        return std::nullopt;
    return run;
}

// The drivers still racing, in entry order; withdrawn() gives the rest.
QVector<EventDriver> EventRun::drivers() const
{
    QVector<EventDriver> out;
    for (const EventDriver &d : m_drivers)
        if (!m_withdrawn.contains(d.id))
            out.append(d);
    return out;
}

QVector<EventDriver> EventRun::withdrawn() const
{
    QVector<EventDriver> out;
    for (const EventDriver &d : m_drivers)
        if (m_withdrawn.contains(d.id))
            out.append(d);
    return out;
}

// Returns a pointer into m_drivers, valid only until the list changes.
const EventDriver *EventRun::driver(int id) const
{
    for (const EventDriver &d : m_drivers)
        if (d.id == id)
            return &d;
    return nullptr;
}

const Heat *EventRun::heat(int number) const
{
    for (const Heat &h : m_heats)
        if (h.number == number)
            return &h;
    return nullptr;
}

bool EventRun::hasRun(int heatNumber) const
{
    for (const HeatResult &r : m_results)
        if (r.heat == heatNumber)
            return true;
    return false;
}

// The first heat in list order that has no results; null once all have run.
const Heat *EventRun::nextHeat() const
{
    for (const Heat &h : m_heats)
        if (!hasRun(h.number))
            return &h;
    return nullptr;
}

int EventRun::heatsRun() const
{
    int n = 0;
    for (const Heat &h : m_heats)
        n += hasRun(h.number) ? 1 : 0;
    return n;
}

QVector<Heat> EventRun::finalsPlanned() const
{
    QVector<Heat> out;
    for (const Heat &h : m_heats)
        if (!h.final.isEmpty())
            out.append(h);
    return out;
}

// true gives the results of finals, false those of ordinary heats; results of heats no longer
// planned are left out.
QVector<HeatResult> EventRun::resultsOf(bool finals) const
{
    QVector<HeatResult> out;
    for (const HeatResult &r : m_results) {
        const Heat *h = heat(r.heat);
        if (h && h->final.isEmpty() != finals)
            out.append(r);
    }
    return out;
}

// Checks run in order: the heat exists, no final has run when this is an ordinary heat, no seat
// still waits for a winner, and each result names a distinct seated driver. Only after all checks
// pass are the heat's old results replaced, so a failing call changes nothing.
bool EventRun::record(int heatNumber, const QVector<HeatResult> &results, QString *error)
{
    const Heat *h = heat(heatNumber);
    if (!h)
        return fail(error, QStringLiteral("no heat %1").arg(heatNumber));
    if (h->final.isEmpty()) {
        for (const Heat &f : finalsPlanned())
            if (hasRun(f.number))
                return fail(error, QStringLiteral("the finals have begun: heat %1 stays as it was").arg(heatNumber));
    }
    if (seated(*h, 0))
        return fail(error, QStringLiteral("final %1 still waits for the winner of final %2").arg(h->final, h->winnerFrom));
    QSet<int> seen;
    for (const HeatResult &r : results) {
        // Id 0 is refused here too, even though seated() accepts a 0 seat.
        if (!seated(*h, r.driverId) || r.driverId <= 0)
            return fail(error, QStringLiteral("driver %1 is not in heat %2").arg(r.driverId).arg(heatNumber));
        if (seen.contains(r.driverId))
            return fail(error, QStringLiteral("driver %1 twice in heat %2").arg(r.driverId).arg(heatNumber));
        seen.insert(r.driverId);
    }
    m_results.erase(std::remove_if(m_results.begin(), m_results.end(),
                                   [heatNumber](const HeatResult &r) { return r.heat == heatNumber; }),
                    m_results.end());
    // Each result's heat is set to heatNumber, whatever the caller passed.
    for (HeatResult r : results) {
        r.heat = heatNumber;
        m_results.append(r);
    }
    // promoteWinners works on copies of the finals; their seats are then written back into m_heats
    // by heat number.
    if (!h->final.isEmpty()) {
        QVector<Heat> finals = finalsPlanned();
        promoteWinners(finals, resultsOf(true));
        for (const Heat &f : finals)
            for (Heat &mine : m_heats)
                if (mine.number == f.number)
                    mine.seats = f.seats;
    }
    planFinalsWhenDue();
    return true;
}

// Adds finals only when some are wanted, none exist yet and every heat has run. They are numbered
// from the highest heat number plus one: after heats 1 to 12 they start at 13.
void EventRun::planFinalsWhenDue()
{
    if (m_finals.count <= 0 || !finalsPlanned().isEmpty())
        return;
    int last = 0;
    for (const Heat &h : m_heats) {
        if (!hasRun(h.number))
            return;
        last = qMax(last, h.number);
    }
    // The standings that seed the finals leave withdrawn drivers out.
    const QVector<EventStanding> after = eventStandings(drivers(), resultsOf(false), m_scoring);
    m_heats += planFinals(after, m_plan.lanes, m_finals.count, m_finals.promote, last + 1);
}

bool EventRun::rerun(int heatNumber, QString *error)
{
    const Heat *h = heat(heatNumber);
    if (!h)
        return fail(error, QStringLiteral("no heat %1").arg(heatNumber));
    const QVector<Heat> finals = finalsPlanned();
    // Whatever ran after it and depends on it stays only while nothing of it has run.
    for (const Heat &f : finals) {
        // For example, with finals 13 and 14: a rerun of heat 5 is blocked once either final has
        // run, and a rerun of final 13 is blocked once final 14 has run, but not by 13 itself.
        const bool dependsOnIt = h->final.isEmpty() || f.number > heatNumber;
        if (dependsOnIt && f.number != heatNumber && hasRun(f.number))
            return fail(error, QStringLiteral("final %1 has been run: heat %2 stays as it was").arg(f.final).arg(heatNumber));
    }
    const QString final = h->final;
    m_results.erase(std::remove_if(m_results.begin(), m_results.end(),
                                   [heatNumber](const HeatResult &r) { return r.heat == heatNumber; }),
                    m_results.end());
    if (final.isEmpty()) {
        // The finals come from the standings after the heats: planned again.
        m_heats.erase(std::remove_if(m_heats.begin(), m_heats.end(), [](const Heat &x) { return !x.final.isEmpty(); }),
                      m_heats.end());
    } else {
        // In each later final fed by this one, the seat in the highest lane goes back to 0, so
        // record refuses that final until this one has results again.
        for (Heat &up : m_heats)
            if (up.winnerFrom == final)
                for (HeatSeat &s : up.seats)
                    if (s.lane == m_plan.lanes && !up.winnerFrom.isEmpty() && &up != h)
                        s.driverId = 0; // the winner of the final run again is not known yet
    }
    return true;
}

// Works only before finals exist, and heats already run go to replanHeats as done. m_heats is
// replaced only when replanHeats gives heats.
bool EventRun::replan(const QVector<EventDriver> &field, QString *error)
{
    if (!finalsPlanned().isEmpty())
        return fail(error, QStringLiteral("the finals are planned: the field is fixed"));
    QVector<Heat> done;
    for (const Heat &h : m_heats)
        if (hasRun(h.number))
            done.append(h);
    const QVector<Heat> heats = replanHeats(done, field, m_plan, error);
    if (heats.isEmpty())
        return false;
    m_heats = heats;
    planFinalsWhenDue();
    return true;
}

bool EventRun::addDriver(const EventDriver &d, QString *error)
{
    if (d.id <= 0 || driver(d.id))
        return fail(error, QStringLiteral("driver id %1 is taken or not above 0").arg(d.id));
    QVector<EventDriver> field = drivers();
    field.append(d);
    if (!replan(field, error))
        return false;
    // The driver joins m_drivers only after replanning succeeded, so a failure leaves the event
    // unchanged.
    m_drivers.append(d);
    return true;
}

bool EventRun::withdraw(int driverId, QString *error)
{
    if (!driver(driverId) || m_withdrawn.contains(driverId))
        return fail(error, QStringLiteral("driver %1 is not racing in the event").arg(driverId));
    QVector<EventDriver> field = drivers();
    field.erase(std::remove_if(field.begin(), field.end(), [driverId](const EventDriver &d) { return d.id == driverId; }),
                field.end());
    if (!replan(field, error))
        return false;
    // The driver and their recorded results stay in the event; only the remaining field is
    // replanned.
    m_withdrawn.append(driverId);
    return true;
}

QVector<EventStanding> EventRun::standings() const
{
    const QVector<HeatResult> heatResults = resultsOf(false);
    QVector<EventStanding> out = eventStandings(drivers(), heatResults, m_scoring);
    const QVector<Heat> finals = finalsPlanned();
    bool finalRun = false;
    for (const Heat &f : finals)
        finalRun = finalRun || hasRun(f.number);
    if (finalRun)
        out = eventFinalOrder(out, finals, resultsOf(true));
    // Withdrawn drivers follow the racing ones with shifted places: with 8 racing, the second
    // withdrawn driver becomes 10th.
    const int ahead = int(out.size());
    for (EventStanding s : eventStandings(withdrawn(), heatResults, m_scoring)) {
        s.place += ahead;
        out.append(s);
    }
    return out;
}

QJsonObject EventRun::toJson() const
{
    QJsonArray drivers, heats, results, points;
    for (const EventDriver &d : m_drivers)
        drivers.append(driverJson(d, m_withdrawn.contains(d.id)));
    for (const Heat &h : m_heats)
        heats.append(heatJson(h));
    for (const HeatResult &r : m_results)
        results.append(resultJson(r));
    for (int p : m_scoring.points)
        points.append(p);
    // fromJson checks schema and version first. The seed is written as qint64 so the whole quint32
    // range is kept.
    return {{"schema", "zvt-event"},
            {"version", 1},
            {"name", m_name},
            {"plan",
             QJsonObject{{"format", formatWord(m_plan.format)},
                         {"lanes", m_plan.lanes},
                         {"rounds", m_plan.rounds},
                         {"order", orderWord(m_plan.order)},
                         {"seed", qint64(m_plan.seed)}}},
            {"scoring",
             QJsonObject{{"kind", m_scoring.kind == EventScoring::Kind::Points ? "points" : "distance"},
                         {"points", points}}},
            {"finals", QJsonObject{{"count", m_finals.count}, {"promote", m_finals.promote}}},
            {"drivers", drivers},
            {"heats", heats},
            {"results", results}};
}

// Checks schema and version, lanes 1 to 6, finals 0 to 3, unique positive driver ids and heat
// numbers, and known drivers and lanes in the seats.
std::optional<EventRun> EventRun::fromJson(const QJsonObject &o, QString *error)
{
    if (o.value("schema").toString() != QLatin1String("zvt-event") || o.value("version").toInt() != 1) {
        fail(error, QStringLiteral("not an event this program wrote"));
        return std::nullopt;
    }
    EventRun run;
    run.m_name = o.value("name").toString();
    const QJsonObject plan = o.value("plan").toObject();
    run.m_plan.format = plan.value("format").toString() == QLatin1String("groups") ? HeatFormat::Groups
                                                                                    : HeatFormat::Rotation;
    run.m_plan.lanes = plan.value("lanes").toInt();
    run.m_plan.rounds = plan.value("rounds").toInt();
    const QString order = plan.value("order").toString();
    run.m_plan.order = order == QLatin1String("seed")     ? GroupOrder::BySeed
                       : order == QLatin1String("number") ? GroupOrder::ByNumber
                                                          : GroupOrder::Random;
    run.m_plan.seed = quint32(plan.value("seed").toInteger());
    const QJsonObject scoring = o.value("scoring").toObject();
    if (scoring.value("kind").toString() == QLatin1String("points")) {
        run.m_scoring.kind = EventScoring::Kind::Points;
        for (const QJsonValue &p : scoring.value("points").toArray())
            run.m_scoring.points.append(qMax(0, p.toInt()));
    }
    const QJsonObject finals = o.value("finals").toObject();
    // promote defaults to true when the key is missing.
    run.m_finals = {finals.value("count").toInt(), finals.value("promote").toBool(true)};
    if (run.m_plan.lanes < 1 || run.m_plan.lanes > 6 || run.m_finals.count < 0 || run.m_finals.count > 3) {
        fail(error, QStringLiteral("the event's lanes or finals are out of range"));
        return std::nullopt;
    }

    QSet<int> ids;
    for (const QJsonValue &v : o.value("drivers").toArray()) {
        const QJsonObject d = v.toObject();
        const EventDriver driver{d.value("id").toInt(), d.value("name").toString(), d.value("seed").toInt(),
                                 d.value("number").toInt()};
        if (driver.id <= 0 || ids.contains(driver.id)) {
            fail(error, QStringLiteral("driver id %1 is not above 0 or given twice").arg(driver.id));
            return std::nullopt;
        }
        ids.insert(driver.id);
        run.m_drivers.append(driver);
        if (d.value("withdrawn").toBool())
            run.m_withdrawn.append(driver.id);
    }
    QSet<int> numbers;
    for (const QJsonValue &v : o.value("heats").toArray()) {
        const QJsonObject h = v.toObject();
        Heat heat{h.value("number").toInt(), h.value("round").toInt(), h.value("final").toString(), {},
                  h.value("winnerFrom").toString()};
        for (const QJsonValue &s : h.value("seats").toArray()) {
            const HeatSeat seat{s.toArray().at(0).toInt(), s.toArray().at(1).toInt()};
            // A 0 seat is accepted only in a heat that names winnerFrom.
            const bool known = ids.contains(seat.driverId) || (seat.driverId == 0 && !heat.winnerFrom.isEmpty());
            if (!known || seat.lane < 1 || seat.lane > run.m_plan.lanes) {
                fail(error, QStringLiteral("heat %1 seats an unknown driver or lane").arg(heat.number));
                return std::nullopt;
            }
            heat.seats.append(seat);
        }
        if (heat.number <= 0 || numbers.contains(heat.number)) {
            fail(error, QStringLiteral("heat number %1 is not above 0 or given twice").arg(heat.number));
            return std::nullopt;
        }
        numbers.insert(heat.number);
        run.m_heats.append(heat);
    }
    if (run.m_heats.isEmpty()) {
        fail(error, QStringLiteral("the event has no heats"));
        return std::nullopt;
    }
    // The results go in as they were recorded, heat by heat, with the same checks.
    QVector<HeatResult> results;
    for (const QJsonValue &v : o.value("results").toArray()) {
        const QJsonObject r = v.toObject();
        results.append({r.value("heat").toInt(), r.value("driver").toInt(), r.value("laps").toInt(),
                        r.value("fraction").toInt(), r.value("totalMs").toInteger(), r.value("place").toInt(),
                        r.value("disqualified").toBool()});
    }
    // Walks a copy of the heats because record may append finals to m_heats. Going in list order
    // plans finals and promotes winners as when the results were first recorded.
    const QVector<Heat> heats = run.m_heats;
    for (const Heat &h : heats) {
        QVector<HeatResult> mine;
        for (const HeatResult &r : results)
            if (r.heat == h.number)
                mine.append(r);
        if (!mine.isEmpty() && !run.record(h.number, mine, error))
            return std::nullopt;
    }
    // A result for a heat the event lacks fails the load, checked after the replay.
    for (const HeatResult &r : results)
        if (!numbers.contains(r.heat)) {
            fail(error, QStringLiteral("a result of heat %1, which the event does not have").arg(r.heat));
            return std::nullopt;
        }
    return run;
}
}
