#include "results/resultsdb.h"
#include "shell/datafolder.h"

#include <QFileInfo>
#include <atomic>

namespace zvt {

ResultsDb::ResultsDb(bool writable)
{
    static std::atomic<int> n{0};
    m_name = QStringLiteral("zvt-results-%1").arg(++n);
    m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
    m_db.setDatabaseName(path());
    m_db.setConnectOptions(writable ? QStringLiteral("QSQLITE_BUSY_TIMEOUT=2000")
                                    : QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=2000"));
    // No archive yet: nothing to show, and nothing made by looking.
    if (QFileInfo::exists(path()))
        m_db.open();
}

ResultsDb::~ResultsDb()
{
    m_db.close();
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_name);
}

bool ResultsDb::isOpen() const
{
    return m_db.isOpen();
}

QString ResultsDb::path()
{
    return dataPath(QStringLiteral("races.db"));
}

qint64 &chosenRace()
{
    static qint64 id = 0;
    return id;
}

qint64 &pickingSeries()
{
    static qint64 id = 0;
    return id;
}
}
