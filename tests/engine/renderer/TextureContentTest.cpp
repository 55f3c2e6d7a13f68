// A texture's coverage against the texels themselves: every block's kind and
// every cell's opaque bit, for each pixel size, sizes that cut the last
// block and cell, and rows with padding that must not be read.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "renderer/TextureContent.h"

namespace ge {
namespace {

struct Case {
    const char* name;
    int bytes;           // per texel
    uint16_t alphaMask;  // for two-byte texels
    int width, height, padding;
};

// Left of a third of the width all clear but for two faint specks, each
// alone in its block, at the second and the fourth texel of a cell; a band
// of opaque texels; the rest a mix in small patches that straddle cells:
// clear, opaque, see-through, and clear alpha under a colour (which is not
// clear).
uint32_t patternTexel(const Case& c, int x, int y) {
    const uint32_t alpha = c.bytes == 4 ? 0xff000000u : c.alphaMask;
    const uint32_t all = c.bytes == 4 ? 0xffffffffu : 0xffffu;
    if ((x == 17 && y == 3) || (x == 7 && y == 20)) return 1;
    if (x < c.width / 3) return 0;
    if (y >= c.height / 2 && y < c.height / 2 + 9) return all;
    const uint32_t h = (static_cast<uint32_t>(x / 3) * 73856093u) ^ (static_cast<uint32_t>(y / 5) * 19349663u);
    switch (h % 5) {
        case 0: return 0;
        case 1: return all;
        case 2: return (all & ~alpha) | (alpha & (alpha >> 1));  // partly see-through
        case 3: return all & ~alpha;                              // no alpha, some colour
        default: return (h * 2654435761u) & all;
    }
}

std::vector<uint8_t> pictureOf(const Case& c) {
    const int stride = c.width * c.bytes + c.padding;
    std::vector<uint8_t> rows(static_cast<std::size_t>(stride) * static_cast<std::size_t>(c.height), 0xff);
    for (int y = 0; y < c.height; ++y) {
        for (int x = 0; x < c.width; ++x) {
            const uint32_t v = patternTexel(c, x, y);
            uint8_t* at = &rows[static_cast<std::size_t>(y) * static_cast<std::size_t>(stride) +
                                static_cast<std::size_t>(x) * static_cast<std::size_t>(c.bytes)];
            if (c.bytes == 4) {
                std::memcpy(at, &v, 4);
            } else {
                const auto half = static_cast<uint16_t>(v);
                std::memcpy(at, &half, 2);
            }
        }
    }
    return rows;
}

class TextureContentTest : public ::testing::TestWithParam<Case> {};

TEST_P(TextureContentTest, BlocksAndCellsAreWhatTheirTexelsAre) {
    const Case& c = GetParam();
    const std::vector<uint8_t> rows = pictureOf(c);
    const TextureCoverage got =
        measureTextureCoverage(rows.data(), c.width, c.height, c.width * c.bytes + c.padding, c.bytes, c.alphaMask);
    constexpr int kBlock = TextureCoverage::kBlock, kCell = TextureCoverage::kCell;
    const uint32_t alpha = c.bytes == 4 ? 0xff000000u : c.alphaMask;
    ASSERT_EQ(got.blocksX, (c.width + kBlock - 1) / kBlock);
    ASSERT_EQ(got.blocksY, (c.height + kBlock - 1) / kBlock);
    int kinds[3] = {0, 0, 0};
    for (int by = 0; by < got.blocksY; ++by) {
        for (int bx = 0; bx < got.blocksX; ++bx) {
            bool clear = true;
            uint16_t cells = 0, inside = 0;
            for (int cy = 0; cy < kBlock / kCell; ++cy) {
                for (int cx = 0; cx < kBlock / kCell; ++cx) {
                    const int x0 = bx * kBlock + cx * kCell, y0 = by * kBlock + cy * kCell;
                    if (x0 >= c.width || y0 >= c.height) continue;
                    const auto bit = static_cast<uint16_t>(1u << (cy * 4 + cx));
                    inside = static_cast<uint16_t>(inside | bit);
                    bool opaque = true;
                    for (int y = y0; y < std::min(c.height, y0 + kCell); ++y) {
                        for (int x = x0; x < std::min(c.width, x0 + kCell); ++x) {
                            const uint32_t v = patternTexel(c, x, y);
                            clear = clear && v == 0;
                            opaque = opaque && (v & alpha) == alpha;
                        }
                    }
                    if (opaque) cells = static_cast<uint16_t>(cells | bit);
                }
            }
            const std::size_t i = static_cast<std::size_t>(by * got.blocksX + bx);
            const uint8_t kind = cells == inside ? TextureCoverage::OPAQUE
                                 : clear        ? TextureCoverage::CLEAR
                                                : TextureCoverage::MIXED;
            EXPECT_EQ(got.blocks[i], kind) << "block " << bx << "," << by;
            EXPECT_EQ(got.cells[i], cells) << "block " << bx << "," << by;
            ++kinds[kind];
        }
    }
    // The picture has blocks of each kind, so that each is checked.
    EXPECT_GT(kinds[TextureCoverage::CLEAR], 0);
    EXPECT_GT(kinds[TextureCoverage::MIXED], 0);
    EXPECT_FALSE(got.opaque);
}

INSTANTIATE_TEST_SUITE_P(
    Formats, TextureContentTest,
    ::testing::Values(Case{"rgba_whole_blocks", 4, 0, 96, 64, 0}, Case{"rgba_cut_edges_padded", 4, 0, 103, 45, 12},
                      Case{"rgba4444_cut_edges", 2, 0x000f, 99, 38, 2}, Case{"ai88", 2, 0xff00, 64, 48, 0},
                      Case{"rgb5a1_padded", 2, 0x0001, 70, 33, 6}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

TEST(TextureContentCases, OpaqueEverywhereAndTooSmallForAWholeCell) {
    const std::vector<uint8_t> white(7 * 3 * 4, 0xff);
    const TextureCoverage c = measureTextureCoverage(white.data(), 7, 3, 7 * 4, 4, 0);
    EXPECT_TRUE(c.opaque);
    ASSERT_EQ(c.blocks.size(), 1u);
    EXPECT_EQ(c.cells[0], 0x0003u);  // the two cells inside the texture
}

}  // namespace
}  // namespace ge
