#pragma once
#include "race/racecontrol.h"

#include <array>
#include <functional>

namespace zvt {

// The race control screen's timers for a loop that drives a race itself (the
// replay on simulated time, a test in real time): when the CU poll, the
// engine pass and the race clock are next due. As with a timer, a late tick
// is not caught up in a burst.
class ActivitySchedule {
public:
    using Step = std::function<void(RaceController::Activity)>;

    // Follows the race's activities (its activitiesChanged signal): one newly
    // switched on is first due an interval after nowMs.
    void follow(int activities, qint64 nowMs);
    // An activity that is on is next due at dueMs (a resumed race keeps the
    // phase of its poll and race clock).
    void setDue(RaceController::Activity a, qint64 dueMs);
    // The earliest time an activity is due; -1 when all are off.
    qint64 nextDueMs() const;
    // Runs each activity due at nowMs through step, in the order poll,
    // engine, race clock, and makes it due again an interval later; one the
    // step switched off stays off. Stops early once done() says so.
    void runDue(qint64 nowMs, const RaceController &race, const Step &step,
                const std::function<bool()> &done = {});

private:
    static constexpr std::array<RaceController::Activity, 3> kOrder{
        RaceController::CuPoll, RaceController::Engine, RaceController::RaceClock};
    std::array<qint64, 3> m_due{-1, -1, -1};
};
}
