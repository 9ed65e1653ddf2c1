#pragma once

namespace zvt {
class RaceSession;

// The program's race session, its one owner: made at start-up (each call a
// new start) with the race archive in the data folder (races.db), and,
// unless left out (tests), live timing and the announcer; shown on the race
// screens; ended at the program's end (what waits is written first).
void startRaceSession(bool liveAndSpeech = true);
void endRaceSession();
// Null before startRaceSession or after endRaceSession.
RaceSession *raceSession();
}
