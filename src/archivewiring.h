#pragma once
#include <QString>

namespace zvt {
class RaceArchive;

// The race archive of the running program: made at start-up in the data
// folder (races.db), recording the race control's events; its problems
// shown to the person at the track without stopping a race.
void startRaceArchive();
// The program's archive; null before startRaceArchive or after stopRaceArchive.
RaceArchive *raceArchive();
// Writes what waits and closes the file (at the program's end).
void stopRaceArchive();
// Once per start: tells what the archive found wrong with its file, then
// offers a cut-off race: RESUME RACE or DISCARD. True when it is to be
// resumed: the race control holds it, and the race board opens it.
bool offerCutOffRace();

// The question's text for a cut-off race (language texts 61..63, 104).
QString cutOffQuestion(int modeEntry, const QString &startedAt, int leaderLaps, qint64 raceMs);
}
