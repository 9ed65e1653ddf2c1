#pragma once
#include "culink/cupoll.h"

#include <functional>

namespace zvt {
// Registers this folder's screens with the screen manager. The start light
// screen, when it is made, is given the poller `poller` names then: the
// program's race session's (set in app.cpp); by default the one
// `cupoller()` gives (the screens' own tests).
void registerCulinkScreens(std::function<CuPoller &()> poller = &cupoller);
}
