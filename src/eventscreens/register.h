#pragma once

namespace zvt {
// The event setup "eventsetup", the event board "eventboard" (and the
// events kept, "eventresults"), a new pool driver "pooldriver" and the team
// race's board "teamboard".
void registerEventScreens();
}
