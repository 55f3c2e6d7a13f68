/*
 * Gives free heap pages back to the system; does nothing without glibc.
 */
#include "platform/linux/FreeMemory.h"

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
