#pragma once
#include <QtGlobal>
#include <functional>

namespace zvt {
class RaceController;
// The race director screens: "racedirector" on the race control race()
// gives, "pastracedirector" on the archive's race pastRace() gives.
void registerDirectionScreens(std::function<RaceController &()> race, std::function<qint64()> pastRace);
}
