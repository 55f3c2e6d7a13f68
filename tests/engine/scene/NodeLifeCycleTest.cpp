// The enter/exit life cycle, cleanup, and what runs while a node runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "NodeProbe.h"
#include "director/Director.h"
#include "base/RefPtr.h"
#include "base/Scheduler.h"

namespace ge {
namespace test {
namespace {

class NodeLifeCycleTest : public NodeFixture {
protected:
    // root: a (with a1), b. Held only by `root` and the tree once the pool
    // is drained, so a removed node dies as soon as nothing holds it.
    void SetUp() override {
        root = probe("root");
        a = probe("a");
        a1 = probe("a1");
        b = probe("b");
        root->addChild(a);
        a->addChild(a1);
        root->addChild(b, -1);
        PoolManager::getInstance()->getCurrentPool()->clear();
    }

    void enter() {
        root->onEnter();
        root->onEnterTransitionDidFinish();
    }
    void exit() {
        root->onExitTransitionDidStart();
        root->onExit();
    }

    RefPtr<NodeProbe> root;
    NodeProbe* a = nullptr;
    NodeProbe* a1 = nullptr;
    NodeProbe* b = nullptr;
};

TEST_F(NodeLifeCycleTest, EnterAndExitWalkTheTreeInChildOrder) {
    bool rootRunningWhenAEntered = true;
    a->hook = [&](const std::string& call) {
        if (call == "enter") rootRunningWhenAEntered = root->isRunning();
    };
    enter();
    EXPECT_EQ(journal, (Journal{"root.enter", "a.enter", "a1.enter", "b.enter", "root.entered",
                                "a.entered", "a1.entered", "b.entered"}));
    EXPECT_FALSE(rootRunningWhenAEntered);
    EXPECT_TRUE(root->isRunning() && a->isRunning() && a1->isRunning() && b->isRunning());

    journal.clear();
    exit();
    root->cleanup();
    EXPECT_EQ(journal, (Journal{"root.exiting", "a.exiting", "a1.exiting", "b.exiting", "root.exit",
                                "a.exit", "a1.exit", "b.exit", "root.cleanup", "a.cleanup",
                                "a1.cleanup", "b.cleanup"}));
    EXPECT_FALSE(root->isRunning() || a->isRunning() || a1->isRunning() || b->isRunning());
}

TEST_F(NodeLifeCycleTest, AddingToARunningParent) {
    root->onEnter();
    journal.clear();
    root->addChild(probe("early"));
    EXPECT_EQ(journal, (Journal{"early.enter"}));  // the transition has not finished

    root->onEnterTransitionDidFinish();
    journal.clear();
    root->addChild(probe("late"));
    EXPECT_EQ(journal, (Journal{"late.enter", "late.entered"}));
    EXPECT_TRUE(root->getChildByName("late")->isRunning());
}

TEST_F(NodeLifeCycleTest, RemovingFromARunningParent) {
    enter();
    RefPtr<NodeProbe> keepA(a);
    journal.clear();
    root->removeChild(a, true);
    EXPECT_EQ(journal, (Journal{"a.exiting", "a1.exiting", "a.exit", "a1.exit", "a.cleanup",
                                "a1.cleanup"}));
    EXPECT_EQ(a->getParent(), nullptr);
    EXPECT_FALSE(a1->isRunning());

    journal.clear();
    root->removeChild(b, false);  // b dies with the release
    EXPECT_EQ(journal, (Journal{"b.exiting", "b.exit"}));
    EXPECT_EQ(root->getChildrenCount(), 0);

    journal.clear();
    NodeProbe* c = probe("c");
    NodeProbe* d = probe("d");
    root->addChild(c);
    root->addChild(d);
    journal.clear();
    root->removeAllChildrenWithCleanup(false);
    EXPECT_EQ(journal, (Journal{"c.exiting", "c.exit", "d.exiting", "d.exit"}));
    EXPECT_EQ(c->getParent(), nullptr);
}

TEST_F(NodeLifeCycleTest, EnterSurvivesCallbacksThatChangeTheChildren) {
    std::vector<NodeProbe*> late;
    for (int i = 0; i < 4; ++i) late.push_back(probe("late" + std::to_string(i)));
    a->hook = [&](const std::string& call) {
        if (call != "enter") return;
        root->removeChild(b);  // b's last holder: gone before its turn
        // root is not running yet, so the adds enter nobody; they also
        // outgrow the list's room.
        for (NodeProbe* node : late) root->addChild(node);
    };
    enter();
    for (NodeProbe* node : late) {
        EXPECT_TRUE(node->isRunning());
        EXPECT_EQ(std::count(journal.begin(), journal.end(), node->getName() + ".enter"), 1);
    }
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "b.enter"), 0);
    EXPECT_EQ(root->getChildrenCount(), 5);
}

TEST_F(NodeLifeCycleTest, ExitSurvivesCallbacksThatChangeTheChildren) {
    enter();
    RefPtr<NodeProbe> keepB(b);
    a->hook = [&](const std::string& call) {
        if (call == "exit") root->removeChild(b, false);  // root no longer runs
    };
    exit();
    // b left during the walk without exit steps of its own; the walk exits it.
    EXPECT_FALSE(b->isRunning());
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "b.exit"), 1);
    EXPECT_EQ(b->getParent(), nullptr);
}

TEST_F(NodeLifeCycleTest, CleanupSurvivesCallbacksThatRemoveChildren) {
    a->hook = [&](const std::string& call) {
        if (call == "cleanup") root->removeAllChildrenWithCleanup(false);
    };
    root->cleanup();
    // a was taken out during its own cleanup; b was removed before its turn.
    EXPECT_EQ(journal, (Journal{"root.cleanup", "a.cleanup", "a1.cleanup"}));
    EXPECT_EQ(root->getChildrenCount(), 0);
}

// Counts its per-frame updates.
class Ticker : public Node {
public:
    static Ticker* create() {
        auto* node = new Ticker();
        node->autorelease();
        return node;
    }
    void update(float) override { ++ticks; }
    int ticks = 0;
};

TEST_F(NodeLifeCycleTest, UpdatesRunOnlyWhileRunningAndStopAtCleanup) {
    Scheduler* scheduler = Director::getInstance()->getScheduler();
    RefPtr<Ticker> ticker(Ticker::create());
    ticker->scheduleUpdate();
    scheduler->update(0.1f);
    EXPECT_EQ(ticker->ticks, 0);  // scheduled paused: not running yet

    root->addChild(ticker.get());
    enter();
    scheduler->update(0.1f);
    EXPECT_EQ(ticker->ticks, 1);

    exit();
    scheduler->update(0.1f);
    EXPECT_EQ(ticker->ticks, 1);

    enter();
    root->cleanup();
    scheduler->update(0.1f);
    EXPECT_EQ(ticker->ticks, 1);
}

TEST_F(NodeLifeCycleTest, ADestroyedNodeLeavesTheScheduler) {
    Scheduler* scheduler = Director::getInstance()->getScheduler();
    Node* node = Node::create();
    int fired = 0;
    scheduler->schedule([&fired](float) { ++fired; }, node, 0.0f, false, "tick");
    scheduler->update(0.1f);  // the first step only starts the timer
    scheduler->update(0.1f);
    const int firedWhileAlive = fired;
    ASSERT_GT(firedWhileAlive, 0);
    PoolManager::getInstance()->getCurrentPool()->clear();  // destroys the node, no cleanup
    scheduler->update(0.1f);
    EXPECT_EQ(fired, firedWhileAlive);
}

}  // namespace
}  // namespace test
}  // namespace ge
