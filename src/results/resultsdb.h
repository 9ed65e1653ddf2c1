#pragma once
#include <QSqlDatabase>
#include <QString>

namespace zvt {

// A connection of the results screens to the race archive in the data
// folder, open while this object lives. Read-only unless asked to write
// (deleting a race).
class ResultsDb {
public:
    explicit ResultsDb(bool writable = false);
    ~ResultsDb();
    ResultsDb(const ResultsDb &) = delete;
    ResultsDb &operator=(const ResultsDb &) = delete;

    bool isOpen() const;
    QSqlDatabase &db() { return m_db; }
    static QString path();

private:
    QString m_name;
    QSqlDatabase m_db;
};

// The race the results list chose for the race screen.
qint64 &chosenRace();
// The series the results list is choosing races for (0: none): tapping a
// race puts it into the series or takes it out.
qint64 &pickingSeries();
}
