/*
 * Helpers that turn archive rows into race types and back over Qt's SQL classes, each giving
 * SQLite's error text through an optional out pointer. Reading pairs a column list (lapColumns,
 * entryColumns) with a decoder that reads values by position, so the two must change together.
 * Writing prepares one statement and runs it once per row through execWith, which binds values in
 * the order listed. hasTable lets decisionsOf read a file with no decisions table as a race with
 * no decisions.
 */
#include "archive/archiverows.h"

#include <QDateTime>
#include <QSqlError>
#include <QVariant>

namespace zvt::archiverows {

QVariant text(const QString &s)
{
    // A null QString is swapped for an empty one, so the NOT NULL text columns receive "" instead
    // of a null value.
    return s.isNull() ? QVariant(QStringLiteral("")) : QVariant(s);
}

bool exec(QSqlDatabase &db, const QString &sql, QString *error)
{
    QSqlQuery q(db);
    if (q.exec(sql))
        return true;
    if (error)
        *error = q.lastError().text();
    return false;
}

// It always returns false, so a caller can write "return failed(q, error);".
bool failed(const QSqlQuery &q, QString *error)
{
    if (error)
        *error = q.lastError().text();
    return false;
}

// Values bind by position in list order and must match the statement's "?" marks one for one;
// insertStandings reuses one prepared query this way for each row.
bool execWith(QSqlQuery &q, std::initializer_list<QVariant> values, QString *error)
{
    for (const QVariant &v : values)
        q.addBindValue(v);
    if (q.exec())
        return true;
    if (error)
        *error = q.lastError().text();
    return false;
}

QString nowText()
{
    return QDateTime::currentDateTime().toString(Qt::ISODate);
}

QString lapColumns()
{
    return QStringLiteral("row, lap, car, lap_ms, cu_timer_ms, race_ms, clock_ms, total_ms, fuel, place, after_pause,"
                          " after_clock_restart, after_resume, personal_best, out");
}

// Values are read by index 0 to 14 in lapColumns order. clock_ms (index 6) has no field in
// LapCount, so it goes out only through clockMs, when the caller asks for it.
LapCount lapOf(const QSqlQuery &q, qint64 *clockMs)
{
    LapCount l;
    l.row = q.value(0).toInt();
    l.lap = q.value(1).toInt();
    l.car = q.value(2).toInt();
    l.lapMs = q.value(3).toLongLong();
    l.cuTimerMs = q.value(4).toLongLong();
    l.raceMs = q.value(5).toLongLong();
    if (clockMs)
        *clockMs = q.value(6).toLongLong();
    l.totalMs = q.value(7).toLongLong();
    l.fuel = q.value(8).toInt();
    l.place = q.value(9).toInt();
    // The flags are stored as integers, and any value other than 0 reads as true.
    l.afterPause = q.value(10).toInt() != 0;
    l.afterClockRestart = q.value(11).toInt() != 0;
    l.afterResume = q.value(12).toInt() != 0;
    l.personalBest = q.value(13).toInt() != 0;
    l.out = q.value(14).toInt() != 0;
    return l;
}

QString entryColumns()
{
    return QStringLiteral("row, car, driver, car_name, controller, flag");
}

RaceEntry entryOf(const QSqlQuery &q)
{
    // The braces fill RaceEntry in member order, which must line up with the column order that
    // entryColumns gives.
    return {q.value(0).toInt(), q.value(1).toInt(), q.value(2).toString(), q.value(3).toString(),
            q.value(4).toString(), q.value(5).toString()};
}

bool hasTable(QSqlDatabase &db, const QString &table)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?"));
    q.addBindValue(table);
    // A query that fails also gives false, so a schema that cannot be read looks the same as a
    // missing table.
    return q.exec() && q.next();
}

bool decisionsOf(QSqlDatabase &db, qint64 raceId, QVector<Decision> *out, QString *error)
{
    // With no table, this returns true and leaves out untouched.
    if (!hasTable(db, QStringLiteral("decisions")))
        return true;
    QSqlQuery q(db);
    if (!selectForRace(q,
                       QStringLiteral("SELECT id, kind, row, car, lap, ms, laps, median_ms, reason, race_ms, decided_by,"
                                      " undoes FROM decisions WHERE race_id = ? ORDER BY id"),
                       raceId, error))
        return false;
    while (q.next()) {
        const auto kind = decisionKindOf(q.value(1).toString());
        // Rows of a kind this program does not know are skipped without failing the read.
        if (!kind)
            continue;
        Decision d;
        d.id = q.value(0).toInt();
        d.kind = *kind;
        d.row = q.value(2).toInt();
        d.car = q.value(3).toInt();
        d.lap = q.value(4).toInt();
        d.ms = q.value(5).toLongLong();
        d.laps = q.value(6).toInt();
        d.medianMs = q.value(7).toLongLong();
        d.reason = q.value(8).toString();
        d.raceMs = q.value(9).toLongLong();
        d.by = decisionByOf(q.value(10).toString());
        d.undoes = q.value(11).toInt();
        out->append(d);
    }
    return true;
}

bool insertStandings(QSqlDatabase &db, qint64 raceId, const QVector<StandingLine> &standings, QString *error)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("INSERT INTO standings (race_id, place, row, driver, car_name, laps, total_ms,"
                             " best_ms, best_lap, out, mark, disqualified) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    // The loop stops at the first row that fails. Rows already written stay unless the caller's
    // transaction rolls them back.
    for (const StandingLine &l : standings)
        if (!execWith(q,
                      {raceId, l.place, l.row, text(l.driver), text(l.carName), l.laps, l.totalMs, l.bestMs,
                       l.bestLap, l.out ? 1 : 0, text(l.mark), l.disqualified ? 1 : 0},
                      error))
            return false;
    return true;
}

bool insertDecision(QSqlDatabase &db, qint64 raceId, const Decision &d, QString *error)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("INSERT INTO decisions (race_id, id, kind, row, car, lap, ms, laps, median_ms, reason,"
                             " race_ms, decided_by, undoes, decided_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    // decided_at records when the row is written, not the decision's race time, which goes in
    // race_ms.
    return execWith(q,
                    {raceId, d.id, decisionKindWord(d.kind), d.row, d.car, d.lap, d.ms, d.laps, d.medianMs,
                     text(d.reason), d.raceMs, decisionByWord(d.by), d.undoes, nowText()},
                    error);
}

bool selectForRace(QSqlQuery &q, const QString &sql, qint64 raceId, QString *error)
{
    // Forward-only suits readers that step through the rows once.
    q.setForwardOnly(true);
    q.prepare(sql);
    q.addBindValue(raceId);
    if (q.exec())
        return true;
    if (error)
        *error = q.lastError().text();
    return false;
}
}
