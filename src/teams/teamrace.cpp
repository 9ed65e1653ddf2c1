/*
 * Tracks a team race by listening to the race events: a start or resume decides whether teams run,
 * counted laps of team rows are collected, and an end, abandon or cut-off stops it. Changes marked
 * during the race are kept in memory and posted to the archive under the race's token, which
 * keepTeams or takeUpKept sets. Standings are computed on demand from the setup, changes and laps.
 */
#include "teams/teamrace.h"
#include "archive/racearchive.h"
#include "race/resumepoint.h"

#include <QJsonDocument>
#include <QLoggingCategory>

namespace zvt {
namespace {
Q_LOGGING_CATEGORY(lcTeams, "zvt.teams")

TeamRace *g_installed = nullptr;

bool fail(QString *error, const QString &why)
{
    if (error)
        *error = why;
    return false;
}
}

TeamRace::TeamRace(RaceEvents &events, RaceArchive *archive, std::function<qint64()> raceMs)
    : m_archive(archive), m_raceMs(std::move(raceMs))
{
    m_connections << connect(&events, &RaceEvents::raceStarted, this, &TeamRace::raceStarted)
                  << connect(&events, &RaceEvents::raceResumed, this, &TeamRace::raceResumed)
                  << connect(&events, &RaceEvents::lapCounted, this, &TeamRace::lapCounted)
                  << connect(&events, &RaceEvents::raceEnded, this, [this] { raceOver(); })
                  << connect(&events, &RaceEvents::raceAbandoned, this, [this] { raceOver(); })
                  << connect(&events, &RaceEvents::raceCutOff, this, [this] { raceOver(); });
}

TeamRace::~TeamRace()
{
    if (g_installed == this)
        g_installed = nullptr;
}

bool TeamRace::setTeams(const TeamSetup &setup, QString *error)
{
    if (m_running)
        return fail(error, QStringLiteral("a team race runs"));
    const QString why = teamsetup::problem(setup);
    if (!why.isEmpty())
        return fail(error, why);
    m_setup = setup;
    m_changes.clear();
    m_laps.clear();
    emit changed();
    return true;
}

bool TeamRace::clearTeams(QString *error)
{
    if (m_running)
        return fail(error, QStringLiteral("a team race runs"));
    m_setup = {};
    m_changes.clear();
    m_laps.clear();
    emit changed();
    return true;
}

bool TeamRace::markChange(int row, int driver, QString *error)
{
    if (!m_running)
        return fail(error, QStringLiteral("no team race runs"));
    // Without a race clock the change lands at 0, and the lap check below then moves it past the
    // car's last lap.
    TeamChange change{m_raceMs ? m_raceMs() : 0, row, driver};
    const QString why = teamsetup::changeProblem(m_setup, change);
    if (!why.isEmpty())
        return fail(error, why);
    if (driverInCar(row) == driver)
        return fail(error, QStringLiteral("%1 drives the car already").arg(m_setup.teamOnRow(row)->drivers.at(driver)));
    // Walks back to the row's latest lap and puts the change 1 ms after it: a lap at 120000 ms
    // moves a mark at 119500 to 120001, so that lap stays with the previous driver.
    for (auto l = m_laps.crbegin(); l != m_laps.crend(); ++l)
        if (l->row == row) {
            change.raceMs = qMax(change.raceMs, l->raceMs + 1);
            break;
        }
    m_changes.append(change);
    if (m_archive)
        m_archive->saveTeamChange(m_raceToken, {change.raceMs, change.row, change.driver});
    emit changed();
    return true;
}

int TeamRace::driverInCar(int row) const
{
    if (!m_setup.teamOnRow(row))
        return -1;
    // The latest in race time; among equal times the last marked.
    int driver = 0;
    qint64 latest = -1;
    for (const TeamChange &c : m_changes)
        if (c.row == row && c.raceMs >= latest) {
            latest = c.raceMs;
            driver = c.driver;
        }
    return driver;
}

QVector<TeamStanding> TeamRace::standings() const
{
    return teamStandings(m_setup, m_changes, m_laps);
}

void TeamRace::raceStarted(const RaceStart &start)
{
    m_running = false;
    // running is reset first, so a race that does not qualify leaves no team race running; mode
    // entry 1 never starts one.
    if (!hasTeams() || start.modeEntry == 1)
        return;
    m_changes.clear();
    m_laps.clear();
    m_running = true;
    keepTeams();
    emit changed();
}

void TeamRace::raceResumed(const RaceStart &start, qint64, const ResumePoint &point)
{
    m_running = false;
    // A resumed race takes up its kept teams first; only when none can be read do the teams set
    // now start fresh under the current token.
    if (!takeUpKept(m_archive ? m_archive->resumedRaceId() : 0)) {
        // Teams set for this race, not kept with it: they race from here.
        if (!hasTeams() || start.modeEntry == 1)
            return;
        m_changes.clear();
        keepTeams();
    }
    m_laps.clear();
    // Laps from before the cut-off are restored, keeping only the rows a team drives.
    for (const LapCount &l : point.laps)
        if (m_setup.teamOnRow(l.row))
            m_laps.append(l);
    m_running = true;
    emit changed();
}

bool TeamRace::takeUpKept(qint64 raceId)
{
    if (raceId <= 0 || !m_archive)
        return false;
    QString why;
    const std::optional<teamrows::Kept> kept = m_archive->keptTeams(raceId, &why);
    if (!kept) {
        // Warned only when a reason comes back; without one the resume falls back to the teams
        // set.
        if (!why.isEmpty())
            qCWarning(lcTeams) << "the teams of race" << raceId << "cannot be read:" << why;
        return false;
    }
    QJsonParseError parsed{};
    const QJsonDocument doc = QJsonDocument::fromJson(kept->teamsJson, &parsed);
    TeamSetup setup;
    if (!doc.isObject() || !teamsetup::fromJson(doc.object(), &setup, nullptr, &why)) {
        qCWarning(lcTeams) << "the teams kept with race" << raceId
                           << "cannot be read:" << (doc.isObject() ? why : parsed.errorString());
        return false;
    }
    m_setup = setup;
    m_changes.clear();
    for (const teamrows::Change &c : kept->changes) {
        const TeamChange change{c.raceMs, c.row, c.driver};
        if (teamsetup::changeProblem(m_setup, change).isEmpty())
            m_changes.append(change);
    }
    // Later changes are saved under the token of the race the archive records now.
    m_raceToken = m_archive->currentRaceToken();
    return true;
}

void TeamRace::lapCounted(const LapCount &lap)
{
    if (!m_running || !m_setup.teamOnRow(lap.row))
        return;
    m_laps.append(lap);
    emit changed();
}

void TeamRace::raceOver()
{
    if (!m_running)
        return;
    m_running = false;
    m_raceToken = 0;
    emit changed();
}

void TeamRace::keepTeams()
{
    // With no archive, or one already destroyed (which the QPointer reports as null), the token is
    // 0 and nothing is saved.
    m_raceToken = m_archive ? m_archive->currentRaceToken() : 0;
    if (m_archive)
        m_archive->saveTeams(m_raceToken, teamsetup::toJson(m_setup));
}

TeamRace *teamRace()
{
    return g_installed;
}

void installTeamRace(TeamRace *teams)
{
    g_installed = teams;
}
}
