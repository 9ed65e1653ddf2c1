/*
 * Turns race events into ArchiveOp values for the archive writer, each stamped with the current
 * race token and the program's clock. A race start or resume takes a fresh token; finish and
 * cut-off set it back to 0. Any event that arrives while the token is 0 is dropped. continueRace
 * decides whether the next resume adopts a race of the file or begins a new one. The recorder is a
 * child of the events object, so it is destroyed with it.
 */
#include "archive/racerecorder.h"
#include "archive/archivewriter.h"

#include <QDateTime>
#include <utility>

namespace zvt {

RaceRecorder::RaceRecorder(RaceEvents &events, ArchiveWriter &writer, std::function<qint64()> clockMs)
    : QObject(&events), m_writer(writer), m_clockMs(std::move(clockMs))
{
    connect(&events, &RaceEvents::raceStarted, this, [this](const RaceStart &start) {
        // Tokens count up from 1 and never repeat within a recorder, so 0 can mean "between
        // races". The token is set before newOp, so the op carries it.
        m_token = m_nextToken++;
        ArchiveOp op = newOp(ArchiveOp::Kind::BeginRace);
        op.start = start;
        op.startedAt = QDateTime::currentDateTime().toString(Qt::ISODate);
        m_writer.post(std::move(op));
    });
    connect(&events, &RaceEvents::raceResumed, this, [this](const RaceStart &start, qint64 raceMs) {
        m_token = m_nextToken++;
        ArchiveOp op = newOp(ArchiveOp::Kind::Adopt);
        op.raceMs = raceMs;
        // Calling continueRace(42) before a resume gives an Adopt of race 42, and resumedRaceId
        // becomes 42. A resume with no id set begins a new race, and resumedRaceId becomes 0.
        if (m_continueId > 0) {
            op.raceId = m_continueId;
        } else {
            // Not a race of this file: kept as a new one from here.
            op.kind = ArchiveOp::Kind::BeginRace;
            op.start = start;
            op.startedAt = QDateTime::currentDateTime().toString(Qt::ISODate);
        }
        // The id is cleared as it is taken, so it serves one resume only.
        m_resumedId = std::exchange(m_continueId, 0);
        m_writer.post(std::move(op));
    });
    connect(&events, &RaceEvents::carStarted, this, [this](int row, int car, qint64 cuTimerMs, qint64 raceMs) {
        // A first crossing between races is not kept.
        if (m_token == 0)
            return;
        ArchiveOp op = newOp(ArchiveOp::Kind::Event);
        op.event = QStringLiteral("started");
        op.row = row;
        op.car = car;
        op.cuTimerMs = cuTimerMs;
        op.raceMs = raceMs;
        m_writer.post(std::move(op));
    });
    connect(&events, &RaceEvents::lapCounted, this, [this](const LapCount &lap) {
        if (m_token == 0)
            return;
        ArchiveOp op = newOp(ArchiveOp::Kind::Lap);
        op.lap = lap;
        m_writer.post(std::move(op));
    });
    connect(&events, &RaceEvents::carOut, this, [this](int row, RaceEvents::OutReason why, qint64 raceMs) {
        // The reason is stored as its word, so the word's spelling is what the file holds.
        event(QStringLiteral("out"), raceMs, row, outReasonWord(why));
    });
    connect(&events, &RaceEvents::decided, this, [this](const Decision &d) {
        if (m_token == 0)
            return;
        ArchiveOp op = newOp(ArchiveOp::Kind::Decide);
        op.decision = d;
        m_writer.post(std::move(op));
    });
    connect(&events, &RaceEvents::paused, this, [this](qint64 raceMs) { event(QStringLiteral("pause"), raceMs); });
    connect(&events, &RaceEvents::resumed, this, [this](qint64 raceMs) { event(QStringLiteral("continue"), raceMs); });
    connect(&events, &RaceEvents::holdBegan, this, [this](RaceEvents::Hold why, qint64 raceMs) {
        // A hold belongs to no car: row 0, with its reason as a word.
        event(QStringLiteral("hold"), raceMs, 0, holdWord(why));
    });
    connect(&events, &RaceEvents::holdEnded, this, [this](qint64 raceMs) { event(QStringLiteral("hold end"), raceMs); });
    connect(&events, &RaceEvents::raceEnded, this, [this](const QVector<StandingLine> &standings, qint64 raceMs) {
        finish(QStringLiteral("ended"), raceMs, standings);
    });
    connect(&events, &RaceEvents::raceAbandoned, this, [this](qint64 raceMs) {
        finish(QStringLiteral("abandoned"), raceMs);
    });
    connect(&events, &RaceEvents::raceCutOff, this, [this](qint64 raceMs) {
        // Stays "running" in the file: the next start offers to resume it.
        event(QStringLiteral("cut off"), raceMs);
        // This is not a finish: no status is posted. With the token at 0, everything until the
        // next start or resume is dropped.
        m_token = 0;
    });
}

QString RaceRecorder::outReasonWord(RaceEvents::OutReason why)
{
    switch (why) {
    case RaceEvents::OutReason::Finished: return QStringLiteral("finished");
    case RaceEvents::OutReason::TooSlow: return QStringLiteral("too slow");
    case RaceEvents::OutReason::TooFast: return QStringLiteral("too fast");
    case RaceEvents::OutReason::NoCrossing: return QStringLiteral("no crossing");
    }
    // A value outside the cases gives an empty word.
    return QString();
}

QString RaceRecorder::holdWord(RaceEvents::Hold why)
{
    switch (why) {
    case RaceEvents::Hold::CuOut: return QStringLiteral("cu silent");
    case RaceEvents::Hold::LinkLost: return QStringLiteral("cable out");
    case RaceEvents::Hold::CuStopped: return QStringLiteral("cu stopped");
    }
    return QString();
}

ArchiveOp RaceRecorder::newOp(ArchiveOp::Kind kind) const
{
    ArchiveOp op;
    op.kind = kind;
    op.token = m_token;
    // The clock is read for each operation, so every record has its own time.
    op.clockMs = m_clockMs();
    return op;
}

void RaceRecorder::event(const QString &kind, qint64 raceMs, int row, const QString &reason)
{
    if (m_token == 0)
        return;
    ArchiveOp op = newOp(ArchiveOp::Kind::Event);
    op.event = kind;
    op.row = row;
    op.reason = reason;
    op.raceMs = raceMs;
    m_writer.post(std::move(op));
}

void RaceRecorder::finish(const QString &status, qint64 raceMs, const QVector<StandingLine> &standings)
{
    if (m_token == 0)
        return;
    ArchiveOp op = newOp(ArchiveOp::Kind::Finish);
    op.status = status;
    op.raceMs = raceMs;
    op.standings = standings;
    m_writer.post(std::move(op));
    // The token is cleared after the post, so the Finish op still carries the race's token.
    m_token = 0;
}
}
