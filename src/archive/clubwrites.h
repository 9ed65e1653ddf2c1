#pragma once
#include "archive/archiveop.h"

#include <QSqlDatabase>
#include <QString>

namespace zvt {

// The club's rows as the archive's writer writes them: events, the races
// their heats ran in, and the driver pool. Each call checks first and
// refuses with a reason (nothing written) what must not be written; a
// failure is SQLite's, and the writer rolls back that operation alone.
namespace clubwrites {

struct Result {
    enum class Code { Done, Refused, Failed };
    Code code = Code::Done;
    QString reason; // refused or failed: why, in English
    qint64 rowId = 0; // the event's or pool driver's row

    bool done() const { return code == Code::Done; }
};

// The statuses an event is kept with.
bool isEventStatus(const QString &status);

// Inserts the event (eventId 0) or updates its row; the event's pool
// drivers are written anew with it. `now`: the time of day to stamp.
Result saveEvent(QSqlDatabase &db, qint64 eventId, const ArchiveOp &op, const QString &now);
// Heat `heat` of the event was run as race raceId (a heat run again has a
// race more); a link already there is done.
Result linkHeat(QSqlDatabase &db, qint64 eventId, int heat, qint64 raceId);

// A pool driver as the pool keeps one: a name, fields of at most 255
// characters without line breaks or tabs, a flag that is a plain file name,
// a number not below 0. Empty when he may be kept, else why not.
QString poolDriverProblem(const PoolDriver &d);
Result addPoolDriver(QSqlDatabase &db, const PoolDriver &d, const QString &now);
Result changePoolDriver(QSqlDatabase &db, const PoolDriver &d);
// Refused while an event holds him.
Result removePoolDriver(QSqlDatabase &db, qint64 id);
}
}
