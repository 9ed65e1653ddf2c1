/*
 * Reads back a race that was cut off while running. It finds the newest race still marked running
 * and marks any older ones interrupted. From that race's rows it rebuilds the start settings,
 * entries, laps, crossings, outs, stops and decisions it can go on from. Each reader takes an open
 * connection and reports failure through an error string that may be null.
 */
#include "archive/archivereader.h"
#include "archive/archiverows.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace zvt::archivereader {
namespace {
// Copies the query's error text when a string was given and returns false, so a caller can write
// exec() || fail(q, error).
bool fail(const QSqlQuery &q, QString *error)
{
    if (error)
        *error = q.lastError().text();
    return false;
}

// Maps a stored reason word back to its enum; any other word, an empty one included, counts as
// Finished.
RaceEvents::OutReason outReasonOf(const QString &word)
{
    if (word == QLatin1String("too slow"))
        return RaceEvents::OutReason::TooSlow;
    if (word == QLatin1String("too fast"))
        return RaceEvents::OutReason::TooFast;
    if (word == QLatin1String("no crossing"))
        return RaceEvents::OutReason::NoCrossing;
    return RaceEvents::OutReason::Finished;
}
}

std::optional<CutOffRace> newestCutOffRace(QSqlDatabase &db, QString *error)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // Newest first by id: the first row is the race to offer, and every later row is an older run
    // that was also left running.
    if (!q.exec(QStringLiteral("SELECT id, started_at, mode_entry, mode_word FROM races"
                               " WHERE status = 'running' ORDER BY id DESC"))) {
        fail(q, error);
        return std::nullopt;
    }
    std::optional<CutOffRace> newest;
    QList<qint64> older;
    while (q.next()) {
        if (newest) {
            older << q.value(0).toLongLong();
            continue;
        }
        CutOffRace r;
        r.id = q.value(0).toLongLong();
        r.startedAt = q.value(1).toString();
        r.modeEntry = q.value(2).toInt();
        r.modeWord = q.value(3).toString();
        newest = r;
    }
    // Older running races are marked interrupted, so only the newest is offered; a failed update
    // here is not reported.
    for (qint64 id : older)
        setStatus(db, id, QStringLiteral("interrupted"));
    if (!newest)
        return std::nullopt;
    QSqlQuery m(db);
    // Leader laps are the highest lap in laps. Race time is the later of the newest lap and the
    // newest event, each 0 when there are none: lap 12 at 300000 ms and a pause at 305000 ms give
    // 12 and 305000.
    m.prepare(QStringLiteral("SELECT (SELECT COALESCE(MAX(lap), 0) FROM laps WHERE race_id = :id),"
                             " MAX((SELECT COALESCE(MAX(race_ms), 0) FROM laps WHERE race_id = :id),"
                             "     (SELECT COALESCE(MAX(race_ms), 0) FROM events WHERE race_id = :id))"));
    m.bindValue(QStringLiteral(":id"), newest->id);
    // If this query fails, the race is still returned, with leaderLaps and raceMs left as the
    // struct sets them.
    if (m.exec() && m.next()) {
        newest->leaderLaps = m.value(0).toInt();
        newest->raceMs = m.value(1).toLongLong();
    }
    return newest;
}

namespace {
// Pauses and holds, for the race clock and the pauses still to be taken off
// the cars' next laps when the race goes on.
void addStop(ResumePoint &p, const QString &kind, const QString &reason, qint64 raceMs, qint64 clockMs)
{
    // Pause and hold open a stop. takenOff marks the stops whose length comes off the cars' next
    // laps: a pause, or a hold because the CU stopped.
    if (kind == QLatin1String("pause") || kind == QLatin1String("hold")) {
        ResumePoint::Stop s;
        s.raceMs = raceMs;
        s.clockMs = clockMs;
        s.takenOff = kind == QLatin1String("pause") || reason == QLatin1String("cu stopped");
        p.stops.append(s);
    } else if (kind == QLatin1String("continue") || kind == QLatin1String("hold end")) {
        // Only the newest stop is closed, and only while it is still open (endClockMs below 0).
        if (!p.stops.isEmpty() && p.stops.last().endClockMs < 0)
            p.stops.last().endClockMs = clockMs;
    } else if (kind == QLatin1String("resumed")) {
        // The race went on from its newest crossing: what the earlier run
        // saw after it did not happen in this one, and a stop the cut ended
        // is over, its length unknown.
        while (!p.stops.isEmpty() && p.stops.last().raceMs > raceMs)
            p.stops.removeLast();
        // A stop still open gets its start as its end, so its length counts as zero.
        for (ResumePoint::Stop &s : p.stops)
            if (s.endClockMs < 0)
                s.endClockMs = s.clockMs;
    }
}
}

std::optional<ResumePoint> resumePoint(QSqlDatabase &db, qint64 raceId, QString *error)
{
    ResumePoint p;
    QSqlQuery q(db);
    if (!archiverows::selectForRace(q,
                                    QStringLiteral("SELECT mode_entry, mode_word, target_laps, laps_text, race_time_ms,"
                                                   " knockout, knockout_min_ms, knockout_max_ms, end_mode FROM races"
                                                   " WHERE id = ?"),
                                    raceId, error))
        return std::nullopt;
    if (!q.next()) {
        if (error)
            *error = QStringLiteral("race %1 is not in the archive").arg(raceId);
        return std::nullopt;
    }
    RaceStart &s = p.start;
    s.modeEntry = q.value(0).toInt();
    s.modeWord = q.value(1).toString();
    s.targetLaps = q.value(2).toInt();
    s.lapsText = q.value(3).toString();
    s.raceTimeMs = q.value(4).toLongLong();
    s.settings.knockout = q.value(5).toInt() != 0;
    s.settings.knockoutMinMs = q.value(6).toLongLong();
    s.settings.knockoutMaxMs = q.value(7).toLongLong();
    s.settings.endMode = q.value(8).toInt();
    // A race without a race time or a mode cannot go on, so it is refused instead of rebuilt.
    if (s.raceTimeMs <= 0 || s.modeWord.isEmpty()) {
        if (error)
            *error = QStringLiteral("race %1 has no race time or mode").arg(raceId);
        return std::nullopt;
    }

    if (!archiverows::selectForRace(
            q, QStringLiteral("SELECT %1 FROM entries WHERE race_id = ? ORDER BY row").arg(archiverows::entryColumns()),
            raceId, error))
        return std::nullopt;
    while (q.next())
        s.entries.append(archiverows::entryOf(q));

    if (!archiverows::selectForRace(
            q, QStringLiteral("SELECT %1 FROM laps WHERE race_id = ? ORDER BY row, lap").arg(archiverows::lapColumns()),
            raceId, error))
        return std::nullopt;
    while (q.next()) {
        qint64 clockMs = 0;
        const LapCount l = archiverows::lapOf(q, &clockMs);
        // The lap with the greatest race time sets the resume point; with >=, an equal time in a
        // later row wins.
        if (l.raceMs >= p.raceMs) {
            p.raceMs = l.raceMs;
            p.clockMs = clockMs;
        }
        p.laps.append(l);
    }

    if (!archiverows::selectForRace(q,
                                    QStringLiteral("SELECT kind, row, car, reason, cu_timer_ms, race_ms, clock_ms"
                                                   " FROM events WHERE race_id = ? ORDER BY id"),
                                    raceId, error))
        return std::nullopt;
    // Events come in id order, so stops open and close in the order they were written.
    while (q.next()) {
        const QString kind = q.value(0).toString();
        const qint64 raceMs = q.value(5).toLongLong();
        if (kind == QLatin1String("started"))
            p.started.append({q.value(1).toInt(), q.value(2).toInt(), q.value(4).toLongLong(), raceMs});
        else if (kind == QLatin1String("out"))
            p.outs.append({q.value(1).toInt(), outReasonOf(q.value(3).toString()), raceMs});
        else
            addStop(p, kind, q.value(3).toString(), raceMs, q.value(6).toLongLong());
        // The newest crossing or lap sets where the race goes on; a cut-off
        // note or a pause after it does not move the clock on.
        if (kind == QLatin1String("started") || kind == QLatin1String("out")) {
            if (raceMs >= p.raceMs) {
                p.raceMs = raceMs;
                p.clockMs = q.value(6).toLongLong();
            }
        }
    }
    // The query is finished before decisionsOf runs its own query on the same connection.
    q.finish();
    if (!archiverows::decisionsOf(db, raceId, &p.decisions, error))
        return std::nullopt;
    return p;
}

bool setStatus(QSqlDatabase &db, qint64 raceId, const QString &status, QString *error)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("UPDATE races SET status = ? WHERE id = ?"));
    q.addBindValue(status);
    q.addBindValue(raceId);
    // True on success; on failure the error text is set when asked for. An id with no row still
    // succeeds, because an UPDATE that changes nothing is no error.
    return q.exec() || fail(q, error);
}
}
