#pragma once

namespace zvt {
// The event setup "eventsetup" and the event board "eventboard".
void registerEventScreens();
}
