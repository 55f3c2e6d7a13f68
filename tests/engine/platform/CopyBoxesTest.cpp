// The boxes copied to a window shown by copy: changed rectangles close
// together go in one copy, far apart in their own, and every changed pixel
// is copied.
#include <gtest/gtest.h>

#include <vector>

#include "platform/linux/window/CopyBoxes.h"

namespace ge {
namespace {

bool covers(const std::vector<int>& boxes, int x, int y) {
    for (std::size_t i = 0; i + 3 < boxes.size(); i += 4) {
        if (x >= boxes[i] && x < boxes[i] + boxes[i + 2] && y >= boxes[i + 1] && y < boxes[i + 1] + boxes[i + 3]) {
            return true;
        }
    }
    return false;
}

TEST(CopyBoxesTest, JoinsWhereOneCopyCostsLessAndCoversEveryChangedPixel) {
    struct Case {
        const char* name;
        std::vector<int> in;
        std::size_t copies;
    };
    const Case cases[] = {
        {"side by side", {0, 0, 100, 100, 100, 0, 100, 100}, 1},
        {"overlapping", {10, 10, 300, 300, 200, 200, 300, 300}, 1},
        {"far corners of a large frame", {0, 0, 50, 50, 950, 1300, 50, 50}, 2},
        {"two near, one far", {0, 0, 40, 40, 50, 0, 40, 40, 900, 1200, 40, 40}, 2},
        {"empty boxes dropped", {0, 0, 0, 10, 5, 5, 10, 0, 20, 20, 10, 10}, 1},
        {"one", {3, 4, 5, 6}, 1},
    };
    for (const Case& c : cases) {
        const std::vector<int> out = joinCopyBoxes(c.in);
        EXPECT_EQ(out.size(), c.copies * 4) << c.name;
        for (std::size_t i = 0; i + 3 < c.in.size(); i += 4) {
            for (int y = c.in[i + 1]; y < c.in[i + 1] + c.in[i + 3]; ++y) {
                for (int x = c.in[i]; x < c.in[i] + c.in[i + 2]; ++x) {
                    ASSERT_TRUE(covers(out, x, y)) << c.name << ": " << x << "," << y;
                }
            }
        }
    }
}

// Many scattered small boxes end in few copies where a copy's round trip
// outweighs the pixels between them, and stay apart where it does not.
TEST(CopyBoxesTest, TheCallCostDecidesHowFarBoxesJoin) {
    std::vector<int> grid;
    for (int i = 0; i < 16; ++i) grid.insert(grid.end(), {(i % 4) * 250, (i / 4) * 300, 20, 20});
    EXPECT_EQ(joinCopyBoxes(grid, 0).size(), grid.size());
    EXPECT_EQ(joinCopyBoxes(grid, 10'000'000).size(), 4u);
}

}  // namespace
}  // namespace ge
