/*
 * Binds an EventRun to the live race events. It calls heats onto the race control's grid, and it
 * takes a started race as the called heat only when the grids match. While that race runs it
 * collects the race's laps and eliminations, and when the race ends it records the results and
 * calls the next heat. m_called and m_racing carry the state: calling sets m_called, a matching
 * start copies it into m_racing, and an end or a left race clears m_racing. Each change goes to
 * the archive under m_token through keep, and close saves the event a last time and clears it.
 */
#include "eventday/eventday.h"
#include "archive/archiveconnection.h"
#include "archive/racearchive.h"
#include "event/heatrace.h"
#include "race/racesettings.h"
#include "race/resumepoint.h"
#include "results/eventresults.h"
#include "shell/clock.h"

#include <QJsonArray>
#include <QLoggingCategory>

#include <algorithm>

namespace zvt {
namespace {
Q_LOGGING_CATEGORY(lcEventDay, "zvt.eventday")

EventDay *g_installed = nullptr;

// With a null error the reason is dropped.
void fail(QString *error, const QString &why)
{
    if (error)
        *error = why;
}
}

bool HeatLength::overTime() const
{
    // The heat runs on time when the laps box is not valid or holds no positive count: "0" gives
    // true, "12" gives false.
    return !isValidLapsBox(laps) || laps.trimmed().toInt() <= 0;
}

EventDay::EventDay(RaceEvents &events, RaceArchive *archive, QString archivePath,
                   std::function<void(const std::optional<QVector<RaceEntry>> &)> setGrid)
    : m_events(events), m_archive(archive), m_archivePath(std::move(archivePath)), m_setGrid(std::move(setGrid))
{
    m_connections << connect(&events, &RaceEvents::raceStarted, this, &EventDay::raceStarted)
                  << connect(&events, &RaceEvents::raceResumed, this, &EventDay::raceResumed)
                  << connect(&events, &RaceEvents::raceEnded, this, &EventDay::raceEnded)
                  << connect(&events, &RaceEvents::raceAbandoned, this, [this] { raceLeft(); })
                  << connect(&events, &RaceEvents::raceCutOff, this, [this] { raceLeft(); })
                  << connect(&events, &RaceEvents::lapCounted, this, [this](const LapCount &lap) {
                         // Laps of races that are not the heat are ignored.
                         if (m_racing != 0)
                             m_laps.append(lap);
                     })
                  << connect(&events, &RaceEvents::carOut, this, [this](int row, RaceEvents::OutReason why, qint64) {
                         // Cars that finished are left out; raceEnded marks only these rows as
                         // out.
                         if (m_racing != 0 && why != RaceEvents::OutReason::Finished)
                             m_eliminated.insert(row);
                     });
}

EventDay::~EventDay()
{
    // The global is cleared only when it points to this day, so a day installed later stays
    // installed.
    if (g_installed == this)
        g_installed = nullptr;
}

const EventEntrant *EventDay::entrant(int id) const
{
    for (const EventEntrant &e : m_entrants)
        if (e.id == id)
            return &e;
    return nullptr;
}

qint64 EventDay::eventId() const
{
    // 0 without an archive or before a token exists.
    return m_archive && m_token != 0 ? m_archive->eventIdOf(m_token) : 0;
}

bool EventDay::begin(const QString &name, const QVector<EventEntrant> &entrants, const EventPlan &plan,
                     const EventScoring &scoring, const FinalsPlan &finals, const HeatLength &length, QString *error)
{
    if (m_racing != 0) {
        fail(error, QStringLiteral("a heat is being raced"));
        return false;
    }
    qint64 ms = 0;
    // The laps box must always be valid. The minutes box must parse only when laps give no count.
    if (!isValidLapsBox(length.laps) || (length.overTime() && !raceMsOfBox(length.minutes, &ms))) {
        fail(error, QStringLiteral("a heat needs a race time or laps"));
        return false;
    }
    QVector<EventEntrant> field = entrants;
    // Entrants without an id get ids above the largest given: with ids 3, 0 and 7, the 0 gets 8,
    // and a second 0 gets 9.
    int next = 1;
    for (const EventEntrant &e : field)
        next = qMax(next, e.id + 1);
    QVector<EventDriver> drivers;
    for (EventEntrant &e : field) {
        if (e.id <= 0)
            e.id = next++;
        drivers.append(e.driver());
    }
    std::optional<EventRun> run = EventRun::plan(name, drivers, plan, scoring, finals, error);
    if (!run)
        return false;
    // The running event is closed only after the new plan succeeds, so a refused plan leaves it as
    // it was.
    if (m_run)
        close();
    m_run = std::move(run);
    m_entrants = field;
    m_length = length;
    m_token = m_archive ? m_archive->newEventToken() : 0;
    m_called = 0;
    callNextHeat(); // keeps the event
    return true;
}

bool EventDay::takeUpRunning(QString *error)
{
    if (m_archivePath.isEmpty()) {
        fail(error, QStringLiteral("no race archive"));
        return false;
    }
    ArchiveConnection connection(m_archivePath);
    if (!connection.isOpen()) {
        fail(error, connection.error());
        return false;
    }
    // Only the running events are read (not every event kept): the newest
    // that reads is taken up, a damaged one passed over.
    QString why;
    // The first running event that loads is adopted; why keeps the reason of the last one that
    // failed, for the message below.
    for (const qint64 id : eventresults::runningEvents(connection.db(), &why)) {
        std::optional<EventResult> loaded = eventresults::load(connection.db(), id, &why);
        if (loaded)
            return adopt(loaded->json, std::move(loaded->run), id, error);
    }
    fail(error, why.isEmpty() ? QStringLiteral("no event is running") : why);
    return false;
}

bool EventDay::adopt(const QJsonObject &json, std::optional<EventRun> run, qint64 eventId, QString *error)
{
    if (!run) {
        fail(error, QStringLiteral("no event"));
        return false;
    }
    m_run = std::move(run);
    m_entrants = entrants::fromJson(json.value(QLatin1String("entrants")).toArray());
    // Every driver of the event has an entrant (a hand-edited file may lack some).
    const QVector<EventDriver> all = m_run->drivers() + m_run->withdrawn();
    for (const EventDriver &d : all)
        if (!entrant(d.id)) {
            EventEntrant e;
            e.id = d.id;
            e.name = d.name;
            e.number = d.number;
            e.seeding = d.seed;
            m_entrants.append(e);
        }
    const QJsonObject day = json.value(QLatin1String("day")).toObject();
    m_length.minutes = day.value(QLatin1String("minutes")).toString(m_length.minutes);
    m_length.laps = day.value(QLatin1String("laps")).toString(m_length.laps);
    // The break is held to 0..60 minutes, and a missing value keeps the current one.
    m_length.breakMinutes = qBound(0, day.value(QLatin1String("break")).toInt(m_length.breakMinutes), 60);
    m_token = m_archive && eventId > 0 ? m_archive->eventToken(eventId) : 0;
    m_called = 0;
    m_racing = 0;
    // The next heat is called again without keep or heatCalled, so adopting writes nothing to the
    // archive.
    const Heat *next = m_run->nextHeat();
    if (next) {
        m_called = next->number;
        if (m_setGrid)
            m_setGrid(gridOf(*next));
    }
    emit changed();
    return true;
}

void EventDay::close()
{
    if (!m_run)
        return;
    // Saved as "ended" only when every heat has results.
    if (m_archive && m_token != 0)
        m_archive->saveEvent(m_token, toJson(), m_run->finished() ? QStringLiteral("ended") : QStringLiteral("abandoned"),
                             {});
    m_run.reset();
    m_entrants.clear();
    m_called = 0;
    m_racing = 0;
    m_token = 0;
    // No grid goes to the race control, so it races from its own list again.
    if (m_setGrid)
        m_setGrid(std::nullopt);
    emit changed();
}

int EventDay::callNextHeat()
{
    // While a heat's race runs, the called heat stays and nothing is saved.
    if (!m_run || m_racing != 0)
        return m_called;
    const Heat *next = m_run->nextHeat();
    // With no heat left the event is still kept, so a finished run is saved with the status
    // "ended".
    if (!next) {
        uncall();
        keep();
        emit changed();
        return 0;
    }
    m_called = next->number;
    if (m_setGrid)
        m_setGrid(gridOf(*next));
    keep();
    emit heatCalled(m_called);
    emit changed();
    return m_called;
}

void EventDay::uncall()
{
    m_called = 0;
    if (m_setGrid)
        m_setGrid(std::nullopt);
}

QVector<RaceEntry> EventDay::gridOf(const Heat &heat) const
{
    if (!m_run)
        return {};
    return heatGrid(heat, m_run->drivers() + m_run->withdrawn(), [this](int id) {
        const EventEntrant *e = entrant(id);
        return e ? HeatCar{e->car, e->flag} : HeatCar{};
    });
}

void EventDay::raceStarted(const RaceStart &start)
{
    m_nextDueMs = 0;
    // Every start clears the racing state first, so a race that does not match leaves m_racing at
    // 0, and its laps are not collected.
    m_racing = 0;
    m_laps.clear();
    m_eliminated.clear();
    // A training on the heat's grid is a warm-up, not the heat.
    if (!m_run || m_called == 0 || start.modeEntry == 1)
        return;
    const Heat *heat = m_run->heat(m_called);
    if (!heat)
        return;
    // The race runs the heat only when its grid is the heat's.
    const QVector<RaceEntry> grid = gridOf(*heat);
    // Row and driver must match seat by seat, in order.
    if (grid.size() != start.entries.size())
        return;
    for (int i = 0; i < grid.size(); ++i)
        if (grid.at(i).row != start.entries.at(i).row || grid.at(i).driver != start.entries.at(i).driver)
            return;
    m_racing = m_called;
    // The heat is linked to the archive's current race.
    if (m_archive && m_token != 0)
        m_archive->linkHeat(m_token, m_racing, m_archive->currentRaceToken());
    emit changed();
}

void EventDay::raceResumed(const RaceStart &start, qint64, const ResumePoint &point)
{
    // A resume is matched like a start; then the resume point's laps replace the cleared ones, so
    // laps from before the cut-off still count.
    raceStarted(start);
    if (m_racing != 0)
        m_laps = point.laps;
}

void EventDay::raceEnded(const QVector<StandingLine> &standings, qint64 raceMs)
{
    if (!m_run || m_racing == 0)
        return;
    // m_racing is cleared before recording, so when recording fails the heat stays called and can
    // run again.
    const int number = std::exchange(m_racing, 0);
    const Heat *heat = m_run->heat(number);
    // At the end every car is out; out before it (for the thousandths of a
    // lap) is only one eliminated, not one that finished.
    QVector<StandingLine> lines = standings;
    for (StandingLine &l : lines)
        l.out = m_eliminated.contains(l.row);
    QString why;
    if (!heat || !m_run->record(number, heatResults(*heat, lines, m_laps, raceMs, m_length.overTime()), &why)) {
        qCWarning(lcEventDay) << "heat" << number << "not recorded:" << why;
        return;
    }
    m_laps.clear();
    m_justDone = true;
    // A 2-minute break gives now + 120000 ms.
    m_nextDueMs = m_length.breakMinutes > 0 ? clock().nowMs() + qint64(m_length.breakMinutes) * 60000 : 0;
    emit heatDone(number);
    m_called = 0;
    callNextHeat();
}

void EventDay::raceLeft()
{
    if (m_racing == 0)
        return;
    // The heat stays called: it runs again.
    m_racing = 0;
    m_laps.clear();
    emit changed();
}

bool EventDay::changeable(QString *error) const
{
    // The field and the heats stay as they are while a heat's race runs.
    if (!m_run || m_racing != 0) {
        fail(error, m_run ? QStringLiteral("a heat is being raced") : QStringLiteral("no event"));
        return false;
    }
    return true;
}

bool EventDay::rerun(int heat, QString *error)
{
    if (!changeable(error))
        return false;
    if (!m_run->rerun(heat, error))
        return false;
    m_called = 0;
    callNextHeat();
    return true;
}

bool EventDay::addDriver(EventEntrant entrant, QString *error)
{
    if (!changeable(error))
        return false;
    int next = 1;
    // The new entrant's id is one above the largest id among the entrants.
    for (const EventEntrant &e : std::as_const(m_entrants))
        next = qMax(next, e.id + 1);
    entrant.id = next;
    // The entrant joins the list only after the run accepts the driver.
    if (!m_run->addDriver(entrant.driver(), error))
        return false;
    m_entrants.append(entrant);
    // The change can alter which heat comes next, so the called heat is chosen again.
    m_called = 0;
    callNextHeat();
    return true;
}

bool EventDay::withdraw(int driverId, QString *error)
{
    if (!changeable(error))
        return false;
    if (!m_run->withdraw(driverId, error))
        return false;
    m_called = 0;
    callNextHeat();
    return true;
}

QJsonObject EventDay::toJson() const
{
    if (!m_run)
        return {};
    QJsonObject o = m_run->toJson();
    o.insert(QLatin1String("entrants"), entrants::toJson(m_entrants));
    // adopt does not read "called"; it calls the run's next heat instead.
    o.insert(QLatin1String("day"),
             QJsonObject{{"minutes", m_length.minutes},
                         {"laps", m_length.laps},
                         {"break", m_length.breakMinutes},
                         {"called", m_called}});
    return o;
}

void EventDay::keep()
{
    if (!m_run || !m_archive)
        return;
    // An adopted event without an archive id gets a token here.
    if (m_token == 0)
        m_token = m_archive->newEventToken();
    // Maps entrant ids to pool ids; only positive pool ids are included.
    QMap<int, qint64> pool;
    for (const EventEntrant &e : std::as_const(m_entrants))
        if (e.poolId > 0)
            pool.insert(e.id, e.poolId);
    m_archive->saveEvent(m_token, toJson(), m_run->finished() ? QStringLiteral("ended") : QStringLiteral("running"),
                         pool);
}

EventDay *eventDay()
{
    return g_installed;
}

void installEventDay(EventDay *day)
{
    // The caller keeps ownership; the day's destructor clears this pointer when it is installed.
    g_installed = day;
}
}
