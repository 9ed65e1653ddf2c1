#include "live/freedmemory.h"

#include <cstdlib>

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer's runtime has it; not every compiler ships its header.
extern "C" void __sanitizer_purge_allocator();
#elif defined(__GLIBC__)
#include <malloc.h>
#endif

namespace zvt {

void giveBackFreedMemory()
{
#if defined(__SANITIZE_ADDRESS__)
    __sanitizer_purge_allocator(); // the sanitizer's allocator stands in for the C library's
#elif defined(__GLIBC__)
    malloc_trim(0);
#endif
}
}
