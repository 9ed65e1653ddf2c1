#pragma once
#include "teams/teamstandings.h"

#include <QSqlDatabase>
#include <optional>

namespace zvt {

// A team race as the race archive keeps it.
struct KeptTeamRace {
    TeamSetup setup;
    QVector<TeamChange> changes;     // in the order marked
    QVector<TeamStanding> standings; // from the race's laps as kept
};

// A kept race's teams and their standings, for the results (on a
// connection the caller opened; read-only is enough). Empty with *error
// empty when the race was no team race (or the file is from before team
// races); empty with the reason when its teams cannot be read (a damaged or
// hand-edited record). A kept change that does not fit the teams is left out.
std::optional<KeptTeamRace> loadKeptTeamRace(QSqlDatabase &db, qint64 raceId, QString *error = nullptr);
}
