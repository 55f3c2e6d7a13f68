/*
 * Hands out memory blocks with a header in front that records how each was obtained. allocate
 * picks mmap or malloc by size; resizePagedBlock and freePagedBlock step back from the block to
 * its header to learn which it was. A pointer passed back must therefore be exactly the one handed
 * out.
 */
#include "base/PagedBlock.h"

#include <sys/mman.h>

#include <cstdlib>
#include <cstring>

namespace ge {

namespace {

// In front of every block: the length of its mapping (0 for a malloc'ed
// block) and the size asked for, padded to keep the block aligned.
struct alignas(alignof(std::max_align_t)) Header {
    size_t mapped;
    size_t size;
};

Header* headerOf(void* block) { return static_cast<Header*>(block) - 1; }
void* blockOf(Header* header) { return header + 1; }

void* allocate(size_t size) {
    // Without this check a huge size would wrap to a small total.
    if (size > SIZE_MAX - sizeof(Header)) return nullptr;
    const size_t total = size + sizeof(Header);
    Header* header = nullptr;
    size_t mapped = 0;
    if (size >= kPagedBlockMinimum) {
        void* pages = mmap(nullptr, total, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
        if (pages == MAP_FAILED) return nullptr;
        header = static_cast<Header*>(pages);
        mapped = total;
    } else {
        header = static_cast<Header*>(std::malloc(total));
        if (header == nullptr) return nullptr;
    }
    header->mapped = mapped;
    header->size = size;
    return blockOf(header);
}

}  // namespace

void* allocatePagedBlock(size_t size) { return allocate(size); }

void* resizePagedBlock(void* block, size_t size) {
    if (block == nullptr) return allocate(size);
    Header* header = headerOf(block);
    // Only a mapped block that stays at or above the minimum is remapped; other resizes allocate,
    // copy and free.
    if (header->mapped != 0 && size >= kPagedBlockMinimum && size <= SIZE_MAX - sizeof(Header)) {
        const size_t total = size + sizeof(Header);
        // The mapping may move, so the header is reached through the new address afterwards. On
        // failure the old mapping stays intact.
        void* pages = mremap(header, header->mapped, total, MREMAP_MAYMOVE);
        if (pages == MAP_FAILED) return nullptr;
        header = static_cast<Header*>(pages);
        header->mapped = total;
        header->size = size;
        return blockOf(header);
    }
    void* fresh = allocate(size);
    if (fresh == nullptr) return nullptr;
    std::memcpy(fresh, block, header->size < size ? header->size : size);
    freePagedBlock(block);
    return fresh;
}

void freePagedBlock(void* block) {
    if (block == nullptr) return;
    Header* header = headerOf(block);
    if (header->mapped != 0)
        munmap(header, header->mapped);
    else
        std::free(header);
}

}  // namespace ge
