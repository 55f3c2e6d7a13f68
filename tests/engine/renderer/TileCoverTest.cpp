// The cover of changed tiles: the joining that keeps each box's best partner
// gives the same rectangles as weighing every pair at every join, on masks
// of every kind (few boxes, scattered ones past the exact limit, with and
// without free joins), and the rectangles cover every set tile, none twice;
// the tighter cover found on the way equals the cover asked with no free
// tiles.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "renderer/TileCover.h"

namespace ge {
namespace {

constexpr int kCoverTile = 32;

// The joining written plainly: every pair weighed at every join, the first
// of equal ones taken; what the cover must equal.
struct TileBox {
    int x0, x1, y0, y1;
};
long long tileBoxArea(const TileBox& b) { return static_cast<long long>(b.x1 - b.x0 + 1) * (b.y1 - b.y0 + 1); }
TileBox unitedBoxes(const TileBox& a, const TileBox& b) {
    return {std::min(a.x0, b.x0), std::max(a.x1, b.x1), std::min(a.y0, b.y0), std::max(a.y1, b.y1)};
}

void plainJoin(std::vector<TileBox>& boxes, std::size_t limit, long long free) {
    if (boxes.size() <= 1 || (boxes.size() <= limit && free <= 0)) return;
    while (boxes.size() > 1) {
        std::size_t bestA = 0, bestB = 0;
        long long best = -1;
        for (std::size_t a = 0; a < boxes.size(); ++a) {
            for (std::size_t b = a + 1; b < boxes.size(); ++b) {
                const long long added = tileBoxArea(unitedBoxes(boxes[a], boxes[b])) - tileBoxArea(boxes[a]) - tileBoxArea(boxes[b]);
                if (best < 0 || added < best) {
                    best = added;
                    bestA = a;
                    bestB = b;
                }
            }
        }
        if (boxes.size() <= limit && best > free) break;
        boxes[bestA] = unitedBoxes(boxes[bestA], boxes[bestB]);
        boxes.erase(boxes.begin() + static_cast<std::ptrdiff_t>(bestB));
    }
}

// The exact boxes of the mask (row runs, runs of equal extent one above the
// other joined), as the cover makes them before joining.
std::vector<TileBox> exactTileBoxes(const std::vector<uint8_t>& mask, int columns, int rows) {
    std::vector<TileBox> done, open, next;
    for (int y = 0; y < rows; ++y) {
        next.clear();
        for (int x = 0; x < columns;) {
            if (!mask[static_cast<std::size_t>(y * columns + x)]) {
                ++x;
                continue;
            }
            int end = x;
            while (end + 1 < columns && mask[static_cast<std::size_t>(y * columns + end + 1)]) ++end;
            TileBox run{x, end, y, y};
            for (auto it = open.begin(); it != open.end(); ++it) {
                if (it->x0 == x && it->x1 == end) {
                    run.y0 = it->y0;
                    open.erase(it);
                    break;
                }
            }
            next.push_back(run);
            x = end + 1;
        }
        done.insert(done.end(), open.begin(), open.end());
        std::swap(open, next);
    }
    done.insert(done.end(), open.begin(), open.end());
    return done;
}

// A mask of `spots` blocks of 1 to 3 tiles a side, each starting within
// the first spreadX x spreadY tiles.
std::vector<uint8_t> spottedMask(std::mt19937& random, int columns, int rows, int spots, int spreadX, int spreadY) {
    std::vector<uint8_t> mask(static_cast<std::size_t>(columns * rows), 0);
    for (int i = 0; i < spots; ++i) {
        const int x = static_cast<int>(random() % static_cast<unsigned>(spreadX));
        const int y = static_cast<int>(random() % static_cast<unsigned>(spreadY));
        const int w = 1 + static_cast<int>(random() % 3), h = 1 + static_cast<int>(random() % 3);
        for (int ty = y; ty < std::min(rows, y + h); ++ty) {
            for (int tx = x; tx < std::min(columns, x + w); ++tx) mask[static_cast<std::size_t>(ty * columns + tx)] = 1;
        }
    }
    return mask;
}

TEST(TileCoverTest, JoinsAsWeighingEveryPairDoesAndCoversEverySetTileOnce) {
    constexpr int kColumns = 20, kRows = 24;
    std::mt19937 random(7);
    TileCover cover;
    int compared = 0;
    for (int round = 0; round < 300; ++round) {
        // From a few blobs to scattered tiles.
        const int spots = 1 + static_cast<int>(random() % 60);
        const std::vector<uint8_t> mask = spottedMask(random, kColumns, kRows, spots, kColumns, kRows);
        const std::size_t maxRects = 4 + random() % 29;
        const long long freeTiles = static_cast<long long>(random() % 3);
        std::vector<PixelRect> rects;
        cover.cover(mask, kColumns, kRows, kCoverTile, kColumns * kCoverTile, kRows * kCoverTile, maxRects, freeTiles, rects);

        // Every set tile in exactly one rectangle.
        for (int ty = 0; ty < kRows; ++ty) {
            for (int tx = 0; tx < kColumns; ++tx) {
                int in = 0;
                for (const PixelRect& r : rects) in += r.intersects({tx * kCoverTile, ty * kCoverTile, 1, 1}) ? 1 : 0;
                if (mask[static_cast<std::size_t>(ty * kColumns + tx)]) {
                    ASSERT_EQ(in, 1) << "round " << round << ", tile " << tx << ", " << ty;
                } else {
                    ASSERT_LE(in, 1) << "round " << round << ", tile " << tx << ", " << ty;
                }
            }
        }
        // Where the exact boxes are few enough to be joined as they are, the
        // same rectangles as the plain joining (before the overlapping ones
        // are joined, which both do alike).
        std::vector<TileBox> boxes = exactTileBoxes(mask, kColumns, kRows);
        if (boxes.size() > 2 * maxRects) continue;
        plainJoin(boxes, maxRects, freeTiles);
        bool overlapping = false;
        for (std::size_t a = 0; a < boxes.size(); ++a) {
            for (std::size_t b = a + 1; b < boxes.size(); ++b) {
                overlapping = overlapping || (boxes[a].x0 <= boxes[b].x1 && boxes[b].x0 <= boxes[a].x1 &&
                                              boxes[a].y0 <= boxes[b].y1 && boxes[b].y0 <= boxes[a].y1);
            }
        }
        if (overlapping) continue;
        std::vector<PixelRect> expected;
        for (const TileBox& b : boxes) {
            expected.push_back({b.x0 * kCoverTile, b.y0 * kCoverTile, (b.x1 - b.x0 + 1) * kCoverTile, (b.y1 - b.y0 + 1) * kCoverTile});
        }
        ASSERT_EQ(rects.size(), expected.size()) << "round " << round;
        for (std::size_t i = 0; i < rects.size(); ++i) {
            EXPECT_TRUE(rects[i] == expected[i]) << "round " << round << ", rectangle " << i;
        }
        ++compared;
    }
    EXPECT_GT(compared, 100) << "most masks are compared with the plain joining";
}

// The cover with free tiles also gives the one without, which its joining
// passes on its way: the same rectangles as a cover asked with no free
// tiles, and its own rectangles as when asked alone.
TEST(TileCoverTest, TheTighterCoverGivenOnTheWayEqualsTheCoverWithNoFreeTiles) {
    constexpr int kColumns = 32, kRows = 43;
    std::mt19937 random(11);
    TileCover both, alone;
    int differ = 0;
    for (int round = 0; round < 300; ++round) {
        // Spots near each other (boxes whose joining adds a few tiles), in
        // a part of the surface or all over it.
        const int spots = 1 + static_cast<int>(random() % 60);
        const int spread = 4 + static_cast<int>(random() % (kColumns - 4));
        const std::vector<uint8_t> mask = spottedMask(random, kColumns, kRows, spots, spread, spread);
        const std::size_t maxRects = 1 + random() % 32;
        const long long freeTiles = static_cast<long long>(random() % 12);
        const int width = kColumns * kCoverTile - 5, height = kRows * kCoverTile - 7;
        std::vector<PixelRect> rects, tighter, expectedRects, expectedTighter;
        both.cover(mask, kColumns, kRows, kCoverTile, width, height, maxRects, freeTiles, rects, &tighter);
        alone.cover(mask, kColumns, kRows, kCoverTile, width, height, maxRects, freeTiles, expectedRects);
        alone.cover(mask, kColumns, kRows, kCoverTile, width, height, maxRects, 0, expectedTighter);
        ASSERT_EQ(rects, expectedRects) << "round " << round;
        ASSERT_EQ(tighter, expectedTighter) << "round " << round << ", " << freeTiles << " free tiles";
        if (tighter != rects) ++differ;
    }
    EXPECT_GT(differ, 100) << "in most rounds the free tiles join more";
}

}  // namespace
}  // namespace ge
