// Paged blocks: bytes kept through resizing across the mapping size, and a
// large block's pages gone from the process as soon as it is freed.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <thread>

#include "base/PagedBlock.h"

namespace ge {
namespace {

void fill(unsigned char* bytes, size_t size, unsigned seed) {
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<unsigned char>((i * 31 + seed) >> 3);
}

bool holds(const unsigned char* bytes, size_t size, unsigned seed) {
    for (size_t i = 0; i < size; ++i) {
        if (bytes[i] != static_cast<unsigned char>((i * 31 + seed) >> 3)) return false;
    }
    return true;
}

// Whether the page holding `address` is mapped in this process.
bool mapped(const void* address) {
    const uintptr_t page = uintptr_t(sysconf(_SC_PAGESIZE));
    unsigned char resident = 0;
    void* start = reinterpret_cast<void*>(uintptr_t(address) & ~(page - 1));
    return mincore(start, 1, &resident) == 0 || errno != ENOMEM;
}

TEST(PagedBlockTest, ResizingKeepsTheLeadingBytes) {
    constexpr size_t kLarge = kPagedBlockMinimum;
    const struct {
        size_t from, to;
    } cases[] = {
        {0, 16},          {100, 40},           {100, kLarge * 2},  {kLarge - 1, kLarge},
        {kLarge, kLarge * 5 + 3}, {kLarge * 3, kLarge + 1}, {kLarge * 2, 64},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + " -> " + std::to_string(c.to));
        auto* block = static_cast<unsigned char*>(allocatePagedBlock(c.from));
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(uintptr_t(block) % alignof(std::max_align_t), 0u);
        fill(block, c.from, 7);
        auto* resized = static_cast<unsigned char*>(resizePagedBlock(block, c.to));
        ASSERT_NE(resized, nullptr);
        EXPECT_TRUE(holds(resized, std::min(c.from, c.to), 7));
        fill(resized, c.to, 9);  // every byte asked for is writable
        freePagedBlock(resized);
    }
    freePagedBlock(nullptr);
}

// A large block freed on another thread than the one that made it leaves no
// page of it behind.
TEST(PagedBlockTest, FreedLargeBlockLeavesTheProcess) {
    PagedBlock block;
    std::thread([&] { block = makePagedBlock(kPagedBlockMinimum * 8); }).join();
    ASSERT_NE(block, nullptr);
    unsigned char* middle = block.get() + kPagedBlockMinimum * 4;
    fill(block.get(), kPagedBlockMinimum * 8, 3);
    EXPECT_TRUE(mapped(middle));
    block.reset();
    EXPECT_FALSE(mapped(middle));
}

}  // namespace
}  // namespace ge
