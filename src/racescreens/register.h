#pragma once
#include "race/racecontrol.h"

#include <functional>

namespace zvt {
// Registers this folder's screens with the screen manager. Each screen, when
// it is made, is given the race control `race` names then: the program's
// race session's (set in app.cpp); by default the one `racecontrol()` gives
// (the screens' own tests).
void registerRaceScreens(std::function<RaceController &()> race = &racecontrol);
}
