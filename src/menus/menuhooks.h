#pragma once
#include <functional>

namespace zvt {
// Work the menus start but other folders own. Each hook may stay empty; the
// menus then simply skip that step.
struct MenuHooks {
    // The CU search (searchcu), run by the main menu after its fade-in when
    // the search mark on the status line's first CU label is empty.
    std::function<void()> searchCu;
    // Stops the status line's clock timer before the race board opens.
    std::function<void()> stopStatusLineClock;
    // After the main menu's fade-in: offers to go on with a race that was
    // cut off (once per start). True when the person chose to: the race
    // board is to open.
    std::function<bool()> offerResume;
};
MenuHooks &menuHooks();
}
