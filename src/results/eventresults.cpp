/*
 * Reads club events and the driver pool from the archive through Qt SQL. Each event row's JSON is
 * parsed into an EventRun. For each heat linked to races in club_event_heats that the event counts
 * as run, readEvent swaps in the results of the newest linked race once that race has ended. It
 * then parses the merged JSON again and fills the summary from it. list does this for every event
 * and keeps unreadable ones with their error; load does it for one id. A query is finished before
 * races are read on the same connection.
 */
#include "results/eventresults.h"
#include "archive/archiverows.h"
#include "results/raceresults.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace zvt::eventresults {
namespace {
// summaryOfRow reads columns 0 to 4 by position, and callers read event_json as column 5, so the
// column order must stay.
const char *const kEventSelect = "SELECT id, name, created_at, updated_at, status, event_json FROM club_events";

using archiverows::failed;

// The row's own fields; the rest is read from its JSON.
EventSummary summaryOfRow(const QSqlQuery &q)
{
    // The counts and the leader keep their defaults here; readEvent fills them when the JSON
    // reads.
    EventSummary s;
    s.id = q.value(0).toLongLong();
    s.name = q.value(1).toString();
    s.createdAt = q.value(2).toString();
    s.updatedAt = q.value(3).toString();
    s.status = q.value(4).toString();
    return s;
}

// heat -> the races linked to it, oldest first.
using Links = QMap<int, QVector<qint64>>;

// Appends to *links. The ORDER BY lists each heat's races by ascending race id, so readEvent can
// take last() as the newest.
bool linksOf(QSqlDatabase &db, qint64 eventId, Links *links, QString *error)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!archiverows::selectForRace(
            q, QStringLiteral("SELECT heat, race_id FROM club_event_heats WHERE event_id = ? ORDER BY heat, race_id"),
            eventId, error))
        return false;
    while (q.next())
        (*links)[q.value(0).toInt()].append(q.value(1).toLongLong());
    return true;
}

// The results of heat h out of its race: the driver on lane n drove board
// row n (with controller n). The thousandths of a lap are the event's own.
bool resultsFromRace(const Heat &h, const RaceStandings &race, const QJsonArray &own, QJsonArray *out, QString *error)
{
    // Results of other heats are ignored. A driver with no own result gets 0 from value(); for two
    // entries of one driver, the later one wins.
    QHash<int, int> fractionOf; // driver -> thousandths
    for (const QJsonValue &v : own) {
        const QJsonObject r = v.toObject();
        if (r.value(QLatin1String("heat")).toInt() == h.number)
            fractionOf.insert(r.value(QLatin1String("driver")).toInt(), r.value(QLatin1String("fraction")).toInt());
    }
    int found = 0;
    for (const HeatSeat &seat : h.seats) {
        // Seats without a driver (an id of 0 or less) give no result.
        if (seat.driverId <= 0)
            continue;
        for (const DriverResult &d : race.drivers) {
            // A seat's lane is matched to the board row, and only the first driver on that row is
            // taken.
            if (d.standing.row != seat.lane)
                continue;
            const StandingLine &s = d.standing;
            out->append(QJsonObject{{"heat", h.number},
                                    {"driver", seat.driverId},
                                    {"laps", s.laps},
                                    {"fraction", fractionOf.value(seat.driverId)},
                                    {"totalMs", s.totalMs},
                                    {"place", s.place},
                                    {"disqualified", s.disqualified}});
            ++found;
            break;
        }
    }
    // It fails only when no seat matched at all; seats left unmatched just give fewer results.
    if (found == 0) {
        *error = QStringLiteral("race %1 has none of heat %2's lanes on its grid").arg(race.id).arg(h.number);
        return false;
    }
    return true;
}

// The event of a row: its JSON read back, each heat's results taken from
// the newest race linked to it where that race ended.
std::optional<EventResult> readEvent(QSqlDatabase &db, const EventSummary &row, const QByteArray &json,
                                     const Links &links, QString *error)
{
    // The error is written only when the caller passed somewhere to put it.
    auto refuse = [&](const QString &why) -> std::optional<EventResult> {
        if (error)
            *error = QStringLiteral("event %1: %2").arg(row.id).arg(why);
        return std::nullopt;
    };
    QJsonParseError parse{};
    const QJsonDocument doc = QJsonDocument::fromJson(json, &parse);
    // Empty is checked before the parse error, so an empty record is reported as empty and not as
    // damaged JSON.
    if (json.trimmed().isEmpty())
        return refuse(QStringLiteral("its record is empty (lost in a repair of the archive?)"));
    if (parse.error != QJsonParseError::NoError)
        return refuse(QStringLiteral("its JSON is damaged at byte %1: %2").arg(parse.offset).arg(parse.errorString()));
    if (!doc.isObject())
        return refuse(QStringLiteral("its JSON is no object"));
    QString why;
    QJsonObject object = doc.object();
    // The first parse checks the event's own JSON and gives heat() and hasRun() for the loop
    // below.
    const std::optional<EventRun> own = EventRun::fromJson(object, &why);
    if (!own)
        return refuse(why);

    EventResult out;
    out.summary = row;
    const QJsonArray ownResults = object.value(QLatin1String("results")).toArray();
    // ownResults stays untouched as the source of the thousandths, while results is edited.
    QJsonArray results = ownResults;
    for (auto it = links.cbegin(); it != links.cend(); ++it) {
        // counted stays 0 unless a race's results are taken below.
        HeatRaces heat{it.key(), it.value(), 0};
        const Heat *h = own->heat(heat.heat);
        // A heat the event has no results of has yet to be run (or was
        // planned anew); a race of it does not count.
        if (h && own->hasRun(heat.heat)) {
            const qint64 newest = it.value().last();
            const std::optional<RaceStandings> race = raceresults::standings(db, newest, &why);
            // A linked race missing from the archive fails the whole event, not just this heat.
            if (!race)
                return refuse(QStringLiteral("heat %1: %2").arg(heat.heat).arg(why));
            // A race in any other status leaves the event's own results for this heat.
            if (race->status == QLatin1String("ended")) {
                QJsonArray fresh;
                if (!resultsFromRace(*h, *race, ownResults, &fresh, &why))
                    return refuse(QStringLiteral("heat %1: %2").arg(heat.heat).arg(why));
                // Walks backwards so removeAt does not skip entries: with heat 2 at indexes 1 and
                // 3, index 3 goes first and index 1 still points at the right entry.
                for (int i = int(results.size()) - 1; i >= 0; --i)
                    if (results.at(i).toObject().value(QLatin1String("heat")).toInt() == heat.heat)
                        results.removeAt(i);
                for (const QJsonValue &r : std::as_const(fresh))
                    results.append(r);
                heat.counted = newest;
            }
        }
        // Every linked heat is listed, including those left with counted 0.
        out.heats.append(heat);
    }
    object.insert(QLatin1String("results"), results);
    // Read back with the same checks as the event's own results.
    std::optional<EventRun> run = EventRun::fromJson(object, &why);
    if (!run)
        return refuse(QStringLiteral("with its races' results: %1").arg(why));
    out.run = std::move(*run);
    out.json = object;

    EventSummary &s = out.summary;
    // Withdrawn drivers are counted with those still entered.
    s.drivers = int(out.run.drivers().size() + out.run.withdrawn().size());
    s.heatsRun = out.run.heatsRun();
    s.heatsPlanned = int(out.run.heats().size());
    // The leader is set only after a heat has run, and only when the first standing's driver id is
    // found.
    if (s.heatsRun > 0) {
        const QVector<EventStanding> standings = out.run.standings();
        if (!standings.isEmpty())
            if (const EventDriver *d = out.run.driver(standings.first().driverId))
                s.leader = d->name;
    }
    return out;
}

// Both tables must exist, or the archive is treated as having no events.
bool hasEvents(QSqlDatabase &db)
{
    return archiverows::hasTable(db, QStringLiteral("club_events"))
        && archiverows::hasTable(db, QStringLiteral("club_event_heats"));
}
}

QVector<EventSummary> list(QSqlDatabase &db, QString *error)
{
    QVector<EventSummary> out;
    // No events is not an error, so *error is left alone.
    if (!hasEvents(db))
        return out; // a file from before events
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // Stands in for the links of an event with no heats linked to races.
    Links none;
    QMap<qint64, Links> links;
    // The links of all events are read in one query and then grouped by event id.
    if (!q.exec(QStringLiteral("SELECT event_id, heat, race_id FROM club_event_heats ORDER BY event_id, heat, race_id"))) {
        failed(q, error);
        return out;
    }
    while (q.next())
        links[q.value(0).toLongLong()][q.value(1).toInt()].append(q.value(2).toLongLong());
    if (!q.exec(QString::fromLatin1(kEventSelect) + QStringLiteral(" ORDER BY id DESC"))) {
        failed(q, error);
        return out;
    }
    QVector<QPair<EventSummary, QByteArray>> rows;
    while (q.next())
        rows.append({summaryOfRow(q), q.value(5).toString().toUtf8()});
    q.finish(); // the races are read on the same connection
    for (const auto &row : std::as_const(rows)) {
        QString why;
        const auto it = links.constFind(row.first.id);
        const std::optional<EventResult> event = readEvent(db, row.first, row.second,
                                                           it == links.cend() ? none : *it, &why);
        // An unreadable event keeps its row's own fields, with counts at 0 and its error set.
        if (event) {
            out.append(event->summary);
        } else {
            out.append(row.first);
            out.last().error = why;
        }
    }
    return out;
}

// Only ids are read; no JSON is parsed and no race is looked up.
QVector<qint64> runningEvents(QSqlDatabase &db, QString *error)
{
    QVector<qint64> out;
    if (!hasEvents(db))
        return out;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT id FROM club_events WHERE status = 'running' ORDER BY id DESC"))) {
        failed(q, error);
        return out;
    }
    while (q.next())
        out.append(q.value(0).toLongLong());
    return out;
}

std::optional<EventResult> load(QSqlDatabase &db, qint64 eventId, QString *error)
{
    if (!hasEvents(db)) {
        if (error)
            *error = QStringLiteral("the archive keeps no events (a file of an older version)");
        return std::nullopt;
    }
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!archiverows::selectForRace(q, QString::fromLatin1(kEventSelect) + QStringLiteral(" WHERE id = ?"), eventId,
                                    error))
        return std::nullopt;
    if (!q.next()) {
        if (error)
            *error = QStringLiteral("there is no event %1 in the archive").arg(eventId);
        return std::nullopt;
    }
    const EventSummary row = summaryOfRow(q);
    const QByteArray json = q.value(5).toString().toUtf8();
    // Finished before linksOf and readEvent run their own queries on the same connection.
    q.finish();
    Links links;
    if (!linksOf(db, eventId, &links, error))
        return std::nullopt;
    return readEvent(db, row, json, links, error);
}

QVector<PoolDriver> driverPool(QSqlDatabase &db, QString *error)
{
    QVector<PoolDriver> out;
    if (!archiverows::hasTable(db, QStringLiteral("driver_pool")))
        return out;
    // How many distinct events list each pool driver, or 0 for all when club_event_drivers is
    // absent.
    const QString held = archiverows::hasTable(db, QStringLiteral("club_event_drivers"))
        ? QStringLiteral("(SELECT COUNT(DISTINCT d.event_id) FROM club_event_drivers d WHERE d.pool_id = p.id)")
        : QStringLiteral("0");
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // A missing car number reads as 0; names sort without regard to case, with the id breaking
    // ties.
    if (!q.exec(QStringLiteral("SELECT p.id, p.name, p.car, p.flag, p.club, COALESCE(p.number, 0), p.created_at, %1"
                               " FROM driver_pool p ORDER BY p.name COLLATE NOCASE, p.id")
                    .arg(held))) {
        failed(q, error);
        return out;
    }
    while (q.next()) {
        PoolDriver d;
        d.id = q.value(0).toLongLong();
        d.name = q.value(1).toString();
        d.car = q.value(2).toString();
        d.flag = q.value(3).toString();
        d.club = q.value(4).toString();
        d.number = q.value(5).toInt();
        d.createdAt = q.value(6).toString();
        d.events = q.value(7).toInt();
        out.append(d);
    }
    return out;
}
}
