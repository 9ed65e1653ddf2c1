#pragma once
#include "event/teamstints.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QVector>

namespace zvt {

// A team of an endurance race: one car (a board row 1..6, raced with that
// row's controller), a name and 2 to 4 drivers; the first listed starts.
struct Team {
    QString name;
    int row = 0;
    QStringList drivers;
};

// The teams of a race and the stint rules that mark a stint too short or
// too long.
struct TeamSetup {
    QVector<Team> teams;
    StintRules rules;

    // The team on a board row; null when no team drives it.
    const Team *teamOnRow(int row) const;
};

// A driver change as the race director marked it: from raceMs on, the
// team's driver at index `driver` (0 for the first listed) drives the car
// of board row `row`.
struct TeamChange {
    qint64 raceMs = 0;
    int row = 0;
    int driver = 0;
};

namespace teamsetup {
constexpr int leastDrivers = 2;
constexpr int mostDrivers = 4;
constexpr int longestName = 255;

// Why the setup cannot run a race (empty: it can): no team; a name missing,
// longer than 255 characters or with a tab or line break; a row outside 1..6
// or taken twice; fewer than 2 or more than 4 drivers; a stint rule below 0;
// a least stint above the most.
QString problem(const TeamSetup &setup);
// Why a change does not fit the setup (empty: it does): no team on the row,
// no such driver, a race time below 0.
QString changeProblem(const TeamSetup &setup, const TeamChange &change);

// The teams (and the changes, where given) as JSON, schema "zvt-teams":
//   {"schema": "zvt-teams", "version": 1,
//    "teams": [{"name": "Blue", "row": 1, "drivers": ["Ann", "Bob"]}, ...],
//    "rules": {"leastStintMinutes": 5, "mostStintMinutes": 20},
//    "changes": [{"raceMs": 600000, "row": 1, "driver": 1}, ...]}
// The rules' minutes may have decimals; 0 or left out: no such rule. A
// change's driver is his index in the team's drivers, 0 for the first.
QJsonObject toJson(const TeamSetup &setup, const QVector<TeamChange> &changes = {});
// Reads what toJson writes (schema and version may be left out); refused
// with the reason, nothing half read: a field missing or of the wrong kind,
// a setup that cannot run, a change that does not fit it. `changes` may be
// null where none are wanted.
bool fromJson(const QJsonObject &json, TeamSetup *setup, QVector<TeamChange> *changes, QString *error);
}
}
