// The action manager: the frame in which actions start, step and end, the
// per-target table, pausing, removal and the re-entrancy of actions that
// add or remove actions (or their own target) while they are being stepped.
#include <gtest/gtest.h>

#include <functional>

#include "ActionTestSupport.h"
#include "actions/CallFunc.h"
#include "actions/MoveBy.h"
#include "actions/RotateBy.h"
#include "actions/Sequence.h"
#include "base/Scheduler.h"
#include "scene/Scene.h"
#include "support/FrameTestSupport.h"

namespace ge {
namespace test {
namespace {


// Runs a hook from its destructor.
class HookedNode : public Node {
public:
    static HookedNode* create() {
        auto* node = new HookedNode();
        node->init();
        node->autorelease();
        return node;
    }
    ~HookedNode() override {
        if (onDestroy) onDestroy();
    }
    std::function<void()> onDestroy;
};

using ActionManagerTest = ActionFixture;

TEST_F(ActionManagerTest, AMoveStartsAtZeroAndEndsInTheFrameItReachesItsDuration) {
    Node* node = makeNode();
    const unsigned int baseCount = node->getReferenceCount();
    node->setPosition(Vec2(10, 20));
    RefPtr<MoveBy> move(run(node, MoveBy::create(1.0f, Vec2(64, -32))));
    EXPECT_EQ(node->getReferenceCount(), baseCount + 1);  // held by its element
    EXPECT_EQ(move->getTarget(), node);

    // The first frame's step is discarded however long it is.
    frame(0.5f);
    EXPECT_EQ(xy(node), XY(10, 20));
    const XY expected[] = {{26, 12}, {42, 4}, {58, -4}, {74, -12}};
    for (const XY& position : expected) {
        EXPECT_EQ(move->getTarget(), node) << "still running before this frame";
        frame(0.25f);
        EXPECT_EQ(xy(node), position);
    }
    // Stopped and dropped in the last frame; the element went with it.
    EXPECT_EQ(move->getTarget(), nullptr);
    EXPECT_EQ(move->getStartTarget(), node);
    EXPECT_EQ(move->getReferenceCount(), 2u);  // ours and the pool's
    EXPECT_EQ(node->getReferenceCount(), baseCount);
    frame(0.25f);
    EXPECT_EQ(xy(node), XY(74, -12));
}

TEST_F(ActionManagerTest, AZeroDurationActionTakesTwoFrames) {
    Node* node = makeNode();
    RefPtr<MoveBy> move(run(node, MoveBy::create(0.0f, Vec2(8, 0))));
    frame(kFrame);
    EXPECT_EQ(node->getPositionX(), 0.0f);
    EXPECT_NE(move->getTarget(), nullptr);
    frame(kFrame);
    EXPECT_EQ(node->getPositionX(), 8.0f);
    EXPECT_EQ(move->getTarget(), nullptr);
}

TEST_F(ActionManagerTest, PausedTargetsKeepTheirProgress) {
    Node* node = makeNode();
    run(node, MoveBy::create(1.0f, Vec2(64, 0)));
    frame(0.25f);
    frame(0.25f);
    EXPECT_EQ(node->getPositionX(), 16.0f);
    manager()->pauseTarget(node);
    frame(0.25f);
    frame(0.25f);
    EXPECT_EQ(node->getPositionX(), 16.0f);
    manager()->resumeTarget(node);
    frame(0.25f);
    EXPECT_EQ(node->getPositionX(), 32.0f);

    // Pausing a target without actions is not remembered.
    Node* idle = makeNode();
    manager()->pauseTarget(idle);
    run(idle, MoveBy::create(1.0f, Vec2(64, 0)));
    frame(0.25f);
    frame(0.25f);
    EXPECT_EQ(idle->getPositionX(), 16.0f);
}

TEST_F(ActionManagerTest, ANodeThatIsNotRunningStartsPausedUntilItEnters) {
    Node* node = makeNode(false);
    run(node, MoveBy::create(1.0f, Vec2(64, 0)));
    frame(0.25f);
    frame(0.25f);
    EXPECT_EQ(node->getPositionX(), 0.0f);
    node->onEnter();
    frame(0.25f);  // the first step after the start
    frame(0.25f);
    EXPECT_EQ(node->getPositionX(), 16.0f);
}

TEST_F(ActionManagerTest, RemovalByTagTakesTheFirstMatchOnly) {
    Node* node = makeNode();
    ProbeInterval* a = ProbeInterval::create("a", 1.0f, &journal);
    ProbeInterval* b = ProbeInterval::create("b", 1.0f, &journal);
    ProbeInterval* c = ProbeInterval::create("c", 1.0f, &journal);
    a->setTag(7);
    b->setTag(7);
    run(node, a);
    run(node, b);
    run(node, c);
    node->stopActionByTag(7);
    node->stopActionByTag(99);
    journal.clear();
    frame(kFrame);
    EXPECT_EQ(journal, (Journal{"b.update 0", "c.update 0"}));

    // Removal drops without stopping, also for all of a target's actions.
    manager()->removeAction(c);
    manager()->removeAction(c);
    manager()->removeAction(nullptr);
    node->stopAllActions();
    journal.clear();
    frame(kFrame);
    EXPECT_EQ(journal, Journal{});
}

TEST_F(ActionManagerTest, StoppingAllActionsLeavesThemWhereTheyAre) {
    Node* node = makeNode();
    run(node, RotateBy::create(1.0f, 90.0f));
    frame(0.25f);
    frame(0.5f);
    EXPECT_EQ(node->getRotation(), 45.0f);
    node->stopAllActions();
    frame(0.5f);
    EXPECT_EQ(node->getRotation(), 45.0f);
}

TEST_F(ActionManagerTest, AnActionAddedDuringTheLoopStepsInTheSameFrame) {
    Node* node = makeNode();
    run(node, CallFunc::create([&] { run(node, ProbeInterval::create("late", 1.0f, &journal)); }));
    frame(kFrame);
    EXPECT_EQ(journal, (Journal{"late.start", "late.update 0"}));
    frame(0.25f);
    EXPECT_EQ(journal.back(), "late.update 0.25");
}

// Stopping every action of the target from inside a step: the stepping
// action lives until its step returns, the later action is gone, and the
// element (with its reference to the node) goes at the end of its turn.
TEST_F(ActionManagerTest, AnActionThatStopsItsOwnTargetFinishesItsStep) {
    Node* node = makeNode();
    PoolManager::getInstance()->getCurrentPool()->clear();
    const unsigned int baseCount = node->getReferenceCount();
    ProbeInterval* after = ProbeInterval::create("after", 1.0f, &journal);
    run(node, Sequence::create(CallFunc::create([&] { node->stopAllActions(); }),
                               ProbeInterval::create("rest", 1.0f, &journal), nullptr));
    run(node, after);
    PoolManager::getInstance()->getCurrentPool()->clear();  // the manager is the only owner
    journal.clear();

    frame(kFrame);
    // The sequence completes its own update; the other action never steps.
    EXPECT_EQ(journal, (Journal{"rest.start", "rest.update 0"}));
    EXPECT_EQ(node->getReferenceCount(), baseCount);
    journal.clear();
    frame(kFrame);
    EXPECT_EQ(journal, Journal{});
}

TEST_F(ActionManagerTest, ATargetRemovedFromItsParentDuringItsStepGoesCleanly) {
    Node* parent = makeNode();
    bool destroyed = false;
    HookedNode* child = HookedNode::create();
    child->onDestroy = [&] { destroyed = true; };
    parent->addChild(child);
    Node* other = makeNode();
    run(child, Sequence::create(MoveBy::create(0.25f, Vec2(8, 0)),
                                CallFunc::create([=] { parent->removeChild(child, true); }),
                                MoveBy::create(0.25f, Vec2(8, 0)), nullptr));
    run(other, MoveBy::create(1.0f, Vec2(64, 0)));
    PoolManager::getInstance()->getCurrentPool()->clear();

    frame(kFrame);
    frame(0.25f);  // the callback's frame
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(parent->getChildrenCount(), 0);
    // The target after it in the table was stepped in the same frame.
    EXPECT_EQ(other->getPositionX(), 16.0f);
}

// When a deleted element's target goes, whatever its destruction does to
// the next target's actions does not disturb the loop.
TEST_F(ActionManagerTest, ATargetWhoseDestructionStopsTheNextTargetIsSafe) {
    Node* next = makeNode();
    HookedNode* first = HookedNode::create();
    first->onDestroy = [=] { next->stopAllActions(); };
    first->onEnter();
    run(first, CallFunc::create([] {}));
    ProbeInterval* probe = ProbeInterval::create("next", 1.0f, &journal);
    run(next, probe);
    PoolManager::getInstance()->getCurrentPool()->clear();  // only the manager holds `first`

    frame(kFrame);
    EXPECT_EQ(journal, (Journal{"next.start"}));
    frame(kFrame);
    EXPECT_EQ(journal, (Journal{"next.start"}));
}

TEST_F(ActionManagerTest, ItsDestructorReleasesEveryTargetAndAction) {
    Node* a = makeNode();
    Node* b = makeNode();
    const unsigned int baseCount = a->getReferenceCount();
    RefPtr<ActionInterval> move(MoveBy::create(1.0f, Vec2(1, 1)));
    {
        auto* own = new ActionManager();
        own->addAction(move.get(), a, false);
        own->addAction(MoveBy::create(1.0f, Vec2(1, 1)), b, false);
        own->addAction(MoveBy::create(1.0f, Vec2(1, 1)), b, true);
        own->addAction(nullptr, b, false);  // ignored
        EXPECT_EQ(a->getReferenceCount(), baseCount + 1);
        own->release();
    }
    EXPECT_EQ(a->getReferenceCount(), baseCount);
    EXPECT_EQ(b->getReferenceCount(), baseCount);
    EXPECT_EQ(move->getReferenceCount(), 2u);  // ours and the pool's
}

TEST_F(ActionManagerTest, ManyActionsOnOneTargetAllStepInOrder) {
    Node* node = makeNode();
    for (int i = 0; i < 9; ++i) {
        run(node, ProbeInterval::create("p" + std::to_string(i), 1.0f, &journal));
    }
    journal.clear();
    frame(kFrame);
    ASSERT_EQ(journal.size(), 9u);
    for (int i = 0; i < 9; ++i) EXPECT_EQ(journal[i], "p" + std::to_string(i) + ".update 0");
}

// Through the frame loop: an action run before the scene runs waits for the
// enter, then steps before any other per-frame callback.
class ActionFrameTest : public DirectorTest {};

TEST_F(ActionFrameTest, TheDirectorStepsActionsFirstInEveryFrame) {
    attachView(480, 320);
    Scene* scene = Scene::create();
    Node* node = Node::create();
    scene->addChild(node);
    director->getActionManager()->addAction(MoveBy::create(1.0f, Vec2(64, 0)), node,
                                            !node->isRunning());
    std::vector<float> seenByUpdate;
    int key = 0;
    director->getScheduler()->schedulePerFrame(
        [&](float) { seenByUpdate.push_back(node->getPositionX()); }, &key, -100, false);
    director->runWithScene(scene);

    pass();  // zero step: nothing runs
    pass();  // the scene enters after this frame's update
    for (int i = 0; i < 3; ++i) pass();
    EXPECT_EQ(seenByUpdate, (std::vector<float>{0.0f, 0.0f, 1.0f, 2.0f}));
    director->getScheduler()->unscheduleUpdate(&key);
}

}  // namespace
}  // namespace test
}  // namespace ge
