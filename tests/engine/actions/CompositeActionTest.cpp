// Sequences, spawns, repeats and delays, traced through probe children that
// journal every start, update and stop.
#include <gtest/gtest.h>

#include <cfloat>

#include "ActionTestSupport.h"
#include "actions/CallFunc.h"
#include "actions/DelayTime.h"
#include "actions/MoveBy.h"
#include "actions/Repeat.h"
#include "actions/RotateTo.h"
#include "actions/Sequence.h"
#include "actions/Spawn.h"

namespace ge {
namespace test {
namespace {


class CompositeActionTest : public ActionFixture {
protected:
    ProbeInterval* interval(const char* name, float duration) {
        return ProbeInterval::create(name, duration, &journal);
    }
    ProbeInstant* instant(const char* name) { return ProbeInstant::create(name, 0.0f, &journal); }

    // Runs the action on a fresh node (ending what the last one ran) and
    // returns what one frame journaled.
    Journal firstFrame(Action* action) {
        if (node) node->stopAllActions();
        node = makeNode();
        run(node, action);
        return nextFrame(kFrame);
    }
    Journal nextFrame(float dt) {
        journal.clear();
        frame(dt);
        Journal out;
        out.swap(journal);
        return out;
    }

    Node* node = nullptr;
};

TEST_F(CompositeActionTest, ListsFoldFromTheLeftAndASingleActionGetsAFiller) {
    EXPECT_EQ(Sequence::create(nullptr), nullptr);
    EXPECT_EQ(Spawn::create(nullptr, interval("x", 1.0f)), nullptr);

    Sequence* three = Sequence::create(interval("a", 1.0f), interval("b", 1.0f),
                                       interval("c", 2.0f), nullptr, interval("ignored", 8.0f));
    EXPECT_EQ(three->getDuration(), 4.0f);
    EXPECT_EQ(firstFrame(three), (Journal{"a.start", "a.update 0"}));
    // ((a, b), c): the inner pair is the first half.
    EXPECT_EQ(nextFrame(1.5f), (Journal{"a.update 1", "a.stop", "b.start", "b.update 0.5"}));
    EXPECT_EQ(nextFrame(2.5f),
              (Journal{"b.update 1", "b.stop", "c.start", "c.update 1", "c.stop"}));

    Sequence* single = Sequence::create(interval("s", 0.5f), nullptr);
    EXPECT_EQ(single->getDuration(), 0.5f);
    EXPECT_EQ(firstFrame(single), (Journal{"s.start", "s.update 0"}));
    EXPECT_EQ(nextFrame(0.5f), (Journal{"s.update 1", "s.stop"}));
    EXPECT_TRUE(single->isDone());
}

// A jump across the split completes the first child before the second
// starts, in the same frame.
TEST_F(CompositeActionTest, SequenceCatchesUpOnASkippedFirstChild) {
    EXPECT_EQ(firstFrame(Sequence::create(interval("a", 1.0f), interval("b", 1.0f), nullptr)),
              (Journal{"a.start", "a.update 0"}));
    EXPECT_EQ(nextFrame(0.5f), (Journal{"a.update 0.5"}));
    EXPECT_EQ(nextFrame(2.0f),
              (Journal{"a.update 1", "a.stop", "b.start", "b.update 1", "b.stop"}));

    // A child never reached at all is still started, finished and stopped.
    Sequence* nested = Sequence::create(
        interval("a", 1.0f), Sequence::create(interval("b", 1.0f), interval("c", 1.0f), nullptr),
        nullptr);
    firstFrame(nested);
    EXPECT_EQ(nextFrame(3.0f), (Journal{"a.update 1", "a.stop", "b.start", "b.update 1", "b.stop",
                                        "c.start", "c.update 1", "c.stop"}));
}

TEST_F(CompositeActionTest, SequenceWithAnInstantFirstChildSplitsAtZero) {
    EXPECT_EQ(firstFrame(Sequence::create(instant("i"), interval("b", 1.0f), nullptr)),
              (Journal{"i.start", "i.update 1", "i.stop", "b.start", "b.update 0"}));
    EXPECT_EQ(nextFrame(0.25f), (Journal{"b.update 0.25"}));
}

// Updated backwards across the split (as an ease can), the second child is
// rewound to 0 and stopped and the first restarts.
TEST_F(CompositeActionTest, SequenceRunsBackIntoItsFirstChild) {
    node = makeNode();
    RefPtr<Sequence> seq(Sequence::create(interval("a", 1.0f), interval("b", 1.0f), nullptr));
    seq->startWithTarget(node);
    seq->update(0.75f);
    journal.clear();
    seq->update(0.25f);
    EXPECT_EQ(journal, (Journal{"b.update 0", "b.stop", "a.start", "a.update 0.5"}));
}

// An instant second child acts once; later updates leave it alone.
TEST_F(CompositeActionTest, SequenceUpdatesAFinishedInstantChildOnce) {
    int calls = 0;
    node = makeNode();
    RefPtr<Sequence> seq(Sequence::create(MoveBy::create(0.25f, Vec2(4, 0)),
                                          CallFunc::create([&] { ++calls; }), nullptr));
    seq->startWithTarget(node);
    for (float t : {0.5f, 1.0f, 1.0f, 1.0f}) seq->update(t);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(node->getPositionX(), 4.0f);
}

TEST_F(CompositeActionTest, SpawnPadsTheShorterChildWithADelay) {
    Spawn* spawn = Spawn::create(interval("a", 1.0f), interval("b", 4.0f), nullptr);
    EXPECT_EQ(spawn->getDuration(), 4.0f);
    EXPECT_EQ(firstFrame(spawn), (Journal{"a.start", "a.update 0", "b.update 0"}));
    EXPECT_EQ(nextFrame(0.5f), (Journal{"a.update 0.5", "b.update 0.125"}));
    EXPECT_EQ(nextFrame(1.0f), (Journal{"a.update 1", "a.stop", "b.update 0.375"}));
    EXPECT_EQ(nextFrame(2.5f), (Journal{"b.update 1", "b.stop"}));
}

TEST_F(CompositeActionTest, APaddedCallFuncInASpawnIsCalledOnce) {
    int calls = 0;
    Spawn* spawn = Spawn::create(MoveBy::create(1.0f, Vec2(64, 0)),
                                 CallFunc::create([&] { ++calls; }), nullptr);
    EXPECT_EQ(spawn->getDuration(), 1.0f);
    firstFrame(spawn);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(traceX(node, 4, 0.25f), (std::vector<float>{16, 32, 48, 64}));
    EXPECT_EQ(calls, 1);

    // Alone it is paired with the filler unpadded, so each of the spawn's
    // two updates calls it.
    int lone = 0;
    Spawn* alone = Spawn::create(CallFunc::create([&] { ++lone; }), nullptr);
    EXPECT_EQ(alone->getDuration(), FLT_EPSILON);
    firstFrame(alone);
    frame(kFrame);
    EXPECT_EQ(lone, 2);
}

TEST_F(CompositeActionTest, RepeatCrossesTwoBoundariesInOneStep) {
    Repeat* repeat = Repeat::create(interval("a", 0.25f), 4);
    EXPECT_EQ(repeat->getDuration(), 1.0f);
    EXPECT_EQ(firstFrame(repeat), (Journal{"a.update 0"}));
    EXPECT_EQ(nextFrame(0.125f), (Journal{"a.update 0.5"}));
    // 0.125 to 0.625: two boundaries; the third repetition is half done.
    EXPECT_EQ(nextFrame(0.5f), (Journal{"a.update 1", "a.stop", "a.start", "a.update 1", "a.stop",
                                        "a.start", "a.update 0.5"}));
    EXPECT_EQ(nextFrame(0.0625f), (Journal{"a.update 0.75"}));
    EXPECT_FALSE(repeat->isDone());
    // The last boundary is not crossed by the loop: the end finishes it.
    EXPECT_EQ(nextFrame(1.0f),
              (Journal{"a.update 1", "a.stop", "a.start", "a.update 1", "a.stop", "a.stop"}));
    EXPECT_TRUE(repeat->isDone());
}

// The last repetition is finished once, not restarted and applied again,
// even where the boundary arithmetic puts it just below the end.
TEST_F(CompositeActionTest, RepeatedMovesEndExactlyAtTheirSum) {
    const struct {
        float duration;
        unsigned int times;
    } cases[] = {{0.1f, 3}, {0.25f, 4}, {0.07f, 3}, {0.5f, 1}, {0.2f, 7}};
    for (const auto& c : cases) {
        Node* mover = makeNode();
        Repeat* repeat =
            run(mover, Repeat::create(MoveBy::create(c.duration, Vec2(10, 0)), c.times));
        for (int i = 0; i < 1000 && repeat->getTarget(); ++i) frame(kFrame);
        EXPECT_EQ(mover->getPositionX(), 10.0f * c.times) << c.duration << " x " << c.times;
    }
}

TEST_F(CompositeActionTest, RepeatOfAnInstantActionCallsItAsOftenAsAsked) {
    for (unsigned int times : {1u, 3u}) {
        int calls = 0;
        Node* target = makeNode();
        Repeat* repeat = run(target, Repeat::create(CallFunc::create([&] { ++calls; }), times));
        frame(kFrame);
        frame(kFrame);
        EXPECT_EQ(calls, static_cast<int>(times));
        EXPECT_EQ(repeat->getTarget(), nullptr) << "done and dropped";
        frame(kFrame);
        EXPECT_EQ(calls, static_cast<int>(times));
    }
}

TEST_F(CompositeActionTest, RepeatForeverCarriesTheRemainderIntoTheNextRun) {
    RepeatForever* forever = RepeatForever::create(interval("a", 1.0f));
    EXPECT_EQ(forever->getDuration(), 0.0f);
    EXPECT_EQ(firstFrame(forever), (Journal{"a.update 0"}));
    EXPECT_EQ(nextFrame(2.5f), (Journal{"a.update 1", "a.start", "a.update 0", "a.update 0.5"}));
    EXPECT_EQ(nextFrame(0.25f), (Journal{"a.update 0.75"}));
    EXPECT_EQ(nextFrame(0.5f), (Journal{"a.update 1", "a.start", "a.update 0", "a.update 0.25"}));
    EXPECT_FALSE(forever->isDone());
    EXPECT_EQ(forever->getTarget(), node);
    EXPECT_EQ(RepeatForever::create(nullptr), nullptr);
}

TEST_F(CompositeActionTest, DelayWaitsAndTheFillerIsDoneAtOnce) {
    node = makeNode();
    node->setPosition(Vec2(3, 0));
    run(node, Sequence::create(DelayTime::create(0.5f), MoveBy::create(0.5f, Vec2(8, 0)), nullptr));
    EXPECT_EQ(traceX(node, 4, 0.25f), (std::vector<float>{3, 3, 3, 7}));

    ExtraAction* extra = ExtraAction::create();
    EXPECT_EQ(extra->getDuration(), 0.0f);
    EXPECT_TRUE(extra->isDone());
}

// Clones replay the same children; reverses swap and reverse them.
TEST_F(CompositeActionTest, ClonesAndReversesMirrorTheTree) {
    Sequence* seq = Sequence::create(interval("a", 0.5f), interval("b", 0.5f), nullptr);
    EXPECT_EQ(firstFrame(seq->clone()), (Journal{"a'.start", "a'.update 0"}));
    EXPECT_EQ(firstFrame(seq->reverse()), (Journal{"b~.start", "b~.update 0"}));
    EXPECT_EQ(
        firstFrame(Spawn::create(interval("a", 1.0f), interval("b", 1.0f), nullptr)->reverse()),
        (Journal{"a~.update 0", "b~.update 0"}));

    Repeat* repeat = Repeat::create(interval("r", 0.5f), 2);
    Repeat* copy = repeat->clone();
    EXPECT_EQ(copy->getDuration(), 1.0f);
    EXPECT_EQ(repeat->reverse()->getDuration(), 1.0f);
    EXPECT_EQ(firstFrame(copy), (Journal{"r'.update 0"}));
    EXPECT_EQ(firstFrame(RepeatForever::create(interval("f", 1.0f))->reverse()),
              (Journal{"f~.update 0"}));
    EXPECT_EQ(DelayTime::create(0.75f)->reverse()->getDuration(), 0.75f);

    // A child without a reverse leaves the pair without one.
    EXPECT_EQ(
        Sequence::create(interval("x", 1.0f), RotateTo::create(1.0f, 90.0f), nullptr)->reverse(),
        nullptr);
    EXPECT_EQ(Sequence::createWithTwoActions(interval("x", 1.0f), nullptr), nullptr);
}

}  // namespace
}  // namespace test
}  // namespace ge
