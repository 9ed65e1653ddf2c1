/*
 * Keeps series in the series, series_races and series_events tables and works out their standings.
 * Each change runs one prepared statement through run, which binds values in order and reports a
 * failed statement through archiverows::failed. standings first reads every series through list.
 * It then loads each race's results and each event's results and folds them into one line per
 * driver name, which it sorts and numbers. series_events may be absent, so remove and list check
 * for it before using it.
 */
#include "results/series.h"
#include "archive/archiverows.h"
#include "results/eventresults.h"
#include "results/raceresults.h"

#include <QDateTime>
#include <QMap>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <algorithm>
#include <limits>

namespace zvt::series {
namespace {
using archiverows::failed;

// When out is given, the executed query is moved into it on success. The caller can then read
// rows, lastInsertId or numRowsAffected from it.
bool run(QSqlDatabase &db, const QString &sql, std::initializer_list<QVariant> values, QString *error,
         QSqlQuery *out = nullptr)
{
    QSqlQuery q(db);
    q.prepare(sql);
    for (const QVariant &v : values)
        q.addBindValue(v);
    if (!q.exec())
        return failed(q, error);
    if (out)
        *out = std::move(q);
    return true;
}
}

namespace {
// A name made only of spaces counts as empty. When both the name and the points are missing, the
// error names the missing name.
bool checked(const QString &name, const QVector<int> &points, QString *error)
{
    if (!name.trimmed().isEmpty() && !points.isEmpty())
        return true;
    if (error)
        *error = name.trimmed().isEmpty() ? QStringLiteral("a series needs a name") : QStringLiteral("a series needs points");
    return false;
}
}

// Returns the new row's id, or 0 on any failure. The name is stored trimmed, the points as text,
// the flag as 1 or 0, and created_at as local time in ISO form.
qint64 create(QSqlDatabase &db, const QString &name, const QVector<int> &points, bool addNewRaces, QString *error)
{
    if (!checked(name, points, error))
        return 0;
    QSqlQuery q(db);
    if (!run(db, QStringLiteral("INSERT INTO series (name, points, add_new_races, created_at) VALUES (?, ?, ?, ?)"),
             {name.trimmed(), pointsText(points), addNewRaces ? 1 : 0,
              QDateTime::currentDateTime().toString(Qt::ISODate)},
             error, &q))
        return 0;
    return q.lastInsertId().toLongLong();
}

bool update(QSqlDatabase &db, const Series &changed, QString *error)
{
    if (!checked(changed.name, changed.points, error))
        return false;
    QSqlQuery q(db);
    if (!run(db, QStringLiteral("UPDATE series SET name = ?, points = ?, add_new_races = ? WHERE id = ?"),
             {changed.name.trimmed(), pointsText(changed.points), changed.addNewRaces ? 1 : 0, changed.id}, error, &q))
        return false;
    // Zero affected rows means no series has that id, which is reported as an error.
    if (q.numRowsAffected() == 1)
        return true;
    if (error)
        *error = QStringLiteral("there is no series %1").arg(changed.id);
    return false;
}

bool addRace(QSqlDatabase &db, qint64 seriesId, qint64 raceId, QString *error)
{
    QSqlQuery q(db);
    // One query returns both counts, so a single row shows which id is missing. The series is
    // checked first.
    if (!run(db, QStringLiteral("SELECT (SELECT COUNT(*) FROM series WHERE id = ?), (SELECT COUNT(*) FROM races WHERE id = ?)"),
             {seriesId, raceId}, error, &q) || !q.next())
        return false;
    if (q.value(0).toInt() == 0 || q.value(1).toInt() == 0) {
        if (error)
            *error = q.value(0).toInt() == 0 ? QStringLiteral("there is no series %1").arg(seriesId)
                                             : QStringLiteral("there is no race %1").arg(raceId);
        return false;
    }
    // INSERT OR IGNORE skips a row that the table's constraints reject, and still returns true.
    return run(db, QStringLiteral("INSERT OR IGNORE INTO series_races (series_id, race_id) VALUES (?, ?)"),
               {seriesId, raceId}, error);
}

bool removeRace(QSqlDatabase &db, qint64 seriesId, qint64 raceId, QString *error)
{
    // Deleting a link that is not there still succeeds.
    return run(db, QStringLiteral("DELETE FROM series_races WHERE series_id = ? AND race_id = ?"), {seriesId, raceId},
               error);
}

bool addEvent(QSqlDatabase &db, qint64 seriesId, qint64 eventId, QString *error)
{
    QSqlQuery q(db);
    if (!run(db,
             QStringLiteral("SELECT (SELECT COUNT(*) FROM series WHERE id = ?),"
                            " (SELECT COUNT(*) FROM club_events WHERE id = ?)"),
             {seriesId, eventId}, error, &q)
        || !q.next())
        return false;
    if (q.value(0).toInt() == 0 || q.value(1).toInt() == 0) {
        if (error)
            *error = q.value(0).toInt() == 0 ? QStringLiteral("there is no series %1").arg(seriesId)
                                             : QStringLiteral("there is no event %1").arg(eventId);
        return false;
    }
    return run(db, QStringLiteral("INSERT OR IGNORE INTO series_events (series_id, event_id) VALUES (?, ?)"),
               {seriesId, eventId}, error);
}

bool removeEvent(QSqlDatabase &db, qint64 seriesId, qint64 eventId, QString *error)
{
    return run(db, QStringLiteral("DELETE FROM series_events WHERE series_id = ? AND event_id = ?"),
               {seriesId, eventId}, error);
}

bool remove(QSqlDatabase &db, qint64 seriesId, QString *error)
{
    // The links and the series row are deleted together, or not at all.
    if (!db.transaction()) {
        if (error)
            *error = db.lastError().text();
        return false;
    }
    // Links go first, then the series row. series_events is touched only where the table exists.
    // Any failure rolls back every delete, and the result is the commit's.
    if (!run(db, QStringLiteral("DELETE FROM series_races WHERE series_id = ?"), {seriesId}, error)
        || (archiverows::hasTable(db, QStringLiteral("series_events"))
            && !run(db, QStringLiteral("DELETE FROM series_events WHERE series_id = ?"), {seriesId}, error))
        || !run(db, QStringLiteral("DELETE FROM series WHERE id = ?"), {seriesId}, error)) {
        db.rollback();
        return false;
    }
    return db.commit();
}

QVector<Series> list(QSqlDatabase &db, QString *error)
{
    QVector<Series> out;
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT id, name, points, add_new_races FROM series ORDER BY id"))) {
        failed(q, error);
        return out;
    }
    while (q.next()) {
        Series s;
        s.id = q.value(0).toLongLong();
        s.name = q.value(1).toString();
        s.points = parsePoints(q.value(2).toString());
        s.addNewRaces = q.value(3).toInt() != 0;
        out.append(s);
    }
    const bool events = archiverows::hasTable(db, QStringLiteral("series_events")); // a file from before them has none
    // Each series costs one query for its races and, where the table exists, one for its events,
    // both in id order.
    for (Series &s : out) {
        QSqlQuery r(db);
        r.prepare(QStringLiteral("SELECT race_id FROM series_races WHERE series_id = ? ORDER BY race_id"));
        r.addBindValue(s.id);
        if (r.exec())
            while (r.next())
                s.races.append(r.value(0).toLongLong());
        if (!events)
            continue;
        QSqlQuery e(db);
        e.prepare(QStringLiteral("SELECT event_id FROM series_events WHERE series_id = ? ORDER BY event_id"));
        e.addBindValue(s.id);
        if (e.exec())
            while (e.next())
                s.events.append(e.value(0).toLongLong());
    }
    return out;
}

QVector<SeriesLine> standings(QSqlDatabase &db, qint64 seriesId, QString *error)
{
    // When list fails, its error is kept and not replaced by the "no series" text.
    const QVector<Series> all = list(db, error);
    const auto it = std::find_if(all.begin(), all.end(), [seriesId](const Series &s) { return s.id == seriesId; });
    if (it == all.end()) {
        if (error && error->isEmpty())
            *error = QStringLiteral("there is no series %1").arg(seriesId);
        return {};
    }
    // Keyed by driver name, so one name across races and events merges into one line. Lines
    // without a name are skipped in both loops.
    QMap<QString, SeriesLine> byDriver;
    for (qint64 raceId : it->races) {
        const auto race = raceresults::load(db, raceId, error);
        if (!race)
            return {};
        for (const DriverResult &d : race->drivers) {
            if (d.standing.driver.isEmpty())
                continue;
            SeriesLine &line = byDriver[d.standing.driver];
            line.driver = d.standing.driver;
            // Every appearance counts as a race, whether it scored or not.
            ++line.races;
            // Places without a lap earn nothing: a driver who never crossed did
            // not race; nor does a disqualified one.
            if (d.standing.laps > 0 && !d.standing.disqualified) {
                // Places beyond the points list earn 0. With points 10,8,6, fourth place earns 0,
                // and place 0 reads index -1, which also gives 0.
                line.points += it->points.value(d.standing.place - 1, 0);
                line.wins += d.standing.place == 1 ? 1 : 0;
            }
            // A best lap is told by its number, never by its time (0 ms may be one).
            if (d.standing.bestLap > 0 && (line.bestLap == 0 || d.standing.bestMs < line.bestMs)) {
                line.bestMs = d.standing.bestMs;
                line.bestRace = raceId;
                line.bestLap = d.standing.bestLap;
            }
        }
    }
    // Each event adds one race to every named driver in its standings.
    for (qint64 eventId : it->events) {
        const auto event = eventresults::load(db, eventId, error);
        if (!event)
            return {};
        // Each driver's best lap over the event's heats, by the races counted.
        QMap<QString, QPair<qint64, QPair<qint64, int>>> best; // driver -> (ms, (race, lap))
        for (const HeatRaces &h : event->heats) {
            // counted is the id of the heat's counted race. A value of 0 or less means the heat
            // has none and is skipped.
            if (h.counted <= 0)
                continue;
            const auto race = raceresults::load(db, h.counted, error);
            if (!race)
                return {};
            for (const DriverResult &d : race->drivers)
                if (d.standing.bestLap > 0
                    && (!best.contains(d.standing.driver) || d.standing.bestMs < best.value(d.standing.driver).first))
                    best.insert(d.standing.driver, {d.standing.bestMs, {h.counted, d.standing.bestLap}});
        }
        // Drivers are found by id in the event's run. A driver missing from it, or with no name,
        // is skipped.
        for (const EventStanding &st : event->run.standings()) {
            const EventDriver *driver = event->run.driver(st.driverId);
            if (!driver || driver->name.isEmpty())
                continue;
            SeriesLine &line = byDriver[driver->name];
            line.driver = driver->name;
            ++line.races;
            // As in a race: only those who raced and were not all disqualified score.
            if (st.heats > st.disqualified && st.place > 0) {
                line.points += it->points.value(st.place - 1, 0);
                line.wins += st.place == 1 ? 1 : 0;
            }
            const auto b = best.find(driver->name);
            // The event's best lap competes with the driver's best from earlier races and events,
            // and the faster one stays.
            if (b != best.end() && (line.bestLap == 0 || b->first < line.bestMs)) {
                line.bestMs = b->first;
                line.bestRace = b->second.first;
                line.bestLap = b->second.second;
            }
        }
    }
    QVector<SeriesLine> lines = byDriver.values();
    // Order: more points, then more wins, then drivers with a best lap before those without, then
    // the faster best lap, then name. For example, two drivers on 20 points and 1 win, with best
    // laps of 9.8 s and 10.1 s, rank in that order.
    std::sort(lines.begin(), lines.end(), [](const SeriesLine &a, const SeriesLine &b) {
        if (a.points != b.points)
            return a.points > b.points;
        if (a.wins != b.wins)
            return a.wins > b.wins;
        if ((a.bestLap > 0) != (b.bestLap > 0))
            return a.bestLap > 0; // no best lap last
        if (a.bestLap > 0 && a.bestMs != b.bestMs)
            return a.bestMs < b.bestMs;
        return a.driver < b.driver;
    });
    // Places run 1 to n in sorted order. Ties left after every key are split by name, so no two
    // lines share a place.
    for (int i = 0; i < lines.size(); ++i)
        lines[i].place = i + 1;
    return lines;
}
}
