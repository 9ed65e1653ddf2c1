#pragma once
#include <functional>

namespace zvt {
// Calls onStop once, on the main thread, when the system asks the program
// to end: Ctrl+C in the terminal it was started from, or a SIGTERM. A
// second request ends the program at once. Where the system has no such
// request for a windowed program (Windows), nothing is installed.
void onStopRequest(std::function<void()> onStop);
}
