/*
 * Writes and reads a team race's rows: one teams JSON row per race and its numbered driver
 * changes. Reading gives nothing when either table is missing or the race has no teams row. The
 * changes come back in the order they were numbered.
 */
#include "archive/teamrows.h"
#include "archive/archiverows.h"

#include <QSqlQuery>
#include <QVariant>

namespace zvt::teamrows {

bool insertTeams(QSqlDatabase &db, qint64 raceId, const QByteArray &json, QString *error)
{
    QSqlQuery q(db);
    // OR REPLACE swaps out any row that clashes with the new one, so a later save of the teams
    // takes the place of the earlier one.
    q.prepare(QStringLiteral("INSERT OR REPLACE INTO race_teams (race_id, teams_json) VALUES (?, ?)"));
    return archiverows::execWith(q, {raceId, QString::fromUtf8(json)}, error);
}

bool insertChange(QSqlDatabase &db, qint64 raceId, const Change &change, QString *error)
{
    QSqlQuery q(db);
    // The id is the race's highest plus one, taken in the same statement. With no changes yet, MAX
    // is NULL, COALESCE gives 0, and the id is 1; ids 1 and 2 give 3. The race id is bound twice:
    // once for the value and once for the WHERE.
    q.prepare(QStringLiteral("INSERT INTO race_team_changes (race_id, id, race_ms, row, driver)"
                             " SELECT ?, COALESCE(MAX(id), 0) + 1, ?, ?, ? FROM race_team_changes WHERE race_id = ?"));
    return archiverows::execWith(q, {raceId, change.raceMs, change.row, change.driver, raceId}, error);
}

std::optional<Kept> teamsOf(QSqlDatabase &db, qint64 raceId, QString *error)
{
    if (error)
        error->clear();
    if (!archiverows::hasTable(db, QStringLiteral("race_teams"))
        || !archiverows::hasTable(db, QStringLiteral("race_team_changes")))
        return std::nullopt;
    QSqlQuery q(db);
    if (!archiverows::selectForRace(q, QStringLiteral("SELECT teams_json FROM race_teams WHERE race_id = ?"), raceId,
                                    error))
        return std::nullopt;
    // No teams row means the race was no team race: the result is nullopt with error still empty.
    if (!q.next())
        return std::nullopt;
    Kept kept;
    kept.teamsJson = q.value(0).toString().toUtf8();
    q.finish();
    if (!archiverows::selectForRace(
            q, QStringLiteral("SELECT race_ms, row, driver FROM race_team_changes WHERE race_id = ? ORDER BY id"),
            raceId, error))
        return std::nullopt;
    while (q.next())
        kept.changes.append({q.value(0).toLongLong(), q.value(1).toInt(), q.value(2).toInt()});
    return kept;
}
}
