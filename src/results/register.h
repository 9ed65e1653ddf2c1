#pragma once

namespace zvt {
// The results screens: "results" (the list) and "raceresult" (one race).
void registerResultsScreens();
}
