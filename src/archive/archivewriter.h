#pragma once
#include "archive/archivefile.h"
#include "archive/archiveop.h"

#include <QSet>
#include <QString>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace zvt {

// Writes the race archive on a thread of its own, so that no poll and no
// engine pass ever waits for the disk: post() only queues. The writer
// commits whatever waits as one transaction as soon as it can, so a lap is
// in the file within a few milliseconds of being posted on a working disk.
// When a write fails (disk full, locked, read-only), the race it belonged to
// is no longer kept, the failure is told once for that race, and what was
// committed before stays; the next race tries again.
//
// Events, their heats' races and the driver pool are written by the same
// thread, each operation on its own within the batch (a savepoint): one
// refused or failed never costs a race its records. Each comes back as an
// Outcome.
class ArchiveWriter {
public:
    struct Problem {
        int token = 0;      // the race not kept; 0: the archive as a whole
        QString message;    // English, SQLite's words
        QString brokenCopy; // a damaged file was moved here
        bool newerVersion = false;
        QString missing;    // the tables and columns the file lacked
        QString repairCopy; // they were made again; the file as it was is here
    };
    struct Stats {
        qint64 ops = 0;
        qint64 commits = 0;
        qint64 failedOps = 0;
        // Writes that failed: a transaction rolled back, or a race that
        // could not begin in a file that cannot be written.
        qint64 failedWrites = 0;
        qint64 maxLatencyMs = 0;   // posted to committed, the worst seen
        qint64 writeMs = 0;        // time spent writing and committing
        qint64 cpuUs = 0;          // the writer thread's CPU time for it (0: not known here)
    };
    using ProblemSink = std::function<void(const Problem &)>; // called on the writer's thread
    // What became of an operation of an event, a heat link or the pool,
    // once its batch is committed (or rolled back).
    struct Outcome {
        ArchiveOp::Kind kind = ArchiveOp::Kind::SaveEvent;
        int request = 0;    // as posted
        int eventToken = 0; // as posted
        bool ok = false;
        bool refused = false; // not written for a reason of its own (the file is fine)
        QString reason;       // refused or failed: why, in English
        qint64 rowId = 0;     // the event's or the pool driver's row
    };
    using OutcomeSink = std::function<void(const Outcome &)>; // called on the writer's thread

    ArchiveWriter(const QString &path, const archivefile::OpenOptions &options, ProblemSink problems,
                  OutcomeSink outcomes = {});
    // Writes what is still queued, then stops.
    ~ArchiveWriter();
    ArchiveWriter(const ArchiveWriter &) = delete;
    ArchiveWriter &operator=(const ArchiveWriter &) = delete;

    void post(ArchiveOp op);
    // Returns once the file is opened and everything posted so far is
    // written (or failed).
    void waitIdle();
    // How the file was opened last.
    archivefile::OpenState state() const;
    // Thread-safe, as state() and raceIdOf().
    Stats stats() const;
    // The file's row of a token's race; 0 when not (yet) written.
    qint64 raceIdOf(int token) const;

    // A token for a new event: its first save makes its row.
    int newEventToken();
    // A token that goes on with an event already in the file.
    int eventToken(qint64 eventId);
    // The file's row of an event's token; 0 when not (yet) written.
    qint64 eventIdOf(int eventToken) const;

private:
    void run();
    bool ensureOpen();
    void writeBatch(std::deque<ArchiveOp> &batch);
    bool apply(const ArchiveOp &op, QString *error);
    // An event's, heat link's or pool driver's operation, within a savepoint
    // of its own; false only when the batch itself can go on no more.
    bool applyOnItsOwn(const ArchiveOp &op, Outcome *outcome, QString *error);
    void fail(int token, const QString &message);
    void rememberRace(int token, qint64 raceId);
    void rememberEvent(int token, qint64 eventId);

    const QString m_path;
    const archivefile::OpenOptions m_options;
    const QString m_connection;
    ProblemSink m_problems;
    OutcomeSink m_outcomes;

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::deque<ArchiveOp> m_queue;
    bool m_busy = true; // until the file is opened
    archivefile::OpenState m_state = archivefile::OpenState::Unavailable;
    bool m_stop = false;
    Stats m_stats;
    QHash<int, qint64> m_raceIds; // token -> races.id
    QHash<int, qint64> m_eventIds; // event token -> club_events.id
    int m_nextEventToken = 1;

    // The writer thread's own.
    bool m_open = false;
    bool m_readOnly = false;
    bool m_toldArchive = false;
    QString m_openMessage; // why the file is not writable
    QSet<int> m_failed;
    std::thread m_thread;
};
}
