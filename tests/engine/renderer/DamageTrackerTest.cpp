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

TEST(DamageTrackerTest, FallsBackToAFullFrame) {
    DamageTracker tracker;
    frame(tracker, kScene);
    // Most of the surface changed.
    EXPECT_TRUE(frame(tracker, {{11, {0, 0, kFrameW, kFrameH}}}).full);
    frame(tracker, kScene);
    // Something whose pixels cannot be told.
    tracker.beginFrame(kFrameW, kFrameH);
    for (const Rec& r : kScene) tracker.add(r.key, r.bounds);
    tracker.markAll();
    EXPECT_TRUE(tracker.endFrame(1).full);
    // A new size.
    frame(tracker, kScene);
    tracker.beginFrame(kFrameW + 10, kFrameH);
    for (const Rec& r : kScene) tracker.add(r.key, r.bounds);
    EXPECT_TRUE(tracker.endFrame(1).full);
    // A box drawn over the frame by someone else is redrawn every time.
    frame(tracker, kScene);
    tracker.beginFrame(kFrameW, kFrameH);
    for (const Rec& r : kScene) tracker.add(r.key, r.bounds);
    tracker.markChanged({0, 0, 8, 8});
    const DamageTracker::Damage corner = tracker.endFrame(1);
    ASSERT_FALSE(corner.full);
    EXPECT_TRUE(covered(corner, 2, 2));
    EXPECT_FALSE(covered(corner, 45, 45));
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

// Hundreds of changes spread over the surface (particles, many small
// sprites) still give at most the rectangles allowed, covering each change;
// and the choice of a full frame is taken on what the rectangles cover, not
// on the tiles that changed.
TEST(DamageTrackerTest, ScatteredChangesStayCoveredAndTheFullFrameIsDecidedOnTheJoinedRectangles) {
    constexpr int kBigW = 1024, kBigH = 1376;  // 32 x 43 tiles
    struct Case {
        const char* name;
        std::vector<PixelRect> dots;
        bool full;
    };
    std::vector<PixelRect> everywhere;
    for (int i = 0; i < 1200; ++i) everywhere.push_back({(i * 397) % (kBigW - 4), (i * 211) % (kBigH - 4), 4, 4});
    std::vector<PixelRect> upperBand;  // many runs, all in the top tenth
    for (int i = 0; i < 300; ++i) upperBand.push_back({(i * 67) % (kBigW - 4), kBigH - 130 + (i * 13) % 120, 4, 4});
    const std::vector<Case> cases = {
        {"spread over the surface", everywhere, true},
        {"in one band", upperBand, false},
        // Two tiles changed, but the one rectangle allowed spans the surface.
        {"two far corners", {{0, 0, 4, 4}, {kBigW - 8, kBigH - 8, 4, 4}}, true},
    };
    for (const Case& c : cases) {
        DamageTracker tracker;
        tracker.setMaxRects(c.dots.size() == 2 ? 1 : 16);
        auto draw = [&](uint64_t salt) {
            tracker.beginFrame(kBigW, kBigH);
            tracker.add(1, {0, 0, kBigW, kBigH});
            for (std::size_t i = 0; i < c.dots.size(); ++i) tracker.add(salt + i, c.dots[i]);
            return tracker.endFrame(1);
        };
        draw(100);
        const DamageTracker::Damage d = draw(100000);
        EXPECT_EQ(d.full, c.full) << c.name;
        if (d.full) continue;
        EXPECT_LE(d.rects.size(), 16u) << c.name;
        for (const PixelRect& dot : c.dots) EXPECT_TRUE(covered(d, dot.x + 1, dot.y + 1)) << c.name << " " << dot.x << ", " << dot.y;
        for (std::size_t a = 0; a < d.rects.size(); ++a) {
            for (std::size_t b = a + 1; b < d.rects.size(); ++b) EXPECT_FALSE(d.rects[a].intersects(d.rects[b])) << c.name;
        }
        EXPECT_LT(redrawnArea(d), static_cast<long long>(kBigW) * kBigH / 4) << c.name;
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
