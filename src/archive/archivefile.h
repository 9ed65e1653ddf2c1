#pragma once
#include "archive/archiveschema.h"

#include <QSqlDatabase>
#include <QString>

namespace zvt {

// The race archive's database file: opening a connection to it, creating
// and migrating the schema, making again what an incomplete one lacks, and
// keeping a damaged file aside.
namespace archivefile {

// The schema this program writes (PRAGMA user_version).
constexpr int schemaVersion = archiveschema::currentVersion;

enum class OpenState {
    Ready,       // open, current schema, writable
    ReadOnly,    // open for reading only: written by a newer version, or a file that refuses writes
                 // (read-only medium, immutable, no write permission)
    Unavailable, // could not be opened (locked, no permission, ...): see message
};

struct OpenResult {
    OpenState state = OpenState::Unavailable;
    QString message;     // why it is not Ready, or what was repaired (English, for logs and notices)
    QString brokenCopy;  // a damaged file was moved here and a new one started
    QString missing;     // the tables and columns the file lacked ("laps, standings.mark")
    QString repairCopy;  // they were made again; the file as it was is kept here
    int foundVersion = 0;
};

struct OpenOptions {
    int busyTimeoutMs = 2000;   // waiting for another process's lock
    bool readOnlyMedium = false; // open as a read-only medium would (tests)
    int maxPageCount = 0;       // > 0: a size limit, as a full disk would set (tests)
};

// Opens (creating, migrating, or setting aside a damaged file as
// "races.db.broken-<date>") the archive at path under the connection name,
// in the calling thread. A file that lacks tables or columns of its version
// gets them again once a copy of it is kept as
// "races.db.before-repair-<date>"; when that cannot be done it is set aside
// as a damaged one is. The connection is added even when it fails; remove
// it with close().
OpenResult open(const QString &path, const QString &connection, const OpenOptions &options = {});
void close(const QString &connection);

// SQLite's result code of an error (5 busy, 8 read-only, 11 corrupt,
// 13 full, 26 not a database); 0 when it has none.
int sqliteCode(const class QSqlError &error);
}
}
