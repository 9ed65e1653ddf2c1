/*
 * Builds the race standings of every team. For each team, the laps counted on its row are sorted
 * by lap number, and the director's changes for that row become driver ids (index + 1) after a
 * start change that puts the first driver in at race time 0. teamRun turns laps and changes into
 * stints and pit stops; stints are credited to drivers, pit time is added up, and the teams are
 * then ordered and given places.
 */
#include "teams/teamstandings.h"

#include <algorithm>

namespace zvt {

QVector<TeamStanding> teamStandings(const TeamSetup &setup, const QVector<TeamChange> &changes,
                                    const QVector<LapCount> &laps)
{
    QVector<TeamStanding> out;
    for (int i = 0; i < setup.teams.size(); ++i) {
        const Team &team = setup.teams.at(i);
        QVector<LapCount> carLaps;
        for (const LapCount &l : laps)
            if (l.row == team.row)
                carLaps.append(l);
        // A stable sort keeps laps with equal numbers in the order they were given.
        std::stable_sort(carLaps.begin(), carLaps.end(),
                         [](const LapCount &a, const LapCount &b) { return a.lap < b.lap; });
        // teamRun names drivers by id above 0: a driver's index + 1.
        QVector<DriverChange> driverChanges{{0, 1}};
        int inCar = 0;
        for (const TeamChange &c : changes) {
            // Changes for other rows, or with a driver index outside the team's list, are dropped.
            if (c.row != team.row || c.driver < 0 || c.driver >= team.drivers.size())
                continue;
            driverChanges.append({c.raceMs, c.driver + 1});
        }
        const TeamRun run = teamRun(carLaps, driverChanges, setup.rules);
        // The change latest in race time (the last marked among equal times).
        qint64 latest = -1;
        // Using >= lets a later-listed change with the same time win. For example, changes to
        // drivers 1 and 2, both at 600000, leave inCar at 2.
        for (const DriverChange &c : std::as_const(driverChanges))
            if (c.raceMs >= latest) {
                latest = c.raceMs;
                inCar = c.driverId - 1;
            }

        TeamStanding s;
        s.team = i;
        s.name = team.name;
        s.row = team.row;
        s.laps = run.laps;
        s.lastLapRaceMs = carLaps.isEmpty() ? 0 : carLaps.last().raceMs;
        s.driverInCar = inCar;
        for (const QString &name : team.drivers)
            s.drivers.append({name, 0, 0});
        for (const Stint &st : run.stints) {
            const int driver = qBound(0, st.driverId - 1, int(team.drivers.size()) - 1);
            s.stints.append({driver, st.fromLap, st.toLap, st.laps, st.ms, st.bestMs, st.tooShort, st.tooLong});
            s.drivers[driver].laps += st.laps;
            s.drivers[driver].ms += st.ms;
        }
        s.pitStops = run.pitStops;
        for (const PitStop &p : run.pitStops)
            s.pitMs += p.lostMs;
        out.append(s);
    }
    // More laps rank first; with equal laps, the earlier last lap ranks first. Teams with no laps
    // compare equal, so the stable sort keeps them in setup order.
    std::stable_sort(out.begin(), out.end(), [](const TeamStanding &a, const TeamStanding &b) {
        if (a.laps != b.laps)
            return a.laps > b.laps;
        return a.laps > 0 && a.lastLapRaceMs < b.lastLapRaceMs;
    });
    for (int i = 0; i < out.size(); ++i)
        out[i].place = i + 1;
    return out;
}
}
