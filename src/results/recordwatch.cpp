/*
 * Reads the best-lap records of the archived races whenever a race starts or resumes, then checks
 * each counted personal best lap against them and emits recordLap on the race event stream. The
 * archive read runs on a one-thread pool and hands its result back to this object's thread through
 * a queued call tagged with a generation number, so a read overtaken by a later start is dropped.
 * Laps counted before the records arrive are parked by row in m_waiting and judged in arrived().
 * m_rowDriver, filled at each start, turns a lap's row into the driver whose record applies.
 */
#include "results/recordwatch.h"
#include "archive/archiveconnection.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>


namespace zvt {

RecordWatch::RecordWatch(RaceEvents &events, QString archivePath, QObject *parent)
    : QObject(parent), m_events(events), m_path(std::move(archivePath))
{
    // One thread means reads run one at a time, in the order the starts came.
    m_reader.setMaxThreadCount(1);
    connect(&events, &RaceEvents::raceStarted, this, &RecordWatch::started);
    // A resume is treated as a fresh start: the records are read again and the parked laps are
    // cleared.
    connect(&events, &RaceEvents::raceResumed, this, [this](const RaceStart &start, qint64) { started(start); });
    connect(&events, &RaceEvents::lapCounted, this, &RecordWatch::lapCounted);
}

RecordWatch::~RecordWatch()
{
    m_reader.waitForDone();
}

RecordWatch::Records RecordWatch::read(const QString &archivePath)
{
    Records out;
    ArchiveConnection archive(archivePath);
    // A failed open gives empty records and allTime 0 with the error set; arrived() ignores the
    // error, so judge() finds nothing to beat and emits nothing.
    if (!archive.isOpen()) {
        out.error = archive.error();
        return out;
    }
    QSqlQuery q(archive.db());
    q.setForwardOnly(true);
    // Laps across a CU clock restart or a resume's gap are never best laps.
    if (!q.exec(QStringLiteral("SELECT e.driver, MIN(l.lap_ms) FROM laps l"
                               " JOIN entries e ON e.race_id = l.race_id AND e.row = l.row"
                               " JOIN races r ON r.id = l.race_id"
                               " WHERE l.personal_best = 1 AND l.after_clock_restart = 0 AND l.after_resume = 0"
                               " AND r.status <> 'running' AND l.lap_ms > 0"
                               " GROUP BY e.driver"))) {
        out.error = q.lastError().text();
        return out;
    }
    // The all-time record is the lowest of the drivers' minimums: with 41200 and 39850, allTime
    // becomes 39850; the 0 test takes the first row as it stands.
    while (q.next()) {
        const qint64 ms = q.value(1).toLongLong();
        out.drivers.insert(q.value(0).toString(), ms);
        if (out.allTime == 0 || ms < out.allTime)
            out.allTime = ms;
    }
    return out;
}

void RecordWatch::started(const RaceStart &start)
{
    // The new number makes any read still in flight stale before the state below is reset.
    const quint64 generation = ++m_generation;
    m_ready = false;
    m_drivers.clear();
    m_allTime = 0;
    m_waiting.clear();
    m_rowDriver.clear();
    for (const RaceEntry &e : start.entries)
        m_rowDriver.insert(e.row, e.driver);
    // The worker gets its own copy of the path and never reads the members.
    const QString path = m_path;
    m_reader.start([this, generation, path] {
        const Records records = read(path);
        // The watch outlives its reader (its destructor waits for it).
        QMetaObject::invokeMethod(this, [this, generation, records] { arrived(generation, records); },
                                  Qt::QueuedConnection);
    });
}

void RecordWatch::arrived(quint64 generation, const Records &records)
{
    if (generation != m_generation)
        return; // a later race started meanwhile
    m_ready = true;
    m_drivers = records.drivers;
    m_allTime = records.allTime;
    // m_waiting is emptied before judging, so it is already empty when the next laps come in.
    const QHash<int, qint64> waiting = std::exchange(m_waiting, {});
    for (auto it = waiting.begin(); it != waiting.end(); ++it)
        judge(it.key(), it.value());
}

void RecordWatch::lapCounted(const LapCount &lap)
{
    // These are the same filters as the archive query's WHERE clause, so a live lap is judged on
    // the same terms as the archived ones.
    if (!lap.personalBest || lap.afterClockRestart || lap.afterResume || lap.lapMs <= 0)
        return;
    if (!m_ready) {
        m_waiting.insert(lap.row, lap.lapMs); // each one faster than the row's last
        return;
    }
    judge(lap.row, lap.lapMs);
}

void RecordWatch::judge(int row, qint64 lapMs)
{
    // A row missing from the start's entries gives an empty name and a driver record of 0, so only
    // the all-time check can fire.
    const QString driver = m_rowDriver.value(row);
    const qint64 allTime = m_allTime;
    // A tie is no record. When allTime is 39850 and the lap is 39700, recordLap carries the old
    // 39850, the record drops to 39700, and no Driver record is emitted for that lap as well.
    if (allTime > 0 && lapMs < allTime) {
        m_allTime = lapMs; // the next lap has this one to beat
        emit m_events.recordLap(row, lapMs, RaceEvents::Record::AllTime, allTime);
        return;
    }
    // m_drivers keeps the archived values, so each later personal best that is still under the
    // archived best is reported again.
    const qint64 own = m_drivers.value(driver, 0);
    if (own > 0 && lapMs < own)
        emit m_events.recordLap(row, lapMs, RaceEvents::Record::Driver, own);
}
}
