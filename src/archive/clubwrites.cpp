/*
 * Validates and writes the club's rows through prepared queries on the connection it is given:
 * events with their pool-driver links, links from heats to races, and the driver pool. Each public
 * function first checks its input and the rows it depends on, and returns a Refused result with an
 * English reason before it writes anything. A query error returns Failed with the driver's error
 * text. Success returns Done with the row's id. saveEvent writes the event row first, because the
 * driver and series rows it then writes need that row's id.
 */
#include "archive/clubwrites.h"
#include "archive/archiverows.h"

#include <QJsonDocument>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace zvt::clubwrites {
namespace {
using archiverows::execWith;
using archiverows::text;
using Code = Result::Code;

// The longest field the pool keeps, as the driver list's.
constexpr int maxFieldLength = 255;

// Refused and failed results always carry row id 0; only done() can carry one.
Result refused(const QString &why)
{
    return {Code::Refused, why, 0};
}

Result failed(const QString &error)
{
    return {Code::Failed, error, 0};
}

Result done(qint64 rowId = 0)
{
    return {Code::Done, QString(), rowId};
}

// The first row's first value of a prepared query, run with values; *found
// says whether there was a row. False with SQLite's words.
bool firstValue(QSqlQuery &q, std::initializer_list<QVariant> values, QVariant *value, bool *found, QString *error)
{
    // When the query fails, *found and *value are left untouched.
    if (!execWith(q, values, error))
        return false;
    *found = q.next();
    if (*found && value)
        *value = q.value(0);
    // Only the first row is read; finish() releases the rest before the query is reused or
    // dropped.
    q.finish();
    return true;
}

bool rowExists(QSqlDatabase &db, const QString &table, qint64 id, bool *found, QString *error)
{
    QSqlQuery q(db);
    // The table name is spliced into the text because placeholders bind values, not identifiers;
    // the callers here pass fixed names.
    q.prepare(QStringLiteral("SELECT 1 FROM %1 WHERE id = ?").arg(table));
    return firstValue(q, {id}, nullptr, found, error);
}

QVariant numberValue(int number)
{
    // Numbers of 0 or below are stored as a typed NULL: 0 gives NULL, 7 gives 7.
    return number > 0 ? QVariant(number) : QVariant(QMetaType(QMetaType::Int)); // NULL: none
}

// Another pool driver with this number; an empty text when there is none.
bool numberTakenBy(QSqlDatabase &db, const PoolDriver &d, QString *holder, QString *error)
{
    // Cleared first, so an empty holder means the number is free even on the early return.
    holder->clear();
    // A driver without a number is never checked, so any number of drivers may have none.
    if (d.number <= 0)
        return true;
    QSqlQuery q(db);
    // `id <> ?` leaves the driver himself out. If driver 4 is changed to number 12 and driver 9,
    // "Ann", holds it, holder becomes "Ann (pool driver 9)".
    q.prepare(QStringLiteral("SELECT name, id FROM driver_pool WHERE number = ? AND id <> ?"));
    if (!execWith(q, {d.number, d.id}, error))
        return false;
    if (q.next())
        *holder = QStringLiteral("%1 (pool driver %2)").arg(q.value(0).toString(), q.value(1).toString());
    q.finish();
    return true;
}

bool hasLineBreakOrTab(const QString &s)
{
    // Only tab, LF and CR are looked for; other control characters pass.
    return s.contains(QLatin1Char('\t')) || s.contains(QLatin1Char('\n')) || s.contains(QLatin1Char('\r'));
}
}

bool isEventStatus(const QString &status)
{
    return status == QLatin1String("running") || status == QLatin1String("ended")
        || status == QLatin1String("abandoned");
}

Result saveEvent(QSqlDatabase &db, qint64 eventId, const ArchiveOp &op, const QString &now)
{
    // Both checks run before the database is touched, so a refused event writes nothing.
    if (!isEventStatus(op.status))
        return refused(QStringLiteral("an event is running, ended or abandoned, not \"%1\"").arg(op.status));
    // fromJson gives a null document on a parse error, so bad JSON and a JSON array are both
    // refused.
    if (!QJsonDocument::fromJson(op.eventJson).isObject())
        return refused(QStringLiteral("the event's JSON is no object"));
    QString error;
    QSqlQuery q(db);
    // A positive id updates that row, which must exist; 0 or below inserts a new one.
    if (eventId > 0) {
        bool found = false;
        if (!rowExists(db, QStringLiteral("club_events"), eventId, &found, &error))
            return failed(error);
        if (!found)
            return refused(QStringLiteral("there is no event %1 in the archive").arg(eventId));
        q.prepare(QStringLiteral("UPDATE club_events SET name = ?, status = ?, event_json = ?, updated_at = ?"
                                 " WHERE id = ?"));
        if (!execWith(q, {text(op.eventName), op.status, QString::fromUtf8(op.eventJson), now, eventId}, &error))
            return failed(error);
    } else {
        q.prepare(QStringLiteral("INSERT INTO club_events (name, created_at, status, event_json, updated_at)"
                                 " VALUES (?, ?, ?, ?, ?)"));
        // created_at takes startedAt when it is given, else now; updated_at is always now.
        const QString made = op.startedAt.isEmpty() ? now : op.startedAt;
        if (!execWith(q, {text(op.eventName), made, op.status, QString::fromUtf8(op.eventJson), now}, &error))
            return failed(error);
        // The new id is used for the driver and series rows below and is returned.
        eventId = q.lastInsertId().toLongLong();
    }
    // The event's pool drivers, all of them at each save.
    q.prepare(QStringLiteral("DELETE FROM club_event_drivers WHERE event_id = ?"));
    // All links are deleted and written again, so a driver dropped from the event since the last
    // save disappears from it.
    if (!execWith(q, {eventId}, &error))
        return failed(error);
    for (auto it = op.poolDrivers.cbegin(); it != op.poolDrivers.cend(); ++it) {
        // Key is driver_id and value is pool_id; a pair with either one 0 or below, such as {3:
        // 0}, is skipped without a reason.
        if (it.key() <= 0 || it.value() <= 0)
            continue;
        q.prepare(QStringLiteral("INSERT INTO club_event_drivers (event_id, driver_id, pool_id) VALUES (?, ?, ?)"));
        if (!execWith(q, {eventId, it.key(), it.value()}, &error))
            return failed(error);
    }
    // Series that take every race from now on take an event when it ends.
    if (op.status == QLatin1String("ended")) {
        // OR IGNORE skips a pair that conflicts, so saving an event as ended a second time does
        // not fail.
        q.prepare(QStringLiteral("INSERT OR IGNORE INTO series_events (series_id, event_id)"
                                 " SELECT id, ? FROM series WHERE add_new_races = 1"));
        if (!execWith(q, {eventId}, &error))
            return failed(error);
    }
    // Returns the event's id, whether it was given or just made.
    return done(eventId);
}

Result linkHeat(QSqlDatabase &db, qint64 eventId, int heat, qint64 raceId)
{
    // A heat of 0 or below is refused before any lookup.
    if (heat <= 0)
        return refused(QStringLiteral("heat %1 is no heat").arg(heat));
    QString error;
    bool found = false;
    // found is reused; each successful rowExists sets it again.
    if (!rowExists(db, QStringLiteral("club_events"), eventId, &found, &error))
        return failed(error);
    if (!found)
        return refused(QStringLiteral("there is no event %1 in the archive").arg(eventId));
    if (!rowExists(db, QStringLiteral("races"), raceId, &found, &error))
        return failed(error);
    if (!found)
        return refused(QStringLiteral("there is no race %1 in the archive").arg(raceId));
    QSqlQuery q(db);
    // Linking the same triple twice is done without a second row; a heat run again under a new
    // race id adds a row.
    q.prepare(QStringLiteral("INSERT OR IGNORE INTO club_event_heats (event_id, heat, race_id) VALUES (?, ?, ?)"));
    if (!execWith(q, {eventId, heat, raceId}, &error))
        return failed(error);
    return done(eventId);
}

QString poolDriverProblem(const PoolDriver &d)
{
    // The name is trimmed for this check, so a name of spaces only is refused.
    if (d.name.trimmed().isEmpty())
        return QStringLiteral("a pool driver needs a name");
    for (const QString &field : {d.name, d.car, d.flag, d.club}) {
        // The length counts UTF-16 code units, as QString::size() does.
        if (field.size() > maxFieldLength)
            return QStringLiteral("a field of more than %1 characters").arg(maxFieldLength);
        if (hasLineBreakOrTab(field))
            return QStringLiteral("a field with a line break or tab");
    }
    // The flag may hold no path separator or colon and may not be "." or ".."; an empty flag
    // passes.
    if (d.flag.contains(QLatin1Char('/')) || d.flag.contains(QLatin1Char('\\')) || d.flag.contains(QLatin1Char(':'))
        || d.flag == QLatin1String("..") || d.flag == QLatin1String("."))
        return QStringLiteral("the flag \"%1\" is no plain file name").arg(d.flag);
    // 0 is allowed and is stored as NULL.
    if (d.number < 0)
        return QStringLiteral("the number %1 is below 0").arg(d.number);
    return QString();
}

Result addPoolDriver(QSqlDatabase &db, const PoolDriver &d, const QString &now)
{
    const QString problem = poolDriverProblem(d);
    if (!problem.isEmpty())
        return refused(problem);
    QString error, holder;
    // With id 0, the number check counts every existing pool driver as a possible holder.
    PoolDriver fresh = d;
    fresh.id = 0;
    if (!numberTakenBy(db, fresh, &holder, &error))
        return failed(error);
    if (!holder.isEmpty())
        return refused(QStringLiteral("number %1 is taken by %2").arg(d.number).arg(holder));
    QSqlQuery q(db);
    q.prepare(QStringLiteral("INSERT INTO driver_pool (name, car, flag, club, number, created_at)"
                             " VALUES (?, ?, ?, ?, ?, ?)"));
    // The name is stored trimmed; the other fields go through text().
    if (!execWith(q, {d.name.trimmed(), text(d.car), text(d.flag), text(d.club), numberValue(d.number), now}, &error))
        return failed(error);
    return done(q.lastInsertId().toLongLong());
}

Result changePoolDriver(QSqlDatabase &db, const PoolDriver &d)
{
    const QString problem = poolDriverProblem(d);
    if (!problem.isEmpty())
        return refused(problem);
    QString error, holder;
    bool found = false;
    // Existence is checked before the number, so an unknown id is refused with that reason.
    if (!rowExists(db, QStringLiteral("driver_pool"), d.id, &found, &error))
        return failed(error);
    if (!found)
        return refused(QStringLiteral("there is no pool driver %1").arg(d.id));
    if (!numberTakenBy(db, d, &holder, &error))
        return failed(error);
    if (!holder.isEmpty())
        return refused(QStringLiteral("number %1 is taken by %2").arg(d.number).arg(holder));
    QSqlQuery q(db);
    q.prepare(QStringLiteral("UPDATE driver_pool SET name = ?, car = ?, flag = ?, club = ?, number = ? WHERE id = ?"));
    if (!execWith(q, {d.name.trimmed(), text(d.car), text(d.flag), text(d.club), numberValue(d.number), d.id}, &error))
        return failed(error);
    return done(d.id);
}

Result removePoolDriver(QSqlDatabase &db, qint64 id)
{
    QString error;
    bool found = false;
    QVariant name;
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT name FROM driver_pool WHERE id = ?"));
    // The name serves both as the existence check and as part of the refusal message.
    if (!firstValue(q, {id}, &name, &found, &error))
        return failed(error);
    if (!found)
        return refused(QStringLiteral("there is no pool driver %1").arg(id));
    // The events that hold him, the newest first; an event row lost by hand
    // still holds him (its heats and drivers name him).
    q.prepare(QStringLiteral("SELECT d.event_id, COALESCE(e.name, ''),"
                             " (SELECT COUNT(DISTINCT event_id) FROM club_event_drivers WHERE pool_id = d.pool_id)"
                             " FROM club_event_drivers d LEFT JOIN club_events e ON e.id = d.event_id"
                             " WHERE d.pool_id = ? ORDER BY d.event_id DESC LIMIT 1"));
    // The subquery counts all distinct events that hold him, while LIMIT 1 names only the newest.
    // For events 3, 5 and 8 the message reads: Ann is in event 8 "Spring" and 2 more.
    if (!execWith(q, {id}, &error))
        return failed(error);
    if (q.next()) {
        const int events = q.value(2).toInt();
        const QString why = QStringLiteral("%1 is in event %2 \"%3\"%4: an event keeps its drivers")
                                .arg(name.toString(), q.value(0).toString(), q.value(1).toString(),
                                     events > 1 ? QStringLiteral(" and %1 more").arg(events - 1) : QString());
        // The result set is released before returning, because the query is not read to its end.
        q.finish();
        return refused(why);
    }
    // The lookup found no row; the query is finished before it is prepared again for the delete.
    q.finish();
    q.prepare(QStringLiteral("DELETE FROM driver_pool WHERE id = ?"));
    if (!execWith(q, {id}, &error))
        return failed(error);
    return done(id);
}
}
