#pragma once
#include "race/resumepoint.h"

#include <QSqlDatabase>
#include <QString>
#include <optional>

namespace zvt {

// A race of the archive that was cut off: still "running" in the file.
struct CutOffRace {
    qint64 id = 0;
    QString startedAt;   // ISO 8601, local time
    int modeEntry = 0;
    QString modeWord;
    int leaderLaps = 0;
    qint64 raceMs = 0;   // race time of its newest record
};

// Reads the race archive (on the connection given, in the calling thread).
namespace archivereader {
// The newest cut-off race; older ones can no longer go on and are marked
// "interrupted" on the way (unless the file is read-only).
std::optional<CutOffRace> newestCutOffRace(QSqlDatabase &db, QString *error = nullptr);
// Everything the race needs to go on; empty with *error when the file
// holds nothing sensible for it (a hand-edited or damaged file).
std::optional<ResumePoint> resumePoint(QSqlDatabase &db, qint64 raceId, QString *error);
// Sets a race's status ("interrupted" when the user discards it).
bool setStatus(QSqlDatabase &db, qint64 raceId, const QString &status, QString *error = nullptr);
}
}
