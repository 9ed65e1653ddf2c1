/*
 * A background writer for the archive: callers on any thread post operations, and one thread opens
 * the file, takes the queue in batches and writes each batch in a single transaction. Race
 * operations name their race by a token, which is mapped to a row id once BeginRace or Adopt is
 * applied. Club operations name their event by an event token mapped the same way; each runs under
 * its own savepoint, and its outcome goes to the outcome sink. A race token that fails is reported
 * once to the problem sink, and its later operations are dropped. The mutex guards the queue, both
 * token maps, the open state and the figures.
 */
#include "archive/archivewriter.h"
#include "archive/archiverows.h"
#include "archive/clubwrites.h"
#include "archive/outboxrows.h"
#include "archive/teamrows.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <atomic>
#include <chrono>
#include <ctime>

namespace zvt {
namespace {
// The steady clock is used so that latency figures do not jump when the wall clock is changed.
qint64 steadyMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// The calling thread's CPU time in microseconds, for the figures; 0 where
// the system has no such clock.
qint64 threadCpuUs()
{
#if defined(CLOCK_THREAD_CPUTIME_ID)
    // The clock counts only this thread's CPU time, so cpuUs measures the writing work and not
    // time spent waiting.
    timespec t{};
    if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t) == 0)
        return qint64(t.tv_sec) * 1000000 + t.tv_nsec / 1000;
#endif
    return 0;
}

QString nextConnectionName()
{
    // Qt keeps connections by name for the whole process, so each writer needs its own name. The
    // atomic counter gives two writers made at the same time different names, starting with "-1".
    static std::atomic<int> n{0};
    return QStringLiteral("zvt-archive-writer-%1").arg(++n);
}

using archiverows::execWith;
using archiverows::nowText;
using archiverows::text;

// The operations of a race (named by its token); the others are the club's.
bool ofARace(const ArchiveOp &op)
{
    // Race operations go through apply and are dropped once their token has failed; the club's
    // operations go through applyOnItsOwn and report an outcome.
    switch (op.kind) {
    case ArchiveOp::Kind::BeginRace:
    case ArchiveOp::Kind::Adopt:
    case ArchiveOp::Kind::Lap:
    case ArchiveOp::Kind::Event:
    case ArchiveOp::Kind::Finish:
    case ArchiveOp::Kind::Decide:
    case ArchiveOp::Kind::TeamSetup:
    case ArchiveOp::Kind::TeamChange:
        return true;
    case ArchiveOp::Kind::SaveEvent:
    case ArchiveOp::Kind::LinkHeat:
    case ArchiveOp::Kind::AddPoolDriver:
    case ArchiveOp::Kind::ChangePoolDriver:
    case ArchiveOp::Kind::RemovePoolDriver:
    case ArchiveOp::Kind::OutboxKeep:
    case ArchiveOp::Kind::OutboxConfirm:
        break;
    }
    return false;
}

// The outbox's operations are not told back: the link keeps its messages
// in memory too, and a write that failed is counted as any other.
bool toldBack(const ArchiveOp &op)
{
    // These two never produce an Outcome, whether they succeed or fail.
    return op.kind != ArchiveOp::Kind::OutboxKeep && op.kind != ArchiveOp::Kind::OutboxConfirm;
}

bool beginsARace(const ArchiveOp &op)
{
    // Only these two link a token to a race row; every other race operation looks its row up by
    // that token.
    return op.kind == ArchiveOp::Kind::BeginRace || op.kind == ArchiveOp::Kind::Adopt;
}

ArchiveWriter::Outcome outcomeOf(const ArchiveOp &op)
{
    ArchiveWriter::Outcome o;
    o.kind = op.kind;
    o.request = op.request;
    o.eventToken = op.eventToken;
    return o;
}
}

ArchiveWriter::ArchiveWriter(const QString &path, const archivefile::OpenOptions &options, ProblemSink problems,
                             OutcomeSink outcomes)
    : m_path(path), m_options(options), m_connection(nextConnectionName()), m_problems(std::move(problems)),
      m_outcomes(std::move(outcomes))
{
    // The thread starts in the body, after every member has been constructed, because run() uses
    // them at once.
    m_thread = std::thread([this] { run(); });
}

ArchiveWriter::~ArchiveWriter()
{
    {
        // m_stop is set under the lock, so the writer cannot check its wait condition and then
        // miss the wake-up.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
    // run() stops only once the queue is empty, so every operation posted before destruction is
    // written before join returns.
    m_thread.join();
}

void ArchiveWriter::post(ArchiveOp op)
{
    // The post time is stamped here; run() uses it to measure the longest delay from post to
    // write.
    op.postedAtMs = steadyMs();
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_queue.push_back(std::move(op));
    }
    m_wake.notify_one();
}

void ArchiveWriter::waitIdle()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_idle.wait(lock, [this] { return m_queue.empty() && !m_busy; });
}

ArchiveWriter::Stats ArchiveWriter::stats() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_stats;
}

qint64 ArchiveWriter::raceIdOf(int token) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // An unknown token gives 0, which the writer treats as "no race row" (its id > 0 checks).
    return m_raceIds.value(token);
}

void ArchiveWriter::rememberRace(int token, qint64 raceId)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_raceIds.insert(token, raceId);
}

int ArchiveWriter::newEventToken()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // The token starts out with no row; rememberEvent maps it once its first SaveEvent inserts the
    // event.
    return m_nextEventToken++;
}

int ArchiveWriter::eventToken(qint64 eventId)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // This is for an event already in the archive: its token is mapped straight away, so its
    // SaveEvent updates that row.
    const int token = m_nextEventToken++;
    m_eventIds.insert(token, eventId);
    return token;
}

qint64 ArchiveWriter::eventIdOf(int eventToken) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_eventIds.value(eventToken);
}

void ArchiveWriter::rememberEvent(int token, qint64 eventId)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_eventIds.insert(token, eventId);
}

void ArchiveWriter::fail(int token, const QString &message)
{
    // Token 0 is never reported, and each token is reported at most once, however many of its
    // operations fail.
    if (token == 0 || m_failed.contains(token))
        return;
    m_failed.insert(token);
    if (m_problems) {
        Problem p;
        p.token = token;
        p.message = message;
        m_problems(p);
    }
}

archivefile::OpenState ArchiveWriter::state() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_state;
}

bool ArchiveWriter::ensureOpen()
{
    // A file that opened (even read-only) is not opened again. One that could not open is tried
    // again on each call.
    if (m_open)
        return !m_readOnly;
    const archivefile::OpenResult r = archivefile::open(m_path, m_connection, m_options);
    // A read-only file counts as open: it can still be read, but writes are refused.
    m_open = r.state != archivefile::OpenState::Unavailable;
    m_openMessage = r.message;
    m_readOnly = r.state == archivefile::OpenState::ReadOnly;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_state = r.state;
    }
    // The archive's own state is told once; each race not kept is told too.
    // A file set aside or repaired is told each time it happens.
    const bool changed = !r.brokenCopy.isEmpty() || !r.repairCopy.isEmpty();
    // A copy set aside or repaired is reported every time. A state other than Ready is reported
    // only the first time, for example a read-only open and then an unavailable one give one
    // report between them.
    if (m_problems && (changed || (r.state != archivefile::OpenState::Ready && !m_toldArchive))) {
        m_toldArchive = m_toldArchive || r.state != archivefile::OpenState::Ready;
        Problem p;
        p.message = r.message;
        p.brokenCopy = r.brokenCopy;
        p.newerVersion = r.foundVersion > archivefile::schemaVersion;
        p.missing = r.missing;
        p.repairCopy = r.repairCopy;
        m_problems(p);
    }
    // Closing the failed connection frees its name, so the next try can open under the same name.
    if (!m_open)
        archivefile::close(m_connection);
    return m_open && !m_readOnly;
}

void ArchiveWriter::run()
{
    // The file is opened before taking the lock, so post() is not blocked while opening is slow.
    ensureOpen();
    std::unique_lock<std::mutex> lock(m_mutex);
    m_busy = false; // the file is open (or known not to open)
    if (m_queue.empty())
        m_idle.notify_all();
    for (;;) {
        m_wake.wait(lock, [this] { return m_stop || !m_queue.empty(); });
        // Stop is obeyed only once the queue is empty, so no posted operation is lost.
        if (m_queue.empty() && m_stop)
            break;
        // The whole queue is taken at once. Operations posted while the batch is written wait for
        // the next batch.
        std::deque<ArchiveOp> batch;
        batch.swap(m_queue);
        m_busy = true;
        // The lock is released during the write, so post(), stats() and the token lookups stay
        // responsive.
        lock.unlock();
        const qint64 began = steadyMs();
        const qint64 cpuBefore = threadCpuUs();
        writeBatch(batch);
        const qint64 cpuUs = threadCpuUs() - cpuBefore;
        const qint64 done = steadyMs();
        lock.lock();
        m_stats.writeMs += done - began;
        m_stats.cpuUs += cpuUs;
        m_stats.ops += qint64(batch.size());
        for (const ArchiveOp &op : batch)
            m_stats.maxLatencyMs = qMax(m_stats.maxLatencyMs, done - op.postedAtMs);
        m_busy = false;
        // waitIdle wakes only when nothing is queued and no batch is in progress.
        if (m_queue.empty())
            m_idle.notify_all();
    }
    lock.unlock();
    if (m_open)
        archivefile::close(m_connection);
}

void ArchiveWriter::writeBatch(std::deque<ArchiveOp> &batch)
{
    // A race starts, or the club writes: a closed archive gets another
    // chance (a lock released, a disk emptied), once a batch.
    bool tried = false;
    bool writable = m_open && !m_readOnly;
    for (const ArchiveOp &op : batch) {
        // A race's ordinary operations never trigger a new attempt to open the file; only a race
        // start or a club operation does.
        if (!beginsARace(op) && ofARace(op))
            continue;
        // The file is opened at most once per batch, however many operations could trigger it.
        if (!tried) {
            writable = ensureOpen();
            tried = true;
        }
        // A race that cannot start is failed by token here, so the pass below drops its laps,
        // events and finish, even those in this same batch.
        if (!writable && beginsARace(op)) {
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                ++m_stats.failedWrites;
            }
            fail(op.token, m_openMessage);
        }
    }
    std::deque<const ArchiveOp *> todo;
    for (const ArchiveOp &op : batch) {
        // Operations of a race that already failed are only counted, not written.
        if (ofARace(op) && m_failed.contains(op.token)) {
            // A race that is not kept ends marked so, if the file lets us.
            if (op.kind == ArchiveOp::Kind::Finish && m_open && !m_readOnly) {
                const qint64 id = raceIdOf(op.token);
                if (id > 0) {
                    // Passing false looks up the open connection without trying to open it.
                    QSqlQuery q(QSqlDatabase::database(m_connection, false));
                    q.prepare(QStringLiteral("UPDATE races SET status = 'not kept' WHERE id = ?"));
                    q.addBindValue(id);
                    q.exec();
                }
            }
            std::lock_guard<std::mutex> lock(m_mutex);
            ++m_stats.failedOps;
            continue;
        }
        todo.push_back(&op);
    }
    if (todo.empty())
        return;
    // The club's operations are told what became of them, whatever it is.
    QVector<Outcome> outcomes;
    auto tell = [this, &outcomes] {
        if (m_outcomes)
            for (const Outcome &o : std::as_const(outcomes))
                m_outcomes(o);
    };
    // When the file cannot be written, each club operation counts as failed and, if it reports
    // outcomes, is told why. Race operations left over are skipped here.
    if (!m_open || m_readOnly) {
        for (const ArchiveOp *op : todo) {
            if (ofARace(*op))
                continue;
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                ++m_stats.failedOps;
                ++m_stats.failedWrites;
            }
            if (!toldBack(*op))
                continue;
            Outcome o = outcomeOf(*op);
            // An empty open message is replaced with a general reason, so the outcome always says
            // something.
            o.reason = m_openMessage.isEmpty() ? QStringLiteral("the archive cannot be written") : m_openMessage;
            outcomes << o;
        }
        tell();
        return;
    }

    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    QList<int> assigned;
    QList<int> assignedEvents;
    QString error;
    bool ok = db.transaction();
    if (!ok)
        error = db.lastError().text();
    for (const ArchiveOp *op : todo) {
        if (!ok)
            break;
        // A race operation's failure fails the whole batch. A race that started is noted so its
        // token mapping can be undone on rollback.
        if (ofARace(*op)) {
            ok = apply(*op, &error);
            if (ok && beginsARace(*op))
                assigned << op->token;
            continue;
        }
        // A SaveEvent whose token already has a row updates it; otherwise the new row id is linked
        // to the token after the write.
        const bool named = op->kind == ArchiveOp::Kind::SaveEvent && eventIdOf(op->eventToken) > 0;
        Outcome o = outcomeOf(*op);
        // applyOnItsOwn returns false only when its savepoint fails. A club operation that is
        // refused or fails still returns true and carries its result in o.
        ok = applyOnItsOwn(*op, &o, &error);
        if (ok && o.ok && op->kind == ArchiveOp::Kind::SaveEvent && !named && op->eventToken != 0) {
            rememberEvent(op->eventToken, o.rowId);
            assignedEvents << op->eventToken;
        }
        if (ok && toldBack(*op))
            outcomes << o;
    }
    if (ok && !db.commit()) {
        ok = false;
        error = db.lastError().text();
    }
    if (ok) {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            ++m_stats.commits;
        }
        tell();
        return;
    }
    // After a rollback, the races and events started in this batch have no rows, so their token
    // mappings are removed as well.
    db.rollback();
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (int token : assigned)
            m_raceIds.remove(token);
        for (int token : assignedEvents)
            m_eventIds.remove(token);
        m_stats.failedOps += qint64(todo.size());
        ++m_stats.failedWrites;
    }
    // Every token in the batch is failed, so later operations of those races are dropped. fail()
    // skips token 0.
    for (const ArchiveOp *op : todo)
        fail(op->token, error);
    // The outcomes collected inside the transaction are discarded: whatever they said, nothing was
    // kept, so each club operation is told the batch's error.
    outcomes.clear();
    for (const ArchiveOp *op : todo) {
        if (ofARace(*op) || !toldBack(*op))
            continue;
        Outcome o = outcomeOf(*op);
        o.reason = error;
        outcomes << o;
    }
    tell();
}

bool ArchiveWriter::applyOnItsOwn(const ArchiveOp &op, Outcome *outcome, QString *error)
{
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    QSqlQuery savepoint(db);
    // The savepoint nests inside the batch transaction, so one club operation can be undone
    // without undoing the rest of the batch.
    if (!savepoint.exec(QStringLiteral("SAVEPOINT club_op"))) {
        *error = savepoint.lastError().text();
        return false;
    }
    using clubwrites::Result;
    Result r;
    // op.startedAt, if given, replaces the current time; SaveEvent does not use it and always
    // takes the current time.
    const QString now = op.startedAt.isEmpty() ? nowText() : op.startedAt;
    switch (op.kind) {
    case ArchiveOp::Kind::SaveEvent:
        // An explicit event id takes precedence over the token's mapping.
        r = clubwrites::saveEvent(db, op.eventId > 0 ? op.eventId : eventIdOf(op.eventToken), op, nowText());
        break;
    case ArchiveOp::Kind::LinkHeat: {
        const qint64 eventId = op.eventId > 0 ? op.eventId : eventIdOf(op.eventToken);
        const qint64 raceId = op.raceId > 0 ? op.raceId : raceIdOf(op.raceToken);
        // Refused, unlike Failed, neither rolls back to the savepoint nor counts as a failed
        // write.
        if (eventId <= 0)
            r = {Result::Code::Refused, QStringLiteral("the event is not in the archive (it was not saved)"), 0};
        else if (raceId <= 0)
            r = {Result::Code::Refused,
                 m_failed.contains(op.raceToken) ? QStringLiteral("the race of heat %1 was not kept").arg(op.heat)
                                                 : QStringLiteral("the race of heat %1 is not in the archive").arg(op.heat),
                 0};
        else
            r = clubwrites::linkHeat(db, eventId, op.heat, raceId);
        break;
    }
    case ArchiveOp::Kind::AddPoolDriver:
        r = clubwrites::addPoolDriver(db, op.poolDriver, now);
        break;
    case ArchiveOp::Kind::ChangePoolDriver:
        r = clubwrites::changePoolDriver(db, op.poolDriver);
        break;
    case ArchiveOp::Kind::RemovePoolDriver:
        r = clubwrites::removePoolDriver(db, op.poolDriver.id);
        break;
    case ArchiveOp::Kind::OutboxKeep:
    case ArchiveOp::Kind::OutboxConfirm: {
        QString why;
        const bool done = op.kind == ArchiveOp::Kind::OutboxKeep
                              ? outboxrows::keep(db, op.channel, op.seq, op.eventJson, &why)
                              : outboxrows::confirm(db, op.channel, op.seq, &why);
        r = done ? Result{Result::Code::Done, QString(), 0} : Result{Result::Code::Failed, why, 0};
        break;
    }
    default:
        r = {Result::Code::Failed, QStringLiteral("not an operation of the club"), 0};
        break;
    }
    // A failure takes back what this operation wrote, and only that.
    if (r.code == Result::Code::Failed && !savepoint.exec(QStringLiteral("ROLLBACK TO club_op"))) {
        *error = r.reason;
        return false;
    }
    // RELEASE is needed in every case: ROLLBACK TO keeps the savepoint open, and releasing it
    // keeps the next operation's same-named savepoint from piling on top of it.
    if (!savepoint.exec(QStringLiteral("RELEASE club_op"))) {
        *error = savepoint.lastError().text();
        return false;
    }
    outcome->ok = r.done();
    outcome->refused = r.code == Result::Code::Refused;
    outcome->reason = r.reason;
    outcome->rowId = r.rowId;
    if (r.code == Result::Code::Failed) {
        std::lock_guard<std::mutex> lock(m_mutex);
        ++m_stats.failedOps;
        ++m_stats.failedWrites;
    }
    return true;
}

bool ArchiveWriter::apply(const ArchiveOp &op, QString *error)
{
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    QSqlQuery q(db);
    // For BeginRace and Adopt this is still 0 or out of date; those two set the mapping themselves
    // instead of using it.
    const qint64 raceId = raceIdOf(op.token);
    switch (op.kind) {
    case ArchiveOp::Kind::BeginRace: {
        const RaceStart &s = op.start;
        q.prepare(QStringLiteral(
            "INSERT INTO races (started_at, mode_entry, mode_word, target_laps, laps_text, race_time_ms,"
            " knockout, knockout_min_ms, knockout_max_ms, end_mode, status)"
            " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'running')"));
        if (!execWith(q,
                      {text(op.startedAt), s.modeEntry, text(s.modeWord), s.targetLaps, text(s.lapsText), s.raceTimeMs,
                       s.settings.knockout ? 1 : 0, s.settings.knockoutMinMs, s.settings.knockoutMaxMs,
                       s.settings.endMode},
                      error))
            return false;
        const qint64 id = q.lastInsertId().toLongLong();
        // The new id is mapped straight away, so a Lap or Finish later in the same batch finds its
        // race.
        rememberRace(op.token, id);
        q.prepare(QStringLiteral("INSERT INTO entries (race_id, row, car, driver, car_name, controller, flag)"
                                 " VALUES (?, ?, ?, ?, ?, ?, ?)"));
        for (const RaceEntry &e : s.entries)
            if (!execWith(q, {id, e.row, e.car, text(e.driver), text(e.carName), text(e.id), text(e.flagPath)}, error))
                return false;
        return true;
    }
    case ArchiveOp::Kind::Adopt: {
        rememberRace(op.token, op.raceId);
        // Adopt continues an existing row: the race runs again, ended_at is cleared, and a
        // "resumed" event marks the point where it picked up.
        q.prepare(QStringLiteral("UPDATE races SET status = 'running', ended_at = NULL WHERE id = ?"));
        if (!execWith(q, {op.raceId}, error))
            return false;
        q.prepare(QStringLiteral("INSERT INTO events (race_id, kind, race_ms, clock_ms) VALUES (?, 'resumed', ?, ?)"));
        return execWith(q, {op.raceId, op.raceMs, op.clockMs}, error);
    }
    case ArchiveOp::Kind::Lap: {
        const LapCount &l = op.lap;
        q.prepare(QStringLiteral(
            "INSERT INTO laps (race_id, row, lap, car, lap_ms, cu_timer_ms, race_ms, clock_ms, total_ms, fuel,"
            " place, after_pause, after_clock_restart, after_resume, personal_best, out)"
            " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
        // clock_ms comes from the operation, since LapCount has no field for it.
        return execWith(q,
                        {raceId, l.row, l.lap, l.car, l.lapMs, l.cuTimerMs, l.raceMs, op.clockMs, l.totalMs, l.fuel,
                         l.place, l.afterPause ? 1 : 0, l.afterClockRestart ? 1 : 0, l.afterResume ? 1 : 0,
                         l.personalBest ? 1 : 0,
                         l.out ? 1 : 0},
                        error);
    }
    case ArchiveOp::Kind::Decide:
        return archiverows::insertDecision(db, raceId, op.decision, error);
    case ArchiveOp::Kind::TeamSetup:
        return teamrows::insertTeams(db, raceId, op.teamsJson, error);
    case ArchiveOp::Kind::TeamChange:
        return teamrows::insertChange(db, raceId, {op.raceMs, op.row, op.driver}, error);
    case ArchiveOp::Kind::SaveEvent:
    case ArchiveOp::Kind::LinkHeat:
    case ArchiveOp::Kind::AddPoolDriver:
    case ArchiveOp::Kind::ChangePoolDriver:
    case ArchiveOp::Kind::RemovePoolDriver:
    case ArchiveOp::Kind::OutboxKeep:
    case ArchiveOp::Kind::OutboxConfirm:
        break; // applyOnItsOwn
    case ArchiveOp::Kind::Event: {
        q.prepare(QStringLiteral("INSERT INTO events (race_id, kind, row, car, reason, cu_timer_ms, race_ms, clock_ms)"
                                 " VALUES (?, ?, ?, ?, ?, ?, ?, ?)"));
        // Fields with no value are stored as NULL: a row or car of 0 or less, an empty reason, or
        // a negative CU timer.
        return execWith(q,
                        {raceId, text(op.event), op.row > 0 ? QVariant(op.row) : QVariant(),
                         op.car > 0 ? QVariant(op.car) : QVariant(),
                         op.reason.isEmpty() ? QVariant() : QVariant(op.reason),
                         op.cuTimerMs >= 0 ? QVariant(op.cuTimerMs) : QVariant(), op.raceMs, op.clockMs},
                        error);
    }
    case ArchiveOp::Kind::Finish: {
        q.prepare(QStringLiteral("UPDATE races SET status = ?, ended_at = ?, end_race_ms = ? WHERE id = ?"));
        // ended_at is the time the row is written; end_race_ms is the race clock carried by the
        // operation.
        if (!execWith(q, {text(op.status), nowText(), op.raceMs, raceId}, error))
            return false;
        if (!archiverows::insertStandings(db, raceId, op.standings, error))
            return false;
        // Only a race with status "ended" joins series; any other status stops after the
        // standings.
        if (op.status != QLatin1String("ended"))
            return true;
        // Series that take every race from now on take this one; a heat of
        // an event counts in its event, not on its own.
        q.prepare(QStringLiteral("INSERT OR IGNORE INTO series_races (series_id, race_id)"
                                 " SELECT id, ? FROM series WHERE add_new_races = 1"
                                 " AND NOT EXISTS (SELECT 1 FROM club_event_heats WHERE race_id = ?)"));
        // OR IGNORE skips a series that already holds this race. The race id is bound twice: once
        // as the value inserted and once to rule out a race that is linked as an event heat.
        return execWith(q, {raceId, raceId}, error);
    }
    }
    // The club's operations come out of the switch here as false; writeBatch sends them to
    // applyOnItsOwn instead.
    return false;
}
}
