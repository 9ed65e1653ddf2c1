#include "race/resumepoint.h"

namespace zvt {

ResumeTiming resumeTiming(const ResumePoint &point)
{
    ResumeTiming t;
    qint64 runningSince = 0; // race time the running stretch began
    bool running = true;
    for (const ResumePoint::Stop &s : point.stops) {
        if (s.raceMs > point.raceMs)
            break;
        if (running)
            t.raceClockTicks += (s.raceMs - runningSince) / 1000;
        running = s.endClockMs >= 0;
        if (running) {
            // Went on again: the clock starts a new second there.
            runningSince = s.raceMs;
            t.wentOnClockMs = s.endClockMs;
        }
    }
    if (running)
        t.raceClockTicks += (point.raceMs - runningSince) / 1000;
    else
        runningSince = point.raceMs; // cut during a stop: the resumed race starts afresh
    t.nextTickRaceMs = runningSince + ((point.raceMs - runningSince) / 1000 + 1) * 1000;
    return t;
}

qint64 pauseToTakeOff(const ResumePoint &point, int row, bool reread)
{
    qint64 lastCrossing = -1;
    for (const ResumePoint::Started &s : point.started)
        if (s.row == row)
            lastCrossing = qMax(lastCrossing, s.raceMs);
    for (const LapCount &l : point.laps)
        if (l.row == row)
            lastCrossing = qMax(lastCrossing, l.raceMs);
    if (lastCrossing < 0)
        return 0; // not started: its first crossing is no lap
    qint64 sum = 0;
    for (const ResumePoint::Stop &s : point.stops) {
        if (!s.takenOff || s.endClockMs < 0 || s.raceMs < lastCrossing)
            continue;
        if (reread && s.raceMs >= point.raceMs)
            continue;
        sum += qMax<qint64>(0, s.endClockMs - s.clockMs);
    }
    return sum;
}
}
