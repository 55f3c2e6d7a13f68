// Moves, jumps, turns, scales and fades, frame by frame with exact binary
// time steps, and their clones and reverses.
#include <gtest/gtest.h>

#include <vector>

#include "ActionTestSupport.h"
#include "actions/ActionEase.h"
#include "actions/FadeTo.h"
#include "actions/JumpBy.h"
#include "actions/MoveBy.h"
#include "actions/RotateBy.h"
#include "actions/RotateTo.h"
#include "actions/ScaleTo.h"
#include "actions/Sequence.h"

namespace ge {
namespace test {
namespace {

using Values = std::vector<float>;

// Samples one property along an action's run, so that a test can state the whole path as a single
// list. quarters() starts the action through the base fixture and reads the node after each frame;
// the static functions at the end are the readers that tests pass to it.
class PropertyActionTest : public ActionFixture {
protected:
    // Runs the action and reads a value after each of five quarter-second
    // frames (progress 0, 0.25, 0.5, 0.75, 1).
    template <class Read>
    Values quarters(Node* node, Action* action, Read read) {
        // The first frame after run() shows progress 0 whatever its length, which is why a
        // one-second action needs five frames of 0.25 s and not four. A shorter action ends sooner
        // and its last value repeats.
        run(node, action);
        Values out;
        for (int i = 0; i < 5; ++i) {
            frame(0.25f);
            out.push_back(read(node));
        }
        return out;
    }
    static float x(Node* n) { return n->getPositionX(); }
    static float y(Node* n) { return n->getPositionY(); }
    static float rotation(Node* n) { return n->getRotation(); }
    static float opacity(Node* n) { return n->getOpacity(); }
};

// Each move adds its own change to wherever the node stands instead of writing an absolute
// position. From (0, 0) the MoveBy gives 16 to x and the MoveTo 16 to y in each quarter, so
// neither wipes out the other.
TEST_F(PropertyActionTest, MovesStackWithEachOtherAndWithDirectMoves) {
    Node* node = makeNode();
    run(node, MoveBy::create(1.0f, Vec2(64, 0)));
    run(node, MoveTo::create(1.0f, Vec2(0, 64)));
    const XY expected[] = {{0, 0}, {16, 16}, {32, 32}};
    for (const XY& position : expected) {
        frame(0.25f);
        EXPECT_EQ(xy(node), position);
    }
    // A direct move shifts the rest of both paths.
    node->setPosition(Vec2(32, 132));
    // The extra 100 in y stays: (32, 132) plus 16 on both axes is (48, 148). The MoveTo therefore
    // ends at y 164 and not at its destination of 64.
    frame(0.25f);
    EXPECT_EQ(xy(node), XY(48, 148));
    frame(0.25f);
    EXPECT_EQ(xy(node), XY(64, 164));
}

TEST_F(PropertyActionTest, MoveToTakesItsDeltaAtEachStart) {
    Node* node = makeNode();
    node->setPosition(Vec2(100, 4));
    MoveTo* to = MoveTo::create(1.0f, Vec2(36, 68));
    // The delta is (36 - 100, 68 - 4) = (-64, 64), so x falls and y rises by 16 per quarter.
    EXPECT_EQ(quarters(node, to, x), (Values{100, 84, 68, 52, 36}));
    EXPECT_EQ(xy(node), XY(36, 68));
    // Its reverse undoes the delta of its last start.
    EXPECT_EQ(quarters(node, to->reverse(), y), (Values{68, 52, 36, 20, 4}));
    EXPECT_EQ(xy(node), XY(100, 4));
    // A clone starts afresh from wherever the node is.
    EXPECT_EQ(quarters(node, to->clone(), x), (Values{100, 84, 68, 52, 36}));
}

TEST_F(PropertyActionTest, JumpsHopAboveTheStraightLine) {
    Node* node = makeNode();
    node->setPosition(Vec2(0, 10));
    JumpBy* jump = JumpBy::create(1.0f, Vec2(64, 32), 50.0f, 2);
    // With two hops, progress 0.25 is the top of the first: 10 from the start, 8 from the line and
    // 50 from the height make 68. At 0.5 the node is between hops and only the line counts, 10 +
    // 16 = 26.
    EXPECT_EQ(quarters(node, jump, y), (Values{10, 68, 26, 84, 42}));
    EXPECT_EQ(xy(node), XY(64, 42));
    // The reverse comes back with the same hops.
    EXPECT_EQ(quarters(node, jump->reverse(), y), (Values{42, 84, 26, 68, 10}));
    EXPECT_EQ(xy(node), XY(0, 10));

    // One jump of 1/64 s frames: the top at the middle, a parabola around it.
    Node* hopper = makeNode();
    // The height follows 64 * 4 * f * (1 - f), which is 48 at a quarter and 64 at the middle. The
    // loop runs 65 frames because the first is progress 0, so i is the progress in 64ths; 1/64 is
    // exact in binary, so the sum does not drift.
    run(hopper, JumpBy::create(1.0f, Vec2(0, 0), 64.0f, 1));
    Values heights;
    for (int i = 0; i <= 64; ++i) {
        frame(1.0f / 64);
        if (i % 16 == 0) heights.push_back(hopper->getPositionY());
    }
    EXPECT_EQ(heights, (Values{0, 48, 64, 48, 0}));
}

TEST_F(PropertyActionTest, ANegativeJumpCountMovesStraight) {
    Node* node = makeNode();
    // A count below zero acts as no hops: the height of 50 never shows and y climbs by 32 / 4 = 8
    // per quarter. The action must still be created and run to its end.
    JumpBy* jump = JumpBy::create(1.0f, Vec2(64, 32), 50.0f, -3);
    ASSERT_NE(jump, nullptr);
    EXPECT_EQ(jump->getDuration(), 1.0f);
    EXPECT_EQ(quarters(node, jump, y), (Values{0, 8, 16, 24, 32}));
    EXPECT_EQ(xy(node), XY(64, 32));
    EXPECT_EQ(jump->getTarget(), nullptr) << "completed normally";
}

// Whole turns are dropped from the start, then the turn is brought within half a circle. 350 to 10
// is -340, plus 360 gives 20, or 5 per quarter; 200 to -170 is -370, plus 360 gives -10. The
// values on the way are not folded, hence 370 and -10.
TEST_F(PropertyActionTest, RotateToTurnsTheShortWay) {
    const struct {
        float start, destination;
        Values expected;
    } cases[] = {
        {350, 10, {350, 355, 360, 365, 370}},        // forwards through 360
        {10, 350, {10, 5, 0, -5, -10}},              // backwards through 0
        {720, 90, {0, 22.5f, 45, 67.5f, 90}},        // the start folds
        {-350, 10, {-350, -350, -350, -350, -350}},  // already there
        {200, -170, {200, 197.5f, 195, 192.5f, 190}},
    };
    for (const auto& c : cases) {
        Node* node = makeNode();
        node->setRotation(c.start);
        EXPECT_EQ(quarters(node, RotateTo::create(1.0f, c.destination), rotation), c.expected)
            << c.start << " to " << c.destination;
    }

    // Both start and diff are written by the call: -370 loses one whole turn and becomes -10, and
    // from there to 0 is 10.
    float start = -370, diff = 0;
    RotateTo::calculateAngles(start, diff, 0);
    EXPECT_EQ(start, -10.0f);
    EXPECT_EQ(diff, 10.0f);
}

TEST_F(PropertyActionTest, UnequalAnglesTurnTheTwoSkewsApart) {
    Node* node = makeNode();
    node->setRotationSkewX(30);
    node->setRotationSkewY(40);
    // Each skew has its own start and its own turn. Halfway, 30 has gone 30 of its 60 degrees and
    // 40 has gone 25 of its 50, and they meet only at 90.
    run(node, RotateTo::create(1.0f, 90.0f));
    frame(0.25f);
    frame(0.5f);
    EXPECT_EQ(node->getRotationSkewX(), 60.0f);
    EXPECT_EQ(node->getRotationSkewY(), 65.0f);

    Node* sheared = makeNode();
    EXPECT_EQ(quarters(sheared, RotateBy::create(1.0f, 40.0f, -80.0f),
                       [](Node* n) { return n->getRotationSkewY(); }),
              (Values{0, -20, -40, -60, -80}));
    EXPECT_EQ(sheared->getRotationSkewX(), 40.0f);
}

TEST_F(PropertyActionTest, RotateByTurnsFromWhereTheNodeIsAndReverses) {
    Node* node = makeNode();
    node->setRotation(350);
    RotateBy* by = RotateBy::create(1.0f, 40.0f);
    // Unlike RotateTo, the start is not folded, so 350 runs on to 390 and the reverse comes back
    // to exactly 350.
    EXPECT_EQ(quarters(node, by, rotation), (Values{350, 360, 370, 380, 390}));
    EXPECT_EQ(quarters(node, by->reverse(), rotation), (Values{390, 380, 370, 360, 350}));
    // An absolute turn has no reverse, so a caller must be ready for null here, as with FadeTo.
    EXPECT_EQ(RotateTo::create(1.0f, 5.0f)->reverse(), nullptr);

    Node* spinner = makeNode();
    run(spinner, RotateBy::create(1.0f, Vec3(8, 16, 32)));
    frame(0.25f);
    frame(0.5f);
    const Vec3 turned = spinner->getRotation3D();
    EXPECT_EQ((std::vector<float>{turned.x, turned.y, turned.z}), (Values{4, 8, 16}));
}

TEST_F(PropertyActionTest, ScaleToReachesItsEndScales) {
    Node* node = makeNode();
    node->setScale(2.0f);
    EXPECT_EQ(
        quarters(node, ScaleTo::create(1.0f, 3.0f, 0.0f), [](Node* n) { return n->getScaleY(); }),
        (Values{2, 1.5f, 1, 0.5f, 0}));
    // The form with two scales also drives z, from 2 to 1, and that is where the clone below
    // starts its climb to 5.
    EXPECT_EQ(node->getScaleX(), 3.0f);
    EXPECT_EQ(node->getScaleZ(), 1.0f);
    EXPECT_EQ(quarters(node, ScaleTo::create(1.0f, 5.0f)->clone(),
                       [](Node* n) { return n->getScaleZ(); }),
              (Values{1, 2, 3, 4, 5}));
}

TEST_F(PropertyActionTest, FadesAndTheirReversesReturnToTheStartingOpacity) {
    Node* node = makeNode();
    node->setOpacity(200);
    FadeOut* out = FadeOut::create(1.0f);
    EXPECT_EQ(quarters(node, out, opacity), (Values{200, 150, 100, 50, 0}));
    EXPECT_EQ(quarters(node, out->reverse(), opacity), (Values{0, 50, 100, 150, 200}));
    // A fresh fade-in goes all the way; truncation toward zero.
    EXPECT_EQ(quarters(node, FadeIn::create(1.0f), opacity), (Values{200, 213, 227, 241, 255}));
    FadeIn* in = FadeIn::create(1.0f);
    node->setOpacity(40);
    // The fade was created before the opacity was set, yet it starts from 40. A quarter adds 215 /
    // 4 = 53.75, so 93.75 is stored as 93; the next value is 147.5, cut to 147, because each is
    // worked out from the start and lost fractions do not add up.
    EXPECT_EQ(quarters(node, in, opacity), (Values{40, 93, 147, 201, 255}));
    EXPECT_EQ(quarters(node, in->reverse(), opacity), (Values{255, 201, 147, 93, 40}));
    EXPECT_EQ(quarters(node, FadeTo::create(1.0f, 128)->clone(), opacity),
              (Values{40, 62, 84, 106, 128}));
    EXPECT_EQ(FadeTo::create(1.0f, 10)->reverse(), nullptr);
}

// The reverse keeps the fade it came from alive and reads its starting
// opacity when it starts, long after the original is gone elsewhere.
TEST_F(PropertyActionTest, AFadeReverseOutlivesItsSource) {
    Node* node = makeNode();
    node->setOpacity(120);
    FadeOut* out = FadeOut::create(0.25f);
    run(node, out);
    frame(0.25f);
    frame(0.25f);
    EXPECT_EQ(node->getOpacity(), 0);
    RefPtr<FadeTo> back(out->reverse());
    // Clearing the pool drops the reference that create() left there. The raw pointer out stays
    // usable below only because back still holds the fade.
    PoolManager::getInstance()->getCurrentPool()->clear();
    EXPECT_EQ(out->getReferenceCount(), 1u);  // only the reverse holds it

    // The fade lasts 0.25 s, so the second frame is already its end. It stops at 120, where its
    // source began, while a fresh fade-in would go on to 255.
    EXPECT_EQ(quarters(node, back.get(), opacity), (Values{0, 120, 120, 120, 120}));
    // Reversing the reverse links back again.
    RefPtr<ActionInterval> again(back->reverse());
    node->setOpacity(200);
    EXPECT_EQ(quarters(node, again.get(), opacity), (Values{200, 0, 0, 0, 0}));
}

// An eased fade that overshoots holds at the bound instead of wrapping
// round to a bright (or dark) value.
TEST_F(PropertyActionTest, EasedFadesClampTheirOpacity) {
    Node* out = makeNode();
    // At half time the ease gives about 1.09, which would take 277 from 255 and leave -22; in
    // eight bits that would show as 234. At a quarter it gives about 0.817, which leaves 46.
    EXPECT_EQ(quarters(out, EaseBackOut::create(FadeOut::create(1.0f)), opacity),
              (Values{255, 46, 0, 0, 0}));
    Node* in = makeNode();
    in->setOpacity(0);
    EXPECT_EQ(quarters(in, EaseBackIn::create(FadeIn::create(1.0f)), opacity),
              (Values{0, 0, 0, 46, 255}));
}

TEST_F(PropertyActionTest, ClonesReplayTheSameChange) {
    const std::vector<RefPtr<ActionInterval>> originals = {
        MoveBy::create(1.0f, Vec2(8, 16)), JumpBy::create(1.0f, Vec2(8, 0), 4, 3),
        RotateTo::create(1.0f, 45.0f),     RotateBy::create(1.0f, 10.0f, 20.0f),
        ScaleTo::create(1.0f, 2.0f, 3.0f), FadeTo::create(1.0f, 7),
    };
    for (const auto& original : originals) {
        RefPtr<ActionInterval> copy(original->clone());
        ASSERT_TRUE(copy);
        EXPECT_NE(copy.get(), original.get());
        Node* a = makeNode();
        Node* b = makeNode();
        run(a, original.get());
        run(b, copy.get());
        // Three frames stop at progress 0.5, so the pairs are compared on the way and not only at
        // the end. The jump is then at (4, 4), the top of its second hop, where a clone with
        // another height would stand out.
        for (int i = 0; i < 3; ++i) frame(0.25f);
        EXPECT_EQ(xy(a), xy(b));
        EXPECT_EQ(a->getRotationSkewX(), b->getRotationSkewX());
        EXPECT_EQ(a->getRotationSkewY(), b->getRotationSkewY());
        EXPECT_EQ(a->getScaleY(), b->getScaleY());
        EXPECT_EQ(a->getOpacity(), b->getOpacity());
        EXPECT_EQ(copy->getDuration(), original->getDuration());
    }
}

// An action that was never started has no target, and update() must then return without writing
// anywhere.
TEST_F(PropertyActionTest, WithoutATargetUpdatesDoNothing) {
    RefPtr<ActionInterval> move(MoveBy::create(1.0f, Vec2(1, 1)));
    move->update(0.5f);
    RefPtr<ActionInterval> fade(FadeOut::create(1.0f));
    fade->update(0.5f);
    EXPECT_EQ(move->getTarget(), nullptr);
    EXPECT_EQ(move->getDescription(), "<Action | Tag = -1");
}

}  // namespace
}  // namespace test
}  // namespace ge
