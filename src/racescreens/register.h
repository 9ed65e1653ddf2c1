#pragma once

namespace zvt {
// Registers this folder's screens with the screen manager.
void registerRaceScreens();
}
