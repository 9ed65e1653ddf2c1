#pragma once

namespace zvt {

// Hands memory the program has freed back to the system. The C library may
// keep it for later use (after a flood of connections it keeps megabytes
// for good); this tells it to let go. Costs a few milliseconds; does nothing
// where the system gives no way to ask.
void giveBackFreedMemory();
}
