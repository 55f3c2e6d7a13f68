// What is worked out once per texture and texture coordinates: kept while
// frames ask for it, and at the cache's limit the least lately asked for
// make room, not everything.
#include <gtest/gtest.h>

#include "renderer/QuadTextureCache.h"

namespace ge {
namespace {

V3F_C4B_T2F_Quad quadAtTexel(int n) {
    V3F_C4B_T2F_Quad q{};
    const float u = static_cast<float>(n) / 65536.0f;
    q.tl.texCoords = {u, 0};
    q.tr.texCoords = {u, 1};
    q.bl.texCoords = {u, 0.5f};
    q.br.texCoords = {u, 0.25f};
    return q;
}

TEST(QuadTextureCacheTest, AtItsLimitTheLeastLatelyAskedForMakeRoom) {
    constexpr int kLimit = static_cast<int>(QuadTextureCache<int>::kMaxEntries);
    QuadTextureCache<int> cache;
    int made = 0;
    const auto ask = [&](int n) { return cache.get(7, quadAtTexel(n), [&] { ++made; return n; }); };
    for (int n = 0; n < kLimit; ++n) EXPECT_EQ(ask(n), n);
    cache.endFrame();
    // The last hundred asked for again, then one more than the cache holds.
    for (int n = kLimit - 100; n < kLimit; ++n) ask(n);
    cache.endFrame();
    made = 0;
    EXPECT_EQ(ask(kLimit), kLimit);
    EXPECT_EQ(made, 1);
    EXPECT_EQ(cache.size(), static_cast<std::size_t>(kLimit - kLimit / 4 + 1)) << "a quarter made room";
    made = 0;
    for (int n = kLimit - 100; n <= kLimit; ++n) ask(n);
    EXPECT_EQ(made, 0) << "those asked for lately are kept";
}

}  // namespace
}  // namespace ge
