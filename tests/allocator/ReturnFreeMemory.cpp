// The platform layer's returnFreeMemoryToSystem gives the pages of freed
// blocks back to the system. Built without the sanitizers, whose allocator
// would stand in for the C library's.
//
// Fills the heap with blocks below the allocator's mapping threshold, keeps
// the last one (so the heap's top cannot shrink by itself), frees the rest:
// their pages stay resident until the call, which must return most of them.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "base/FreeMemory.h"
#include "support/ResidentMemory.h"

namespace {

}  // namespace

int main() {
    constexpr size_t kBlock = 64 * 1024;
    constexpr size_t kBlocks = 1024;  // 64 MB
    std::vector<char*> blocks;
    blocks.reserve(kBlocks);
    for (size_t i = 0; i < kBlocks; ++i) {
        auto* block = static_cast<char*>(std::malloc(kBlock));
        if (!block) return 2;
        std::memset(block, 1, kBlock);
        blocks.push_back(block);
    }
    for (size_t i = 0; i + 1 < kBlocks; ++i) std::free(blocks[i]);

    const double before = ge::test::residentAnonymousMB();
    ge::returnFreeMemoryToSystem();
    const double after = ge::test::residentAnonymousMB();
    std::free(blocks.back());

    std::printf("resident anonymous memory: %.1f MB before the call, %.1f MB after\n", before, after);
    if (before < 0 || after < 0) {
        std::printf("/proc/self/status tells no RssAnon\n");
        return 1;
    }
    if (before - after < 48) {
        std::printf("the freed 64 MB stayed resident\n");
        return 1;
    }
    return 0;
}
