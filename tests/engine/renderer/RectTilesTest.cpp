// The rectangles an area touches, found through the tiles they lie over:
// the same as testing each rectangle, for rectangles of whole tiles and for
// any others.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "renderer/RectTiles.h"

namespace ge {
namespace {

TEST(RectTilesTest, TellTheRectanglesAnAreaTouchesAsTestingEachDoes) {
    constexpr int kWidth = 300, kHeight = 200;  // a partial last column and row of tiles
    struct Case {
        const char* what;
        std::vector<PixelRect> rects;
    };
    const Case cases[] = {
        {"whole tiles", {{0, 0, 64, 32}, {96, 32, 32, 96}, {256, 160, 44, 40}}},
        {"any rectangles", {{5, 7, 20, 3}, {31, 31, 2, 2}, {100, 90, 150, 17}, {299, 199, 1, 1}}},
        {"one rectangle", {{40, 40, 10, 10}}},
    };
    std::mt19937 random(3);
    for (const Case& c : cases) {
        RectTiles tiles;
        tiles.index(c.rects, kWidth, kHeight);
        for (int i = 0; i < 2000; ++i) {
            const PixelRect area{static_cast<int>(random() % 320) - 10, static_cast<int>(random() % 220) - 10,
                                 static_cast<int>(random() % 40), static_cast<int>(random() % 40)};
            RectTiles::Set expected = 0;
            for (std::size_t r = 0; r < c.rects.size(); ++r) {
                if (c.rects[r].intersects(area)) expected |= RectTiles::Set{1} << r;
            }
            ASSERT_EQ(tiles.touching(area), expected)
                << c.what << ": " << area.x << ", " << area.y << ", " << area.width << " x " << area.height;
        }
    }
}

}  // namespace
}  // namespace ge
