#pragma once
#include "archive/archiveop.h"
#include "race/raceevents.h"

#include <QObject>
#include <functional>

namespace zvt {
class ArchiveWriter;

// Listens to the race events and hands the archive writer what it keeps:
// the start with settings and drivers, every first crossing and counted
// lap, every car out, pause, hold and their ends, and how the race ended
// (with its standings), was abandoned or was cut off. It only queues: it
// never waits for the disk, and never reads the board.
class RaceRecorder : public QObject {
    Q_OBJECT
public:
    // clockMs: the program's clock for each record (the replay's is trace time).
    RaceRecorder(RaceEvents &events, ArchiveWriter &writer, std::function<qint64()> clockMs);

    // The next race resumed (raceResumed) goes on with this race of the file.
    void continueRace(qint64 raceId) { m_continueId = raceId; }
    // The token of the race being recorded; 0 between races.
    int currentToken() const { return m_token; }
    // The file's race the race resumed last goes on with; 0 when it was
    // kept as a new race (or none was resumed).
    qint64 resumedRaceId() const { return m_resumedId; }

    static QString outReasonWord(RaceEvents::OutReason why);
    static QString holdWord(RaceEvents::Hold why);

private:
    // An operation of the current race, stamped with the program's clock.
    ArchiveOp newOp(ArchiveOp::Kind kind) const;
    void event(const QString &kind, qint64 raceMs, int row = 0, const QString &reason = QString());
    void finish(const QString &status, qint64 raceMs, const QVector<StandingLine> &standings = {});

    ArchiveWriter &m_writer;
    std::function<qint64()> m_clockMs;
    int m_token = 0;
    int m_nextToken = 1;
    qint64 m_continueId = 0;
    qint64 m_resumedId = 0;
};
}
