#pragma once
// The race core's program-wide objects, fresh for one test and again after
// it: the CU poller (its hold, timers and lap feed) and the race control (its
// engine, board rows and event stream). A test that leaves a race running or
// a hold open cannot leak it into the next.
#include "culink/cupoll.h"
#include "race/racecontrol.h"

namespace zvttest {
class FreshRaceCore {
public:
    FreshRaceCore() { reset(); }
    ~FreshRaceCore() { reset(); }
    FreshRaceCore(const FreshRaceCore &) = delete;
    FreshRaceCore &operator=(const FreshRaceCore &) = delete;

private:
    static void reset()
    {
        // The race control first: it clears its hooks on the poller.
        zvt::resetRaceControl();
        zvt::resetCuPoller();
        zvt::racecontrol().attachPoller();
    }
};
}
