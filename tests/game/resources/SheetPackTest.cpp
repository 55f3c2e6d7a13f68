// The resource tool's packing of a sheet: every frame's pixels at its rect
// with a clear border of two texels right of it and below it, in a texture
// whose sides end at the smallest multiple of 4 past those borders (no empty
// band where the shelves end short of the width tried).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "Sheet.h"

namespace art {
namespace {

constexpr int kFrameBorder = 2;

int roundUpTo4(int v) { return (v + 3) & ~3; }

// An opaque frame of w x h whose pixels tell the frame and the place.
Picture frame(int index, int w, int h) {
    Picture p(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) p.row(y)[x] = 0xFF000000u | uint32_t(index) << 16 | uint32_t(y) << 8 | uint32_t(x);
    return p;
}

TEST(SheetPackTest, FramesKeepTheirPixelsAndClearBordersInATextureWithoutAnEmptyBand) {
    const std::vector<std::vector<std::pair<int, int>>> sets = {
        {{60, 40}, {60, 40}, {60, 40}},           // one frame a shelf, narrower than the width tried
        {{50, 50}, {30, 30}, {30, 30}, {10, 80}},  // shelves of unequal widths
        {{120, 40}, {70, 40}, {70, 40}},
        {{200, 30}, {20, 20}, {20, 20}, {20, 20}},
    };
    for (size_t s = 0; s < sets.size(); ++s) {
        SCOPED_TRACE(s);
        std::vector<SheetFrame> frames;
        for (size_t i = 0; i < sets[s].size(); ++i)
            frames.push_back({"f" + std::to_string(i), frame(int(i) + 1, sets[s][i].first, sets[s][i].second), false});
        std::vector<PlacedFrame> placed;
        const Picture texture = packSheet(frames, placed);
        ASSERT_EQ(placed.size(), frames.size());

        int right = 0, bottom = 0;
        for (size_t i = 0; i < placed.size(); ++i) {
            const PlacedFrame& p = placed[i];
            ASSERT_LE(p.x + p.w + kFrameBorder, texture.width());
            ASSERT_LE(p.y + p.h + kFrameBorder, texture.height());
            right = std::max(right, p.x + p.w + kFrameBorder);
            bottom = std::max(bottom, p.y + p.h + kFrameBorder);
            for (int y = 0; y < p.h + kFrameBorder; ++y)
                for (int x = 0; x < p.w + kFrameBorder; ++x) {
                    const uint32_t want = x < p.w && y < p.h ? frames[i].picture.row(y)[x] : 0u;
                    ASSERT_EQ(texture.row(p.y + y)[p.x + x], want) << p.name << " at " << x << ", " << y;
                }
        }
        EXPECT_EQ(texture.width(), roundUpTo4(right));
        EXPECT_EQ(texture.height(), roundUpTo4(bottom));
    }
}

}  // namespace
}  // namespace art
