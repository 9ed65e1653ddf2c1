#pragma once
#include <QStringList>

namespace zvt {
class StartScreen;
// Registers every screen and wires the start-up steps of the subsystems into
// the start screen. Returns the start screen, loaded and still transparent.
void registerAllScreens();
// Sets every hook by which one folder's screens start work another folder
// owns (part of registerAllScreens).
void wireScreens();
StartScreen *startProgram(const QStringList &arguments, int screenWidth, int screenHeight);
// Whether the program window may close now (what Alt+F4 asks): during a race
// only when the person says so, and then the race is aborted first.
bool mayCloseProgram();
}
