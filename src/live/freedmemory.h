#pragma once
#include <QtGlobal>

namespace zvt {

// Hands memory the program has freed back to the system. The C library may
// keep it for later use (after a flood of connections it keeps megabytes
// for good); this tells it to let go. Costs a few milliseconds; does nothing
// where the system gives no way to ask.
void giveBackFreedMemory();

// The bytes the program holds on its heap now (not what the system lends
// it: the C library and a sanitizer keep freed memory); -1 where the system
// gives no way to ask.
qint64 heapInUseBytes();
}
