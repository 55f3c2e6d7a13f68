#pragma once
// Blocks for large, short-lived buffers (decoded pictures, inflated files):
// a block of kPagedBlockMinimum bytes or more is mapped from the system on
// its own and unmapped when freed, so its memory goes back to the system at
// once, whichever thread made or frees it; a smaller block comes from malloc.
// A block from these calls is freed only by freePagedBlock. (The C library
// maps large blocks of its own too, but only until one is freed: its
// threshold then rises to that block's size, and later pictures come from
// the arenas of the threads that decode them, where they stay once freed.
// The scripted whole-game run peaked 40 to 75 MB higher that way, and
// started no sooner.)
#include <cstddef>
#include <memory>

namespace ge {

constexpr size_t kPagedBlockMinimum = 128 * 1024;

// At least `size` bytes aligned for any type; null when there is no memory.
void* allocatePagedBlock(size_t size);
// The block grown or shrunk to `size` bytes, keeping its leading bytes (a
// null block allocates); null on failure, the old block then left as it was.
void* resizePagedBlock(void* block, size_t size);
// Frees a block of allocatePagedBlock or resizePagedBlock; null does nothing.
void freePagedBlock(void* block);

struct PagedBlockDeleter {
    void operator()(void* block) const { freePagedBlock(block); }
};
// An owned block of bytes.
using PagedBlock = std::unique_ptr<unsigned char[], PagedBlockDeleter>;

inline PagedBlock makePagedBlock(size_t size) {
    return PagedBlock(static_cast<unsigned char*>(allocatePagedBlock(size)));
}

}  // namespace ge
