#pragma once

namespace zvt {
class RaceSession;

// Live timing of the running program (its race session's): switched as
// setup.dat says, and whenever the LIVE TIMING screen applies a change
// (liveTimingHooks()); unwired before the session ends.
void wireLiveTiming(RaceSession &session);
void unwireLiveTiming();
}
