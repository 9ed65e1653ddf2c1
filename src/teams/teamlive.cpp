/*
 * Serializes the running team race's standings into a JSON object for the live page, adding the
 * name of each team's current driver.
 */
#include "teams/teamlive.h"
#include "teams/teamrace.h"

#include <QJsonArray>

namespace zvt {
QJsonObject teamLiveJson(const TeamRace &race)
{
    QJsonArray teams;
    for (const TeamStanding &t : race.standings()) {
        const Team *team = race.setup().teamOnRow(t.row);
        // Place is 0 until the team has a lap; an out-of-range driver index gives an empty name.
        teams.append(QJsonObject{{"place", t.laps > 0 ? t.place : 0},
                                 {"name", t.name},
                                 {"row", t.row},
                                 {"driver", team ? team->drivers.value(t.driverInCar) : QString()},
                                 {"laps", t.laps},
                                 {"pits", int(t.pitStops.size())},
                                 {"pitMs", t.pitMs}});
    }
    return {{"running", race.running()}, {"teams", teams}};
}
}
