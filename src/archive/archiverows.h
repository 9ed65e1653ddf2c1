#pragma once
#include "race/raceevents.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <initializer_list>

namespace zvt {

// Reading the archive's rows, shared by everyone who reads the file (the
// resume, the results).
namespace archiverows {
// The laps table's columns in the order lapOf() reads them.
QString lapColumns();
// The lap in the query's current row (selected with lapColumns() first);
// *clockMs gets the program's clock of it.
LapCount lapOf(const QSqlQuery &q, qint64 *clockMs = nullptr);
// A race's drivers, in row order, selected "row, car, driver, car_name,
// controller, flag".
QString entryColumns();
RaceEntry entryOf(const QSqlQuery &q);
// A text column is never NULL: an empty field binds as "".
QVariant text(const QString &s);
// Runs the prepared statement with these values; false with SQLite's words.
bool execWith(QSqlQuery &q, std::initializer_list<QVariant> values, QString *error);
// Runs one statement; false with SQLite's words.
bool exec(QSqlDatabase &db, const QString &sql, QString *error);
// False, with SQLite's words for the query that failed.
bool failed(const QSqlQuery &q, QString *error);
// The local time now, as the archive keeps times of day.
QString nowText();

// Whether the file has this table (a file of an older schema read as it
// is, on a read-only medium or by zvt-results, may lack newer ones).
bool hasTable(QSqlDatabase &db, const QString &table);
// A race's decisions, undos included, in the order made; false with
// SQLite's words. A row of an unknown kind (a newer program's) is skipped;
// a file from before decisions has none.
bool decisionsOf(QSqlDatabase &db, qint64 raceId, QVector<Decision> *out, QString *error);
// Writes a race's standings (none there before).
bool insertStandings(QSqlDatabase &db, qint64 raceId, const QVector<StandingLine> &standings, QString *error);
// Adds one decision of a race.
bool insertDecision(QSqlDatabase &db, qint64 raceId, const Decision &d, QString *error);
// Prepares sql (one "?", the race), binds the race and runs it; false with
// SQLite's words.
bool selectForRace(QSqlQuery &q, const QString &sql, qint64 raceId, QString *error);
}
}
