#pragma once

namespace zvt {

// The timing and fuel tables are gone: the race engine reads laps and fuel
// levels from the poller's CuFeed. Nothing is left to prepare; this stays
// only until its last caller (the race engine's reset) drops the call.
inline void ensureCuTables() {}
}
