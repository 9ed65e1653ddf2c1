#pragma once
#include <QString>

namespace zvt {
class RaceSession;
struct CutOffRace;

// The program's race archive (its race session's): its problems shown to
// the person at the track without stopping a race, and a race cut off last
// time offered once per start. Wired when the session is made, unwired
// before it ends.
void wireRaceArchive(RaceSession &session);
void unwireRaceArchive();
// Once per start: tells what the archive found wrong with its file, then
// offers a cut-off race: RESUME RACE or DISCARD. True when it is to be
// resumed: the race control holds it, and the race board opens it.
bool offerCutOffRace();

// The offer's hand-over for the question screen: title, the question for
// this race (language texts 61..63, 104) and the two answers' captions.
QString cutOffOffer(const CutOffRace &race);
// RESUME RACE: the race's records loaded into the race control, to go on
// when the race board opens; false (told) when they cannot be read.
bool prepareResume(qint64 raceId);
}
