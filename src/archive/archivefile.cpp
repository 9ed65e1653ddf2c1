#include "archive/archivefile.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <functional>
#include <vector>

namespace zvt::archivefile {
namespace {

constexpr int kCorrupt = 11;
constexpr int kNotADatabase = 26;

bool exec(QSqlDatabase &db, const QString &sql, QString *error)
{
    QSqlQuery q(db);
    if (q.exec(sql))
        return true;
    if (error)
        *error = q.lastError().text();
    return false;
}

// Version n to n + 1, one per step; a new version adds one and never edits
// an old step: a file of any older version is brought up step by step.
const std::vector<std::vector<const char *>> &migrations()
{
    static const std::vector<std::vector<const char *>> steps{
        // 0 -> 1: the first schema.
        {
            "CREATE TABLE races ("
            " id INTEGER PRIMARY KEY,"
            " started_at TEXT NOT NULL,"      // local time, ISO 8601
            " mode_entry INTEGER NOT NULL,"   // 1 training, 3 single, 4 serial
            " mode_word TEXT NOT NULL,"
            " target_laps INTEGER NOT NULL,"  // 0: no lap limit
            " laps_text TEXT NOT NULL,"
            " race_time_ms INTEGER NOT NULL,"
            " knockout INTEGER NOT NULL,"
            " knockout_min_ms INTEGER NOT NULL,"
            " knockout_max_ms INTEGER NOT NULL,"
            " end_mode INTEGER NOT NULL,"
            " status TEXT NOT NULL,"          // running, ended, abandoned, interrupted, not kept
            " ended_at TEXT,"
            " end_race_ms INTEGER)",
            "CREATE TABLE entries ("
            " race_id INTEGER NOT NULL REFERENCES races(id),"
            " row INTEGER NOT NULL, car INTEGER NOT NULL, driver TEXT NOT NULL,"
            " car_name TEXT NOT NULL, controller TEXT NOT NULL, flag TEXT NOT NULL,"
            " PRIMARY KEY (race_id, row)) WITHOUT ROWID",
            "CREATE TABLE laps ("
            " race_id INTEGER NOT NULL REFERENCES races(id),"
            " row INTEGER NOT NULL, lap INTEGER NOT NULL, car INTEGER NOT NULL,"
            " lap_ms INTEGER NOT NULL, cu_timer_ms INTEGER NOT NULL, race_ms INTEGER NOT NULL,"
            " clock_ms INTEGER NOT NULL, total_ms INTEGER NOT NULL, fuel INTEGER NOT NULL,"
            " place INTEGER NOT NULL, after_pause INTEGER NOT NULL, after_clock_restart INTEGER NOT NULL,"
            " after_resume INTEGER NOT NULL, personal_best INTEGER NOT NULL, out INTEGER NOT NULL,"
            " PRIMARY KEY (race_id, row, lap)) WITHOUT ROWID",
            // started, out, pause, continue, hold, hold end, cut off, resumed
            "CREATE TABLE events ("
            " id INTEGER PRIMARY KEY, race_id INTEGER NOT NULL REFERENCES races(id),"
            " kind TEXT NOT NULL, row INTEGER, car INTEGER, reason TEXT, cu_timer_ms INTEGER,"
            " race_ms INTEGER NOT NULL, clock_ms INTEGER NOT NULL)",
            "CREATE INDEX events_by_race ON events(race_id)",
            "CREATE TABLE standings ("
            " race_id INTEGER NOT NULL REFERENCES races(id), place INTEGER NOT NULL,"
            " row INTEGER NOT NULL, driver TEXT NOT NULL, car_name TEXT NOT NULL,"
            " laps INTEGER NOT NULL, total_ms INTEGER NOT NULL, best_ms INTEGER NOT NULL,"
            " best_lap INTEGER NOT NULL, out INTEGER NOT NULL,"
            " PRIMARY KEY (race_id, place)) WITHOUT ROWID",
            "CREATE INDEX races_by_status ON races(status)",
        },
        // 1 -> 2: series of races with their points tables.
        {
            "CREATE TABLE series ("
            " id INTEGER PRIMARY KEY, name TEXT NOT NULL UNIQUE,"
            " points TEXT NOT NULL,"               // points by place, "10,8,6,5,4,3"
            " add_new_races INTEGER NOT NULL,"     // every race ended from now on joins it
            " created_at TEXT NOT NULL)",
            "CREATE TABLE series_races ("
            " series_id INTEGER NOT NULL REFERENCES series(id), race_id INTEGER NOT NULL REFERENCES races(id),"
            " PRIMARY KEY (series_id, race_id)) WITHOUT ROWID",
        },
        // 2 -> 3: the race director's decisions; the standings with their marks.
        {
            "CREATE TABLE decisions ("
            " race_id INTEGER NOT NULL REFERENCES races(id), id INTEGER NOT NULL,"
            " kind TEXT NOT NULL,"                 // add lap, strike lap, time penalty, ... undo
            " row INTEGER NOT NULL, car INTEGER NOT NULL, lap INTEGER NOT NULL,"
            " ms INTEGER NOT NULL, laps INTEGER NOT NULL, median_ms INTEGER NOT NULL,"
            " reason TEXT NOT NULL, race_ms INTEGER NOT NULL,"
            " decided_by TEXT NOT NULL,"           // director, rule
            " undoes INTEGER NOT NULL, decided_at TEXT NOT NULL,"
            " PRIMARY KEY (race_id, id)) WITHOUT ROWID",
            "ALTER TABLE standings ADD COLUMN mark TEXT NOT NULL DEFAULT ''",
            "ALTER TABLE standings ADD COLUMN disqualified INTEGER NOT NULL DEFAULT 0",
        },
    };
    return steps;
}

bool migrate(QSqlDatabase &db, int from, QString *error)
{
    for (int v = from; v < schemaVersion; ++v) {
        if (!db.transaction()) {
            *error = db.lastError().text();
            return false;
        }
        for (const char *sql : migrations().at(size_t(v))) {
            if (!exec(db, QString::fromLatin1(sql), error)) {
                db.rollback();
                return false;
            }
        }
        if (!exec(db, QStringLiteral("PRAGMA user_version = %1").arg(v + 1), error) || !db.commit()) {
            if (error->isEmpty())
                *error = db.lastError().text();
            db.rollback();
            return false;
        }
    }
    return true;
}

// A damaged file goes aside with its journal; nothing is deleted.
QString setAside(const QString &path)
{
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString target = path + QStringLiteral(".broken-") + stamp;
    for (int n = 2; QFileInfo::exists(target); ++n)
        target = path + QStringLiteral(".broken-%1-%2").arg(stamp).arg(n);
    if (!QFile::rename(path, target))
        return QString();
    for (const char *suffix : {"-wal", "-shm"}) {
        const QString side = path + QLatin1String(suffix);
        if (QFileInfo::exists(side))
            QFile::rename(side, target + QLatin1String(suffix));
    }
    return target;
}

OpenResult openOnce(const QString &path, const QString &connection, const OpenOptions &options, bool *damaged)
{
    OpenResult r;
    *damaged = false;
    QSqlDatabase db = QSqlDatabase::contains(connection) ? QSqlDatabase::database(connection, false)
                                                         : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
    db.setDatabaseName(path);
    QString opts = QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(options.busyTimeoutMs);
    if (options.readOnlyMedium)
        opts += QStringLiteral(";QSQLITE_OPEN_READONLY");
    db.setConnectOptions(opts);
    if (!db.open()) {
        r.message = db.lastError().text();
        return r;
    }
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("PRAGMA user_version")) || !q.next()) {
        const int code = sqliteCode(q.lastError());
        *damaged = code == kNotADatabase || code == kCorrupt;
        r.message = q.lastError().text();
        return r;
    }
    r.foundVersion = q.value(0).toInt();
    q.finish();
    if (r.foundVersion > schemaVersion) {
        // Never change what a newer program wrote.
        db.close();
        db.setConnectOptions(opts + (options.readOnlyMedium ? QString() : QStringLiteral(";QSQLITE_OPEN_READONLY")));
        db.open();
        r.state = OpenState::ReadOnly;
        r.message = QStringLiteral("written by a newer version of the program, schema %1; this one knows %2")
                        .arg(r.foundVersion)
                        .arg(schemaVersion);
        return r;
    }
    if (options.readOnlyMedium) {
        r.state = r.foundVersion == schemaVersion ? OpenState::ReadOnly : OpenState::Unavailable;
        r.message = QStringLiteral("the file is read-only");
        return r;
    }
    QString error;
    // WAL: a commit is one append; readers never block the writer. FULL:
    // each commit is on the disk before it returns (see the README).
    if (!exec(db, QStringLiteral("PRAGMA journal_mode = WAL"), &error)
        || !exec(db, QStringLiteral("PRAGMA synchronous = FULL"), &error)
        || (options.maxPageCount > 0
            && !exec(db, QStringLiteral("PRAGMA max_page_count = %1").arg(options.maxPageCount), &error))
        || !migrate(db, r.foundVersion, &error)) {
        r.message = error;
        // A file that passes the first read may still be damaged deeper down.
        *damaged = error.contains(QLatin1String("malformed")) || error.contains(QLatin1String("not a database"));
        return r;
    }
    // A quick look at the pages: a damaged file would fail the race later.
    if (r.foundVersion > 0) {
        QSqlQuery check(db);
        if (!check.exec(QStringLiteral("PRAGMA quick_check(1)")) || !check.next()
            || check.value(0).toString() != QLatin1String("ok")) {
            *damaged = true;
            r.message = check.lastError().isValid() ? check.lastError().text() : check.value(0).toString();
            return r;
        }
    }
    r.state = OpenState::Ready;
    return r;
}
}

int sqliteCode(const QSqlError &error)
{
    bool ok = false;
    const int code = error.nativeErrorCode().toInt(&ok);
    return ok ? (code & 0xFF) : 0;
}

OpenResult open(const QString &path, const QString &connection, const OpenOptions &options)
{
    bool damaged = false;
    OpenResult r = openOnce(path, connection, options, &damaged);
    if (!damaged || options.readOnlyMedium)
        return r;
    QSqlDatabase::database(connection, false).close();
    const QString copy = setAside(path);
    if (copy.isEmpty()) {
        r.message = QStringLiteral("the archive is damaged and could not be moved aside: %1").arg(r.message);
        return r;
    }
    r = openOnce(path, connection, options, &damaged);
    r.brokenCopy = copy;
    return r;
}

void close(const QString &connection)
{
    {
        QSqlDatabase db = QSqlDatabase::database(connection, false);
        if (db.isValid())
            db.close();
    }
    QSqlDatabase::removeDatabase(connection);
}
}
