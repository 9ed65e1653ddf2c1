#pragma once
#include "race/raceevents.h"
#include "teams/teamstandings.h"

#include <QObject>
#include <QPointer>
#include <functional>

namespace zvt {
class RaceArchive;

// The team race on the track: a listener on the race events, made and owned
// by the race session beside the event day. The teams are set before a
// race; the next race started (a training is a warm-up, not a team race) is
// their race, each team's first driver in the car. During it the race
// director marks driver changes; the laps come from the race's counted
// laps with the car's fuel. The standings are worked out when asked.
//
// The teams and each change are kept with the race in the race archive
// (posted to its writer; nothing waits), so a race cut off and resumed goes
// on with its teams and changes: the resume reads them back once, as the
// resume reads the race itself.
class TeamRace : public QObject {
    Q_OBJECT
public:
    // raceMs: the race time now (the race engine's); archive: where the
    // race is kept (none: in memory only).
    TeamRace(RaceEvents &events, RaceArchive *archive, std::function<qint64()> raceMs);
    ~TeamRace() override;

    // The teams of the races started from now on (until cleared); the last
    // race's changes and laps are forgotten. Refused with the reason while a
    // race runs, or for a setup that cannot run (teamsetup::problem).
    bool setTeams(const TeamSetup &setup, QString *error = nullptr);
    // No team race from now on; refused while a race runs.
    bool clearTeams(QString *error = nullptr);
    bool hasTeams() const { return !m_setup.teams.isEmpty(); }
    const TeamSetup &setup() const { return m_setup; }
    // A team race runs (started, and neither ended, left nor cut off).
    bool running() const { return m_running; }

    // The race director: the team on `row` changed to its driver at index
    // `driver`, at the race time now (never before the car's last counted
    // crossing: a lap counted before the mark stays the driver's before).
    // Refused with the reason when no team race runs, no team drives the
    // row, there is no such driver, or he is in the car already.
    bool markChange(int row, int driver, QString *error = nullptr);
    // The changes of the race running (or the last one), in the order marked.
    const QVector<TeamChange> &changes() const { return m_changes; }
    // The driver in the car of `row` now (index in the team's drivers);
    // -1 when no team drives it.
    int driverInCar(int row) const;
    // The standings of the race running (or the last one; before any: the
    // teams without laps).
    QVector<TeamStanding> standings() const;

signals:
    // Anything shown changed: the teams, a change, a lap, the race began or ended.
    void changed();

private:
    void raceStarted(const RaceStart &start);
    void raceResumed(const RaceStart &start, qint64 raceMs, const ResumePoint &point);
    void lapCounted(const LapCount &lap);
    void raceOver();
    // The teams and changes kept with a race of the archive, in place of
    // those set; false when it kept none (or they cannot be read).
    bool takeUpKept(qint64 raceId);
    // The teams with the race the archive records now.
    void keepTeams();

    QPointer<RaceArchive> m_archive;
    std::function<qint64()> m_raceMs;
    TeamSetup m_setup;
    QVector<TeamChange> m_changes;
    QVector<LapCount> m_laps; // of the teams' rows, in the order counted
    bool m_running = false;
    int m_raceToken = 0; // the archive recorder's token of the race
    QVector<QMetaObject::Connection> m_connections;
};

// The team race the screens show (the program's race session's); none where
// no session runs.
TeamRace *teamRace();
void installTeamRace(TeamRace *teams);
}
