#pragma once
#include "archive/archiveconnection.h"

#include <QSqlDatabase>
#include <QString>
#include <functional>

namespace zvt {

// A connection of the results screens to the race archive in the data
// folder, open while this object lives. Read-only unless asked to write
// (deleting a race).
class ResultsDb {
public:
    explicit ResultsDb(bool writable = false) : m_connection(path(), writable) {}

    bool isOpen() const { return m_connection.isOpen(); }
    QSqlDatabase &db() { return m_connection.db(); }
    static QString path();

private:
    ArchiveConnection m_connection;
};

// How many writes of the program's race archive failed in this run (0:
// none, or no archive); the results list shows it when there are any. Set
// by the program's wiring of the archive; empty: none known.
std::function<qint64()> &archiveWriteErrors();

// The race the results list chose for the race screen.
qint64 &chosenRace();
// The series the results list is choosing races for (0: none): tapping a
// race puts it into the series or takes it out.
qint64 &pickingSeries();
}
