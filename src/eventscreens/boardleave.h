#pragma once
#include <QString>

namespace zvt {
class Screen;

// A board opened over the race control (between heats, during a team race)
// closes, and the race shows again beneath; opened from the menus, it
// leaves to `back`.
void leaveBoard(Screen &board, const QString &back);
}
