/*
 * Rebuilds a kept team race from the archive: the teams' JSON and change rows through teamrows,
 * the race's laps by SQL, and standings computed from them.
 */
#include "teams/keptteams.h"
#include "archive/archiverows.h"
#include "archive/teamrows.h"

#include <QJsonDocument>

namespace zvt {

std::optional<KeptTeamRace> loadKeptTeamRace(QSqlDatabase &db, qint64 raceId, QString *error)
{
    QString why;
    const std::optional<teamrows::Kept> kept = teamrows::teamsOf(db, raceId, &why);
    // Passed on even when empty: a race without teams gives nothing and an empty reason.
    if (error)
        *error = why;
    if (!kept)
        return std::nullopt;
    KeptTeamRace race;
    QJsonParseError parsed{};
    const QJsonDocument doc = QJsonDocument::fromJson(kept->teamsJson, &parsed);
    if (!doc.isObject()) {
        if (error)
            *error = QStringLiteral("race %1's teams are no JSON object: %2").arg(raceId).arg(parsed.errorString());
        return std::nullopt;
    }
    // Changes are taken from the kept rows below, not from the JSON.
    if (!teamsetup::fromJson(doc.object(), &race.setup, nullptr, &why)) {
        if (error)
            *error = QStringLiteral("race %1's teams: %2").arg(raceId).arg(why);
        return std::nullopt;
    }
    for (const teamrows::Change &c : kept->changes) {
        const TeamChange change{c.raceMs, c.row, c.driver};
        // A change that does not fit the teams read is dropped rather than failing the whole race.
        if (teamsetup::changeProblem(race.setup, change).isEmpty())
            race.changes.append(change);
    }
    QVector<LapCount> laps;
    QSqlQuery q(db);
    // Laps are ordered by row, then by lap number, before they go to teamStandings.
    if (!archiverows::selectForRace(
            q, QStringLiteral("SELECT %1 FROM laps WHERE race_id = ? ORDER BY row, lap").arg(archiverows::lapColumns()),
            raceId, &why)) {
        if (error)
            *error = why;
        return std::nullopt;
    }
    while (q.next())
        laps.append(archiverows::lapOf(q));
    race.standings = teamStandings(race.setup, race.changes, laps);
    return race;
}
}
