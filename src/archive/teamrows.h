#pragma once
#include <QByteArray>
#include <QSqlDatabase>
#include <QString>
#include <QVector>
#include <optional>

namespace zvt {

// A team race's rows: its teams (as JSON the archive does not read) and the
// race director's driver changes in the order marked. Written by the
// archive's writer, read back for a resume and for the results.
namespace teamrows {

struct Change {
    qint64 raceMs = 0;
    int row = 0;
    int driver = 0; // his index in the team's drivers
};

struct Kept {
    QByteArray teamsJson;
    QVector<Change> changes; // in the order marked
};

// The race's teams, in place of any it had.
bool insertTeams(QSqlDatabase &db, qint64 raceId, const QByteArray &json, QString *error);
// A change after the race's others (numbered on from its highest).
bool insertChange(QSqlDatabase &db, qint64 raceId, const Change &change, QString *error);
// Empty with *error empty: the race was no team race (or the file is from
// before team races); empty with *error set: SQLite's words.
std::optional<Kept> teamsOf(QSqlDatabase &db, qint64 raceId, QString *error);
}
}
