#pragma once
#include <QSqlDatabase>
#include <QString>

namespace zvt {

// A connection of its own to a race archive file (SQLite), open while this
// object lives: each user and each thread opens one. Read-only unless asked
// to write; a file that is not there is not made by looking (the
// connection then stays closed).
class ArchiveConnection {
public:
    explicit ArchiveConnection(const QString &path, bool writable = false, int busyTimeoutMs = 2000);
    ~ArchiveConnection();
    ArchiveConnection(const ArchiveConnection &) = delete;
    ArchiveConnection &operator=(const ArchiveConnection &) = delete;

    bool isOpen() const { return m_db.isOpen(); }
    QSqlDatabase &db() { return m_db; }
    // Why it is not open ("" when it is).
    QString error() const;

private:
    QString m_name;
    QSqlDatabase m_db;
    bool m_missing = false;
};
}
