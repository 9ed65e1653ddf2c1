#pragma once
#include <functional>

namespace zvt {
// Work the race screens start but other folders own, set where the program
// is wired together. Each hook may stay empty; the screens then skip it.
struct RaceScreenHooks {
    // The race board went back to the main menu (the status line's clock
    // runs again).
    std::function<void()> boardLeft;
    // A race's podium has closed (the race is over; the control strip stays).
    std::function<void()> afterCeremony;
    // Whether teams are set for the races (the control strip then offers
    // TEAMS, F9), and opening their board.
    std::function<bool()> teamRaceOn;
    std::function<void()> openTeams;
};
RaceScreenHooks &raceScreenHooks();
}
