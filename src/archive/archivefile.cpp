#include "archive/archivefile.h"
#include "archive/archiverows.h"
#include "archive/archiveschema.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace zvt::archivefile {
namespace {

constexpr int kReadOnly = 8;
constexpr int kCorrupt = 11;
constexpr int kCannotOpen = 14;
constexpr int kNotADatabase = 26;

const QString kReadOnlyMessage = QStringLiteral("the file is read-only");

using archiverows::exec;

// "<path><what><date>", or with "-2", "-3" ... when that is taken.
QString freeName(const QString &path, const QString &what)
{
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString target = path + what + stamp;
    for (int n = 2; QFileInfo::exists(target); ++n)
        target = path + what + QStringLiteral("%1-%2").arg(stamp).arg(n);
    return target;
}

// A damaged file goes aside with its journal; nothing is deleted.
QString setAside(const QString &path)
{
    const QString target = freeName(path, QStringLiteral(".broken-"));
    if (!QFile::rename(path, target))
        return QString();
    for (const char *suffix : {"-wal", "-shm"}) {
        const QString side = path + QLatin1String(suffix);
        if (QFileInfo::exists(side))
            QFile::rename(side, target + QLatin1String(suffix));
    }
    return target;
}

// The file as it is now, before a repair changes it: SQLite writes the copy
// itself, so what still waits in the -wal is in it and the copy is one
// file that opens on its own.
QString keepCopy(QSqlDatabase &db, const QString &path, QString *error)
{
    const QString target = freeName(path, QStringLiteral(".before-repair-"));
    QSqlQuery q(db);
    q.prepare(QStringLiteral("VACUUM INTO ?"));
    q.addBindValue(target);
    if (q.exec())
        return target;
    *error = q.lastError().text();
    QFile::remove(target); // what a failed copy left (the name was free)
    return QString();
}

// SQLite opens a file it may not write for reading without a word (an
// immutable file, a read-only medium, no write permission). A write of the
// header's version as it is, in a transaction rolled back, finds out and
// changes nothing. Another program's lock is not a refusal.
bool refusesWrites(QSqlDatabase &db, int version, int busyTimeoutMs)
{
    QSqlQuery q(db);
    // A lock held elsewhere answers at once: no need to wait for it here.
    q.exec(QStringLiteral("PRAGMA busy_timeout = 0"));
    int code = 0;
    if (!q.exec(QStringLiteral("BEGIN IMMEDIATE"))) {
        code = sqliteCode(q.lastError());
    } else {
        if (!q.exec(QStringLiteral("PRAGMA user_version = %1").arg(version)))
            code = sqliteCode(q.lastError());
        QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
    }
    q.exec(QStringLiteral("PRAGMA busy_timeout = %1").arg(busyTimeoutMs));
    return code == kReadOnly || code == kCannotOpen;
}

// A file in WAL mode on a read-only medium cannot even be read when its
// -shm is not there to be used: tell that it is read-only, not SQLite's
// "unable to open".
bool existsReadOnly(const QString &path)
{
    QFile f(path);
    return QFileInfo::exists(path) && !f.open(QIODevice::ReadWrite | QIODevice::ExistingOnly);
}

// A file of a known version that lacks tables or columns (dropped by hand or
// by another program) would lose every record written to them: they are
// made again, after a copy of the file as it was is kept. False (*damaged)
// when that cannot be done.
bool completeSchema(QSqlDatabase &db, const QString &path, OpenResult &r, bool *damaged)
{
    archiveschema::Missing missing;
    QString error;
    if (!archiveschema::findMissing(db, r.foundVersion, &missing, &error)) {
        *damaged = true;
        r.message = error;
        return false;
    }
    if (missing.isEmpty())
        return true;
    if (!missing.anyRecords()) {
        // Only an index: no record is lost without it, the races only read slower.
        archiveschema::repair(db, r.foundVersion, missing, &error);
        return true;
    }
    r.missing = missing.names();
    const QString copy = keepCopy(db, path, &error);
    if (copy.isEmpty()) {
        *damaged = true;
        r.message = QStringLiteral("the archive lacks %1; no copy of it could be kept to repair it: %2")
                        .arg(r.missing, error);
        return false;
    }
    if (!archiveschema::repair(db, r.foundVersion, missing, &error)) {
        QFile::remove(copy); // the file itself is set aside unchanged
        *damaged = true;
        r.message = QStringLiteral("the archive lacks %1 and cannot be repaired: %2").arg(r.missing, error);
        return false;
    }
    r.repairCopy = copy;
    r.message = QStringLiteral("the archive lacked %1; made again, the file as it was is kept as %2")
                    .arg(r.missing, copy);
    return true;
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
        r.message = code == kCannotOpen && existsReadOnly(path) ? kReadOnlyMessage : q.lastError().text();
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
    if (refusesWrites(db, r.foundVersion, options.busyTimeoutMs)) {
        r.state = r.foundVersion == schemaVersion ? OpenState::ReadOnly : OpenState::Unavailable;
        r.message = kReadOnlyMessage;
        return r;
    }
    QString error;
    // WAL: a commit is one append; readers never block the writer. FULL:
    // each commit is on the disk before it returns (see the README).
    if (!exec(db, QStringLiteral("PRAGMA journal_mode = WAL"), &error)
        || !exec(db, QStringLiteral("PRAGMA synchronous = FULL"), &error)
        || (options.maxPageCount > 0
            && !exec(db, QStringLiteral("PRAGMA max_page_count = %1").arg(options.maxPageCount), &error))) {
        r.message = error;
        return r;
    }
    if (r.foundVersion > 0) {
        // A quick look at the pages: a damaged file would fail the race later.
        QSqlQuery check(db);
        if (!check.exec(QStringLiteral("PRAGMA quick_check(1)")) || !check.next()
            || check.value(0).toString() != QLatin1String("ok")) {
            *damaged = true;
            r.message = check.lastError().isValid() ? check.lastError().text() : check.value(0).toString();
            return r;
        }
        check.finish();
        // Whole pages may still make an incomplete schema.
        if (!completeSchema(db, path, r, damaged))
            return r;
    }
    if (!archiveschema::migrate(db, r.foundVersion, &error)) {
        r.message = error;
        // A file that passes the first read may still be damaged deeper down.
        *damaged = error.contains(QLatin1String("malformed")) || error.contains(QLatin1String("not a database"));
        return r;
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
    OpenResult fresh = openOnce(path, connection, options, &damaged);
    fresh.brokenCopy = copy;
    fresh.missing = r.missing;
    if (fresh.message.isEmpty())
        fresh.message = r.message; // why it was set aside
    return fresh;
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
