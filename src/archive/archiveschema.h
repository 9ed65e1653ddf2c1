#pragma once
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace zvt {

// The race archive's schema: the steps that make it, version by version,
// and what a file of some version lacks against what those steps make
// (a table dropped, a column taken out by hand or by another program).
namespace archiveschema {

// The schema this program writes (PRAGMA user_version).
constexpr int currentVersion = 7;

// Brings a file of version `from` up to the current one, a transaction a
// step; false with SQLite's words (the failed step rolled back).
bool migrate(QSqlDatabase &db, int from, QString *error);

// What a file lacks against the schema of its version.
struct Missing {
    QStringList tables;  // "laps"
    QStringList columns; // "standings.mark"
    QStringList indexes; // made again quietly: no record is in an index
    // Tables and columns: what a race's records would be missing.
    bool anyRecords() const { return !tables.isEmpty() || !columns.isEmpty(); }
    bool isEmpty() const { return !anyRecords() && indexes.isEmpty(); }
    // The tables and columns: "laps, standings.mark"
    QString names() const;
};

// Compares the file's tables, columns and indexes with those the steps up
// to `version` make; false with SQLite's words when the file's schema
// cannot be read.
bool findMissing(QSqlDatabase &db, int version, Missing *missing, QString *error);

// Makes what is missing as the steps make it, in one transaction: a table
// (empty), a column with its type and default (a NOT NULL one without a
// default gets 0 or ''), an index. False with the reason and nothing
// changed when it cannot be done: a key column cannot be added to a table
// that has its rows, a name taken by something else.
bool repair(QSqlDatabase &db, int version, const Missing &missing, QString *error);
}
}
