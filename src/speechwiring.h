#pragma once

namespace zvt {
class Announcer;

// The spoken announcements of the running program: made at start-up after
// the settings are loaded (the engine starts on its own thread), following
// setup.dat at every race start and whenever the sound setup screen changes
// it, held by the sounds that take precedence, stopped at the program's end.
void startAnnouncer();
void stopAnnouncer();
Announcer *announcer();
}
