#include "base/FreeMemory.h"

// Any C library header defines __GLIBC__ (through <features.h>) on glibc.
#include <cstdlib>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace ge {

void returnFreeMemoryToSystem() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

}  // namespace ge
