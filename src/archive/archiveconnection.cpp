/*
 * Holds one named SQLite connection for as long as this object lives, opens it only when the file
 * exists, and tells why it is not open.
 */
#include "archive/archiveconnection.h"

#include <QFileInfo>
#include <QSqlError>
#include <atomic>

namespace zvt {

ArchiveConnection::ArchiveConnection(const QString &path, bool writable, int busyTimeoutMs)
{
    // Shared by all objects and atomic, so connection names stay distinct even when objects are
    // made on several threads at once.
    static std::atomic<int> n{0};
    m_name = QStringLiteral("zvt-archive-%1").arg(++n);
    m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
    m_db.setDatabaseName(path);
    const QString timeout = QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(busyTimeoutMs);
    m_db.setConnectOptions(writable ? timeout : QStringLiteral("QSQLITE_OPEN_READONLY;") + timeout);
    m_missing = !QFileInfo::exists(path);
    if (!m_missing)
        m_db.open();
}

ArchiveConnection::~ArchiveConnection()
{
    m_db.close();
    // The handle is dropped before removeDatabase, which Qt expects to find no longer in use.
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_name);
}

QString ArchiveConnection::error() const
{
    if (isOpen())
        return QString();
    return m_missing ? QStringLiteral("there is no race archive %1").arg(m_db.databaseName()) : m_db.lastError().text();
}
}
