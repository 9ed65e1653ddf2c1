#pragma once
#include <QSqlDatabase>
#include <QString>

namespace zvt {

// The race archive's database file: opening a connection to it, creating
// and migrating the schema, and keeping a damaged file aside.
namespace archivefile {

// The schema this program writes (PRAGMA user_version).
constexpr int schemaVersion = 3;

enum class OpenState {
    Ready,       // open, current schema, writable
    ReadOnly,    // open for reading only: written by a newer version, or on a read-only medium
    Unavailable, // could not be opened (locked, no permission, ...): see message
};

struct OpenResult {
    OpenState state = OpenState::Unavailable;
    QString message;     // why it is not Ready (English, for logs and notices)
    QString brokenCopy;  // a damaged file was moved here and a new one started
    int foundVersion = 0;
};

struct OpenOptions {
    int busyTimeoutMs = 2000;   // waiting for another process's lock
    bool readOnlyMedium = false; // open as a read-only medium would (tests)
    int maxPageCount = 0;       // > 0: a size limit, as a full disk would set (tests)
};

// Opens (creating, migrating, or setting aside a damaged file as
// "races.db.broken-<date>") the archive at path under the connection name,
// in the calling thread. The connection is added even when it fails; remove
// it with close().
OpenResult open(const QString &path, const QString &connection, const OpenOptions &options = {});
void close(const QString &connection);

// SQLite's result code of an error (5 busy, 8 read-only, 11 corrupt,
// 13 full, 26 not a database); 0 when it has none.
int sqliteCode(const class QSqlError &error);
}
}
