// The damage tracker: which tiles a frame must redraw, given what the frame
// before drew and how old the back buffer is.
#include <gtest/gtest.h>

#include <vector>

#include "renderer/DamageTracker.h"

namespace ge {
namespace {

constexpr int kFrameW = 320;  // 10 x 8 tiles
constexpr int kFrameH = 256;

struct Rec {
    uint64_t key;
    PixelRect bounds;
};

DamageTracker::Damage frame(DamageTracker& tracker, const std::vector<Rec>& records, int age = 1) {
    tracker.beginFrame(kFrameW, kFrameH);
    for (const Rec& r : records) tracker.add(r.key, r.bounds);
    return tracker.endFrame(age);
}

// Whether the pixel lies in one of the rectangles.
bool covered(const DamageTracker::Damage& d, int x, int y) {
    if (d.full) return true;
    for (const PixelRect& r : d.rects) {
        if (x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height) return true;
    }
    return false;
}

long long redrawnArea(const DamageTracker::Damage& d) {
    long long area = 0;
    for (const PixelRect& r : d.rects) area += r.area();
    return area;
}

const std::vector<Rec> kScene = {
    {1, {0, 0, kFrameW, kFrameH}},      // background
    {2, {40, 40, 20, 20}},    // a sprite
    {3, {200, 100, 50, 30}},  // another
};

TEST(DamageTrackerTest, TheFirstFrameIsFullAndAnUnchangedOneRedrawsNothing) {
    DamageTracker tracker;
    EXPECT_TRUE(frame(tracker, kScene).full);
    const DamageTracker::Damage same = frame(tracker, kScene);
    EXPECT_FALSE(same.full);
    EXPECT_TRUE(same.rects.empty());
    EXPECT_EQ(same.changedTiles, 0);
}

// The area of the tiles to redraw counts a tile at the right or top edge
// as far as the surface reaches into it.
TEST(DamageTrackerTest, TheRedrawnAreaCountsEdgeTilesAsFarAsTheSurfaceReaches) {
    constexpr int kW = 100, kH = 70;  // 4 x 3 tiles: the last column 4 pixels wide, the last row 6 high
    DamageTracker tracker;
    const auto frameOf = [&](uint64_t corner, uint64_t edge) {
        tracker.beginFrame(kW, kH);
        tracker.add(1, {0, 0, kW, kH});
        tracker.add(corner, {40, 8, 8, 8});
        tracker.add(edge, {97, 66, 3, 4});
        return tracker.endFrame(1);
    };
    frameOf(2, 3);
    const DamageTracker::Damage d = frameOf(4, 5);
    ASSERT_FALSE(d.full);
    EXPECT_EQ(d.redrawnTiles, 2);
    EXPECT_EQ(d.redrawnArea, 32 * 32 + 4 * 6);
}

TEST(DamageTrackerTest, ChangesRedrawTheOldAndNewPlacesOnly) {
    struct Case {
        const char* name;
        std::vector<Rec> next;
        std::vector<std::pair<int, int>> redrawn;  // pixels that must be redrawn
        std::vector<std::pair<int, int>> kept;     // pixels that must not
    };
    const std::vector<Case> cases = {
        {"moved",
         {{1, {0, 0, kFrameW, kFrameH}}, {2, {100, 40, 20, 20}}, {3, {200, 100, 50, 30}}},
         {{45, 45}, {105, 45}},
         {{210, 110}, {5, 250}}},
        {"new content at the same place",
         {{1, {0, 0, kFrameW, kFrameH}}, {2, {40, 40, 20, 20}}, {9, {200, 100, 50, 30}}},
         {{210, 110}},
         {{45, 45}, {5, 250}}},
        {"removed", {{1, {0, 0, kFrameW, kFrameH}}, {3, {200, 100, 50, 30}}}, {{45, 45}}, {{210, 110}, {300, 5}}},
        {"added", {kScene[0], kScene[1], kScene[2], {7, {290, 220, 10, 10}}}, {{295, 225}}, {{45, 45}, {210, 110}}},
        // The two overlap nowhere but swap their order: each is redrawn.
        {"drawn in another order",
         {{1, {0, 0, kFrameW, kFrameH}}, {3, {200, 100, 50, 30}}, {2, {40, 40, 20, 20}}},
         {{45, 45}},
         {{5, 250}}},
        {"off the surface", {kScene[0], kScene[1], kScene[2], {8, {-50, -50, 20, 20}}}, {}, {{5, 5}, {45, 45}}},
    };
    for (const Case& c : cases) {
        DamageTracker tracker;
        frame(tracker, kScene);
        const DamageTracker::Damage d = frame(tracker, c.next);
        ASSERT_FALSE(d.full) << c.name;
        for (auto [x, y] : c.redrawn) EXPECT_TRUE(covered(d, x, y)) << c.name << " at " << x << ", " << y;
        for (auto [x, y] : c.kept) EXPECT_FALSE(covered(d, x, y)) << c.name << " at " << x << ", " << y;
    }
}

// A buffer two swaps old needs the changes of this frame and the one before.
TEST(DamageTrackerTest, AnOlderBufferRedrawsTheChangesItHasNotSeen) {
    DamageTracker tracker;
    frame(tracker, kScene);
    frame(tracker, kScene);
    std::vector<Rec> moved = kScene;
    moved[1].bounds.x = 100;  // frame 3: the first sprite moves
    frame(tracker, moved);
    std::vector<Rec> movedAgain = moved;
    movedAgain[2].bounds.y = 160;  // frame 4: the second one moves

    struct Case {
        int age;
        bool full;
        bool firstSpriteRedrawn;  // it moved in the frame before
    };
    for (const Case& c : {Case{1, false, false}, Case{2, false, true}, Case{0, true, true},
                          Case{DamageTracker::kHistory + 2, true, true}}) {
        DamageTracker copy = tracker;
        const DamageTracker::Damage d = frame(copy, movedAgain, c.age);
        EXPECT_EQ(d.full, c.full) << "age " << c.age;
        EXPECT_EQ(covered(d, 105, 45), c.firstSpriteRedrawn) << "age " << c.age;
        EXPECT_EQ(covered(d, 45, 45), c.firstSpriteRedrawn) << "age " << c.age;
        EXPECT_TRUE(covered(d, 210, 110)) << "age " << c.age;
        EXPECT_TRUE(covered(d, 210, 170)) << "age " << c.age;
    }
}

TEST(DamageTrackerTest, FallsBackToAFullFrameAndSaysWhy) {
    using Whole = DamageTracker::Whole;
    DamageTracker tracker;
    EXPECT_EQ(frame(tracker, kScene).why, Whole::NO_FRAME_BEFORE);
    // Every tile changed.
    EXPECT_EQ(frame(tracker, {{11, {0, 0, kFrameW, kFrameH}}}).why, Whole::EVERY_TILE);
    frame(tracker, kScene);
    // Something whose pixels cannot be told.
    tracker.beginFrame(kFrameW, kFrameH);
    for (const Rec& r : kScene) tracker.add(r.key, r.bounds);
    tracker.markAll();
    const DamageTracker::Damage marked = tracker.endFrame(1);
    EXPECT_TRUE(marked.full);
    EXPECT_EQ(marked.why, Whole::MARKED);
    // The buffer's content unknown.
    EXPECT_EQ(frame(tracker, kScene, 0).why, Whole::BUFFER_AGE);
    // A new size.
    frame(tracker, kScene);
    tracker.beginFrame(kFrameW + 10, kFrameH);
    for (const Rec& r : kScene) tracker.add(r.key, r.bounds);
    const DamageTracker::Damage resized = tracker.endFrame(1);
    EXPECT_TRUE(resized.full);
    EXPECT_EQ(resized.why, Whole::NO_FRAME_BEFORE);
    // A box drawn over the frame by someone else is redrawn every time.
    frame(tracker, kScene);
    tracker.beginFrame(kFrameW, kFrameH);
    for (const Rec& r : kScene) tracker.add(r.key, r.bounds);
    tracker.markChanged({0, 0, 8, 8});
    const DamageTracker::Damage corner = tracker.endFrame(1);
    ASSERT_FALSE(corner.full);
    EXPECT_EQ(corner.why, Whole::NOT);
    EXPECT_TRUE(covered(corner, 2, 2));
    EXPECT_FALSE(covered(corner, 45, 45));
}

// A Damage filled again frame after frame answers as a new one would:
// nothing of an earlier frame's answer is left in it.
TEST(DamageTrackerTest, AnAnswerFilledAgainEqualsANewOne) {
    const std::vector<std::vector<Rec>> frames = {
        kScene,
        {kScene[0], {2, {120, 40, 20, 20}}, kScene[2]},  // the sprite moved: rectangles
        {kScene[0], {2, {120, 40, 20, 20}}, kScene[2]},  // unchanged: none
        {{11, {0, 0, kFrameW, kFrameH}}},                 // every tile
        kScene,
    };
    DamageTracker fresh, reused;
    DamageTracker::Damage answer;
    for (std::size_t i = 0; i < frames.size(); ++i) {
        const DamageTracker::Damage expected = frame(fresh, frames[i]);
        if (i == 1) {
            ASSERT_FALSE(expected.rects.empty());
        }
        if (i == 2) {
            ASSERT_FALSE(expected.full);
        }
        reused.beginFrame(kFrameW, kFrameH);
        for (const Rec& r : frames[i]) reused.add(r.key, r.bounds);
        reused.endFrame(1, answer);
        EXPECT_EQ(answer.full, expected.full) << "frame " << i;
        EXPECT_EQ(answer.why, expected.why) << "frame " << i;
        EXPECT_EQ(answer.rects, expected.rects) << "frame " << i;
        EXPECT_EQ(answer.tighterRects, expected.tighterRects) << "frame " << i;
        EXPECT_EQ(answer.changedTiles, expected.changedTiles) << "frame " << i;
        EXPECT_EQ(answer.redrawnTiles, expected.redrawnTiles) << "frame " << i;
        EXPECT_EQ(answer.redrawnArea, expected.redrawnArea) << "frame " << i;
    }
}

// Many small changes make few rectangles that still cover every one, and
// not much more than the tiles they touch.
TEST(DamageTrackerTest, ScatteredChangesMergeIntoFewRectangles) {
    DamageTracker tracker;
    tracker.setMaxRects(3);
    std::vector<Rec> dots;
    dots.push_back({1, {0, 0, kFrameW, kFrameH}});
    for (int i = 0; i < 6; ++i) dots.push_back({100u + i, {10 + i * 50, 10 + (i % 3) * 80, 4, 4}});
    frame(tracker, dots);
    std::vector<Rec> moved = dots;
    for (std::size_t i = 1; i < moved.size(); ++i) moved[i].key += 50;  // each dot drawn anew
    const DamageTracker::Damage d = frame(tracker, moved);
    ASSERT_FALSE(d.full);
    EXPECT_LE(d.rects.size(), 3u);
    for (std::size_t i = 1; i < moved.size(); ++i) {
        EXPECT_TRUE(covered(d, moved[i].bounds.x + 1, moved[i].bounds.y + 1)) << i;
    }
    EXPECT_EQ(d.changedTiles, 6);
    EXPECT_LT(redrawnArea(d), static_cast<long long>(kFrameW) * kFrameH);
    // No pixel in two rectangles.
    for (std::size_t a = 0; a < d.rects.size(); ++a) {
        for (std::size_t b = a + 1; b < d.rects.size(); ++b) EXPECT_FALSE(d.rects[a].intersects(d.rects[b])) << a << ", " << b;
    }
}

// Whatever the changes, the rectangles cover every changed tile, overlap
// nowhere and are at most the ones allowed; where the changes are bands and
// islands (diagonal light beams, a few small sprites away from them), they
// cover little more than the changed tiles: nothing is stretched across a
// band of empty tiles, no two boxes are joined where that adds more than a
// rectangle weighs. Changes spread everywhere (particles) only need to stay
// covered.
TEST(DamageTrackerTest, TheRectanglesCoverTheChangedTilesAndLittleElse) {
    constexpr int kBigW = 1022, kBigH = 1363;  // 32 x 43 tiles, the last ones cut
    struct Case {
        const char* name;
        std::vector<PixelRect> dots;
        double mostCover;  // rectangles' area over the changed tiles' area; 0: any
    };
    // Tiles [x0, x1] x [y0, y1] changed (y from the bottom).
    const auto tiles = [](std::vector<PixelRect>& dots, int x0, int x1, int y0, int y1) {
        dots.push_back(PixelRect{x0 * 32 + 2, y0 * 32 + 2, (x1 - x0 + 1) * 32 - 4, (y1 - y0 + 1) * 32 - 4}.intersection(
            {0, 0, kBigW, kBigH}));
    };
    // Light beams from the top left corner: a staircase with a ragged
    // edge, each row of tiles a run of its own; a band at the bottom; and
    // one-tile islands far to the right of the beams.
    std::vector<PixelRect> beams;
    for (int y = 22; y < 43; ++y) tiles(beams, 0, y - 22 + (y * 7) % 3, y, y);
    tiles(beams, 2, 28, 2, 3);
    std::vector<PixelRect> beamsAndIslands = beams;
    for (int i = 0; i < 12; ++i) tiles(beamsAndIslands, 25 + (i * 5) % 7, 25 + (i * 5) % 7, 20 + i * 2, 20 + i * 2);
    std::vector<PixelRect> everywhere;
    for (int i = 0; i < 1200; ++i) everywhere.push_back({(i * 397) % (kBigW - 4), (i * 211) % (kBigH - 4), 4, 4});
    const std::vector<Case> cases = {
        {"light beams", beams, 1.15},
        {"light beams and islands away from them", beamsAndIslands, 1.15},
        {"two far corners", {{0, 0, 4, 4}, {kBigW - 8, kBigH - 8, 4, 4}}, 1.0},
        {"spread over the surface", everywhere, 0},
    };
    for (const Case& c : cases) {
        DamageTracker tracker;
        // A rectangle weighing three tiles: its own cost and one draw call
        // made again in it, by a software renderer's weights.
        tracker.setMaxRects(32);
        tracker.setRectWeight(3 * 32 * 32);
        auto draw = [&](uint64_t salt) {
            tracker.beginFrame(kBigW, kBigH);
            tracker.add(1, {0, 0, kBigW, kBigH});
            for (std::size_t i = 0; i < c.dots.size(); ++i) tracker.add(salt + i, c.dots[i]);
            return tracker.endFrame(1);
        };
        draw(100);
        const DamageTracker::Damage joined = draw(100000);
        ASSERT_FALSE(joined.full) << c.name;
        // The rectangles, and the tighter ones joined only as their number
        // asks (none where they are the same).
        DamageTracker::Damage tighter = joined;
        if (!joined.tighterRects.empty()) tighter.rects = joined.tighterRects;
        for (const DamageTracker::Damage& d : {joined, tighter}) {
            EXPECT_LE(d.rects.size(), 32u) << c.name;
            for (const PixelRect& dot : c.dots) {
                for (int x : {dot.x, dot.x + dot.width - 1}) {
                    for (int y : {dot.y, dot.y + dot.height - 1}) {
                        EXPECT_TRUE(covered(d, x, y)) << c.name << " " << x << ", " << y;
                    }
                }
            }
            for (std::size_t a = 0; a < d.rects.size(); ++a) {
                for (std::size_t b = a + 1; b < d.rects.size(); ++b) {
                    EXPECT_FALSE(d.rects[a].intersects(d.rects[b])) << c.name;
                }
            }
        }
        EXPECT_LE(redrawnArea(tighter), redrawnArea(joined)) << c.name;
        if (c.mostCover > 0) {
            EXPECT_LE(static_cast<double>(redrawnArea(joined)), c.mostCover * static_cast<double>(joined.redrawnArea))
                << c.name;
        }
    }
}

// A frame with nothing to redraw is not shown, so a buffer two swaps old
// after it still lacks the change of the frame before it.
TEST(DamageTrackerTest, AFrameWithNothingToRedrawLeavesTheBufferAgesAsTheyWere) {
    DamageTracker tracker;
    frame(tracker, kScene, 2);
    frame(tracker, kScene, 2);
    std::vector<Rec> moved = kScene;
    moved[1].bounds.x = 100;
    frame(tracker, moved, 2);
    // Unchanged, even for the older buffer: it would redraw the move...
    DamageTracker::Damage still = frame(tracker, moved, 1);
    ASSERT_FALSE(still.full);
    EXPECT_TRUE(still.rects.empty());
    // ...so after this frame, not shown, the buffer of two swaps ago still
    // holds the sprite at its old place.
    const DamageTracker::Damage d = frame(tracker, moved, 2);
    ASSERT_FALSE(d.full);
    EXPECT_TRUE(covered(d, 45, 45));
    EXPECT_TRUE(covered(d, 105, 45));
}

}  // namespace
}  // namespace ge
