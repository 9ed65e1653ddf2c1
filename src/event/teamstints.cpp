/*
 * Splits a car's counted laps into driver stints, per-driver lap totals and pit stops in one pass
 * over the laps. The changes are sorted by time, and each lap goes to the latest change at or
 * before its crossing. A new stint opens whenever that driver differs from the last stint's
 * driver. After the pass, each stint's total time is checked against the rules.
 */
#include "event/teamstints.h"
#include "race/carcorrection.h"

#include <algorithm>

namespace zvt {

TeamRun teamRun(const QVector<LapCount> &carLaps, QVector<DriverChange> changes, const StintRules &rules)
{
    // The sort is stable, and driverAt keeps the last match, so of two changes at the same time
    // the later one in the input wins.
    std::stable_sort(changes.begin(), changes.end(),
                     [](const DriverChange &a, const DriverChange &b) { return a.raceMs < b.raceMs; });
    auto driverAt = [&changes](qint64 raceMs) {
        int id = 0;
        for (const DriverChange &c : changes)
            if (c.raceMs <= raceMs)
                id = c.driverId;
        return id;
    };
    TeamRun run;
    const qint64 usual = medianLapMs(carLaps);
    int lastFuel = -1;
    for (const LapCount &lap : carLaps) {
        ++run.laps;
        const int driver = driverAt(lap.raceMs);
        // A driver who takes the car back after another opens a second stint of his own.
        if (run.stints.isEmpty() || run.stints.last().driverId != driver)
            run.stints.append({driver, lap.lap, lap.lap, 0, 0, 0, false, false});
        Stint &s = run.stints.last();
        s.toLap = lap.lap;
        ++s.laps;
        s.ms += lap.lapMs;
        // Laps after a pause, a restart, a resume or an estimate still add to the stint's time,
        // but they never set its best.
        const bool countsAsBest = !lap.afterPause && !lap.afterClockRestart && !lap.afterResume && !lap.estimated;
        if (countsAsBest && (s.bestMs == 0 || lap.lapMs < s.bestMs))
            s.bestMs = lap.lapMs;

        auto it = std::find_if(run.lapsByDriver.begin(), run.lapsByDriver.end(),
                               [driver](const QPair<int, int> &p) { return p.first == driver; });
        if (it == run.lapsByDriver.end())
            run.lapsByDriver.append({driver, 1});
        else
            ++it->second;

        if (lap.fuel >= 0) {
            // Laps without a reading leave lastFuel as it was, so a rise is measured against the
            // last real reading.
            if (lastFuel >= 0 && lap.fuel > lastFuel)
                run.pitStops.append({lap.lap, lap.raceMs, lastFuel, lap.fuel, qMax<qint64>(0, lap.lapMs - usual)});
            lastFuel = lap.fuel;
        }
    }
    for (int i = 0; i < run.stints.size(); ++i) {
        Stint &s = run.stints[i];
        // The i + 1 test exempts the last stint from the least time.
        s.tooShort = rules.leastMs > 0 && i + 1 < run.stints.size() && s.ms < rules.leastMs;
        s.tooLong = rules.mostMs > 0 && s.ms > rules.mostMs;
    }
    return run;
}
}
