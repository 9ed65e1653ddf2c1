#pragma once

namespace zvt {
class LiveTiming;

// Live timing of the running program: made at start-up, switched as
// setup.dat says (the LIVE TIMING screen applies changes through
// liveTimingHooks()), stopped at the program's end.
void startLiveTiming();
void stopLiveTiming();
LiveTiming *liveTiming();
}
