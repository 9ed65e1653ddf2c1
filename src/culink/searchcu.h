#pragma once
#include "culink/portservice.h"

#include <functional>

namespace zvt {

// What the screens that watch a search hang in here.
struct SearchHooks {
    // The search screen's progress display: shows the COM number being tried
    // and redraws at once. Called while tempform().searchShowsProgress is set.
    std::function<void(int com)> showProgress;
    // The CU setup screen: a device was found for CU port index r (hide its
    // question mark). Called while tempform().cusetupactive reads "JA".
    std::function<void(int portIndex)> deviceFound;
};
SearchHooks &searchHooks();

// The port search: tries COM1 to COM16 with the poll through the search port
// MSComm1, waits 100 ms (on the program's clock) for each one that opens,
// and records the devices that answered in configform(): comlist, portlist,
// cuports and the status slots cust/cul1/cudp 1..8. At most eight devices
// are counted. Race ports that were open are reopened on their new COM
// numbers afterwards (if there are enough devices); the others end closed.
void searchcu();

// The comlist line of a COM number whose port reported an error.
QString searchErrorLine(int com, const PortService::Error &error);
}
