// The event dispatcher on the director, with a GL view attached and a scene
// running: delivery order, touches, changes during dispatch, nested dispatch,
// pausing, removal.
#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "base/AutoreleasePool.h"
#include "director/Director.h"
#include "base/EventAcceleration.h"
#include "base/EventCustom.h"
#include "scene/EventDispatcher.h"
#include "base/EventFocus.h"
#include "base/EventKeyboard.h"
#include "base/EventListenerAcceleration.h"
#include "base/EventListenerCustom.h"
#include "base/EventListenerKeyboard.h"
#include "base/EventListenerTouchAllAtOnce.h"
#include "base/EventListenerTouchOneByOne.h"
#include "base/EventTouch.h"
#include "base/RefPtr.h"
#include "base/Touch.h"
#include "platform/GLView.h"
#include "scene/Node.h"
#include "scene/ProtectedNode.h"
#include "scene/Scene.h"
#include "support/FrameTestSupport.h"

namespace ge {
namespace {

using Calls = std::vector<std::string>;

const std::string kEvent = "test_event";

// A GL view without a surface: enough for the director to enable its
// dispatcher and convert touch points.
using TestGLView = ge::test::PlainGLView;

// The director and its dispatcher are shared by the tests in the process, while the scene and the
// list of calls are new for each one. Listeners append to calls as they run, so comparing it with
// the expected list checks both who heard an event and in what order.
class EventDispatcherTest : public ::testing::Test {
protected:
    void SetUp() override {
        director = Director::getInstance();
        // The director outlives a test, so a view that an earlier one attached is kept. Without a
        // view the dispatcher stays disabled and the assertion below stops the test.
        if (!director->getOpenGLView()) director->setOpenGLView(TestGLView::create(100, 200));
        dispatcher = director->getEventDispatcher();
        ASSERT_TRUE(dispatcher->isEnabled());

        scene = Scene::create();
        director->replaceScene(scene);
        director->startAnimation();
        // replaceScene only asks for the change; the main loop carries it out. The short sleeps
        // let real time pass between passes, and the limit of 50 turns a scene that does not
        // arrive into a failed assertion instead of a hang.
        for (int i = 0; i < 50 && director->getRunningScene() != scene; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            director->mainLoop();
        }
        ASSERT_EQ(director->getRunningScene(), scene);
        // Nodes added to a running scene start running too, and listeners tied to a node hear
        // nothing while it is not running.
        ASSERT_TRUE(scene->isRunning());
    }

    void TearDown() override {
        // Puts back what a test may have switched off, since the next test asserts in its set-up
        // that the dispatcher is enabled.
        dispatcher->setEnabled(true);
        dispatcher->removeAllEventListeners();
        // Drops the pool's references now, so objects made by one test are not kept alive into the
        // next by the pool.
        PoolManager::getInstance()->getCurrentPool()->clear();
    }

    Node* addNode(Node* parent, int localZOrder) {
        Node* node = Node::create();
        parent->addChild(node, localZOrder);
        return node;
    }

    // A custom listener that notes its label when it hears eventName.
    EventListenerCustom* listen(const std::string& label, const std::string& eventName = kEvent) {
        // The label is captured by value because the listener outlives this call. The result is
        // not registered yet and is held by the autorelease pool, so a test either registers it or
        // takes a reference of its own.
        return EventListenerCustom::create(eventName, [this, label](EventCustom*) { calls.push_back(label); });
    }

    // A one-by-one listener that notes "<label>:<touch id>" on every began
    // and claims the touches whose ids are in claimed.
    EventListenerTouchOneByOne* touchListener(const std::string& label, std::set<int> claimed, bool swallow) {
        auto* listener = EventListenerTouchOneByOne::create();
        listener->onTouchBegan = [this, label, claimed](Touch* touch, Event*) {
            calls.push_back(label + ":" + std::to_string(touch->getId()));
            // The return value is the claim: true makes the listener follow this touch through
            // moved, ended and cancelled. The note above is written either way, so a refused touch
            // still shows in calls.
            return claimed.count(touch->getId()) > 0;
        };
        listener->setSwallowTouches(swallow);
        return listener;
    }

    // Dispatch finishes before this returns, so the event can live on the stack. The touches stay
    // the caller's, and a listener that claimed one keeps its pointer until the touch ends or is
    // cancelled; a Touch therefore has to outlive its claim.
    void sendTouches(EventTouch::EventCode code, const std::vector<Touch*>& touches) {
        EventTouch event;
        event.setEventCode(code);
        event.setTouches(touches);
        dispatcher->dispatchEvent(&event);
    }

    Director* director = nullptr;
    EventDispatcher* dispatcher = nullptr;
    Scene* scene = nullptr;
    Calls calls;
};

// --- order ---

TEST_F(EventDispatcherTest, NegativeFixedThenSceneGraphTopmostFirstThenPositiveFixed) {
    Node* a = addNode(scene, 0);
    Node* b = addNode(scene, 1);
    Node* c = addNode(scene, 0);  // same z as a, arrived later: drawn after it
    // Registered in mixed order on purpose, so the expected order can only come from priorities
    // and the scene graph.
    dispatcher->addEventListenerWithFixedPriority(listen("fixed 2"), 2);
    dispatcher->addEventListenerWithSceneGraphPriority(listen("a"), a);
    dispatcher->addEventListenerWithFixedPriority(listen("fixed -3"), -3);
    dispatcher->addEventListenerWithSceneGraphPriority(listen("b"), b);
    dispatcher->addEventListenerWithFixedPriority(listen("fixed 5"), 5);
    dispatcher->addEventListenerWithSceneGraphPriority(listen("c"), c);
    dispatcher->addEventListenerWithFixedPriority(listen("fixed -1"), -1);
    scene->sortAllChildren();  // as the next visit would

    dispatcher->dispatchCustomEvent(kEvent);
    // Fixed priorities run from low to high, with the scene graph in the place of 0. Within it the
    // drawing order a, c, b is walked backwards, so the topmost node hears first.
    EXPECT_EQ(calls, (Calls{"fixed -3", "fixed -1", "b", "c", "a", "fixed 2", "fixed 5"}));

    // A z order change marks the node: the next dispatch sorts again.
    calls.clear();
    a->setLocalZOrder(2);
    scene->sortAllChildren();
    dispatcher->dispatchCustomEvent(kEvent);
    // The z orders are now a 2, b 1 and c 0, so a moves from last to first among the nodes and the
    // fixed listeners stay where they were.
    EXPECT_EQ(calls, (Calls{"fixed -3", "fixed -1", "a", "b", "c", "fixed 2", "fixed 5"}));
}

TEST_F(EventDispatcherTest, SceneGraphOrderFollowsDrawingOrderWithinEachGlobalZ) {
    Node* front = addNode(scene, 0);  // drawn first among z 0, but on a higher global z
    Node* parent = addNode(scene, 0);
    Node* below = addNode(parent, -1);  // drawn before its parent
    Node* above = addNode(parent, 1);
    front->setGlobalZOrder(5);
    for (auto [label, node] : {std::pair{"front", front}, {"parent", parent}, {"below", below}, {"above", above}}) {
        // The label and node are copied by name in the capture list, because a C++17 lambda cannot
        // capture structured bindings directly.
        auto* listener = EventListenerCustom::create(kEvent, [this, label = std::string(label), node = node](
                                                                 EventCustom* event) {
            EXPECT_EQ(event->getCurrentTarget(), node) << label;
            calls.push_back(label);
        });
        dispatcher->addEventListenerWithSceneGraphPriority(listener, node);
    }

    dispatcher->dispatchCustomEvent(kEvent);
    // Global z is compared first, so front (5) precedes the rest although it is drawn first within
    // its local order. The others share global z 0 and are heard in reverse drawing order: below,
    // parent, above becomes above, parent, below. No sort is needed beforehand because the
    // children were added in z order.
    EXPECT_EQ(calls, (Calls{"front", "above", "parent", "below"}));
}

// Protected children (a container's own building blocks, such as a scroll
// view's content) are ordered as they are drawn, interleaved by z order with
// the normal children, and so is everything below them.
TEST_F(EventDispatcherTest, ProtectedChildrenAreOrderedAsTheyAreDrawn) {
    ProtectedNode* holder = ProtectedNode::create();
    scene->addChild(holder);
    Node* normalBelow = addNode(holder, -1);
    Node* normalAbove = addNode(holder, 1);
    Node* protectedAbove = Node::create();
    holder->addProtectedChild(protectedAbove, 2);
    Node* protectedBelow = Node::create();
    holder->addProtectedChild(protectedBelow, -1);
    Node* insideProtected = addNode(protectedAbove, 0);
    const std::pair<const char*, Node*> nodes[] = {{"holder", holder},
                                                   {"normal below", normalBelow},
                                                   {"normal above", normalAbove},
                                                   {"protected above", protectedAbove},
                                                   {"protected below", protectedBelow},
                                                   {"inside protected", insideProtected}};
    for (const auto& [label, node] : nodes) {
        dispatcher->addEventListenerWithSceneGraphPriority(listen(label), node);
    }
    holder->sortAllChildren();  // as the next visit would
    holder->sortAllProtectedChildren();

    dispatcher->dispatchCustomEvent(kEvent);
    // Read backwards, this is the drawing order: negative normal children, negative protected
    // ones, the holder, the other protected ones with their subtrees, then the other normal ones.
    // The z numbers of the two lists are not merged: normal above (1) is heard before protected
    // above (2).
    EXPECT_EQ(calls, (Calls{"normal above", "inside protected", "protected above", "holder", "protected below",
                            "normal below"}));

    // A z order change inside the protected list marks it for sorting again.
    calls.clear();
    // From -1 to 3: the node crosses to the other side of the holder and also passes its protected
    // sibling at 2, with that sibling's child. It still comes after normal above, whose list is
    // drawn later.
    holder->reorderProtectedChild(protectedBelow, 3);
    holder->sortAllProtectedChildren();
    dispatcher->dispatchCustomEvent(kEvent);
    EXPECT_EQ(calls, (Calls{"normal above", "protected below", "inside protected", "protected above", "holder",
                            "normal below"}));
}

TEST_F(EventDispatcherTest, NodeListenersHearOnlyWhileTheNodeRuns) {
    // The reference keeps the node alive while no parent holds it, before the first step and after
    // it leaves the scene.
    RefPtr<Node> node(Node::create());
    dispatcher->addEventListenerWithSceneGraphPriority(listen("node"), node.get());

    struct Step {
        const char* what;
        std::function<void()> change;
        bool heard;
    };
    // The steps build on each other, so their order matters. The listener is registered once,
    // before the node runs, and stays registered throughout; the node leaves without clean-up, and
    // the last step relies on the listener still being there.
    const Step steps[] = {
        {"not in the scene yet", [] {}, false},
        {"entered the running scene", [&] { scene->addChild(node.get()); }, true},
        {"paused", [&] { node->pause(); }, false},
        {"resumed", [&] { node->resume(); }, true},
        {"left the scene", [&] { node->removeFromParentAndCleanup(false); }, false},
        {"entered again", [&] { scene->addChild(node.get()); }, true},
    };
    for (const Step& step : steps) {
        calls.clear();
        step.change();
        dispatcher->dispatchCustomEvent(kEvent);
        EXPECT_EQ(calls.size(), step.heard ? 1u : 0u) << step.what;
    }
}

// --- changes during dispatch ---

TEST_F(EventDispatcherTest, ListenersAddedDuringDispatchWaitAndRemovedOnesHearNoMore) {
    EventListenerCustom* late = listen("late");
    EventListenerCustom* victim = listen("victim");
    // Without this reference the listener could be destroyed when the dispatcher lets go of it,
    // and its count could not be read afterwards.
    RefPtr<EventListener> keepVictim(victim);
    EventListenerCustom* elsewhere = listen("elsewhere", "test_other_event");
    RefPtr<EventListener> keepElsewhere(elsewhere);
    dispatcher->addEventListenerWithFixedPriority(elsewhere, 1);
    unsigned victimCountInside = 0;
    bool changed = false;
    auto* changer = EventListenerCustom::create(kEvent, [&](EventCustom*) {
        calls.push_back("changer");
        // The changer also hears the second dispatch, where it must only note itself and not
        // repeat the changes.
        if (changed) return;
        changed = true;
        dispatcher->addEventListenerWithFixedPriority(late, 3);
        dispatcher->removeEventListener(victim);
        dispatcher->removeEventListener(elsewhere);
        victimCountInside = victim->getReferenceCount();
    });
    dispatcher->addEventListenerWithFixedPriority(changer, 1);
    dispatcher->addEventListenerWithFixedPriority(victim, 2);
    // Taken after registration, so the count includes the dispatcher's own reference, the one that
    // has to go away when the dispatch ends.
    const unsigned victimCountBefore = victim->getReferenceCount();
    const unsigned elsewhereCountBefore = elsewhere->getReferenceCount();

    dispatcher->dispatchCustomEvent(kEvent);
    EXPECT_EQ(calls, (Calls{"changer"}));
    EXPECT_FALSE(victim->isRegistered());
    EXPECT_EQ(victimCountInside, victimCountBefore);    // still in its list while the dispatch runs
    EXPECT_EQ(victim->getReferenceCount(), victimCountBefore - 1);  // let go once it ended
    EXPECT_EQ(elsewhere->getReferenceCount(), elsewhereCountBefore - 1);  // also under another name
    EXPECT_TRUE(late->isRegistered());

    dispatcher->dispatchCustomEvent(kEvent);
    // The list is not cleared between the dispatches: the first entry is from the first one, the
    // other two from the second, in which late takes part at last.
    EXPECT_EQ(calls, (Calls{"changer", "changer", "late"}));
}

// A nested dispatch must leave the lists that an outer dispatch is walking as
// they are: its clean-up waits for the outermost dispatch to end.
TEST_F(EventDispatcherTest, NestedDispatchKeepsTheOuterWalkWhole) {
    const std::string kOther = "test_other_event";
    EventListenerCustom* other = listen("other", kOther);
    RefPtr<EventListener> keepOther(other);
    dispatcher->addEventListenerWithFixedPriority(other, 1);

    int depth = 0;
    // Declared before the listener is created because the callback captures it by reference in
    // order to unregister itself.
    EventListenerCustom* first = nullptr;
    RefPtr<EventListener> keepFirst;
    first = EventListenerCustom::create(kEvent, [&](EventCustom*) {
        calls.push_back("1");
        // A guard against endless nesting: were the removed listener still called by the inner
        // dispatch, it would only add an extra "1" to calls and fail the comparison.
        if (depth > 0) return;
        ++depth;
        // Unregisters itself, then dispatches the same event and another one
        // whose only listener it has removed as well.
        dispatcher->removeEventListener(first);
        dispatcher->removeEventListener(other);
        dispatcher->dispatchCustomEvent(kEvent);
        dispatcher->dispatchCustomEvent(kOther);
        --depth;
    });
    keepFirst = first;
    EventListenerCustom* late = listen("late");
    auto* third = EventListenerCustom::create(kEvent, [&](EventCustom*) {
        calls.push_back("3");
        // Adds late from within the nested dispatch only. It has to wait for the outermost
        // dispatch, not just the nested one, so neither walk may reach it even though its priority
        // of 10 puts it at the end of both.
        if (depth > 0 && !late->isRegistered()) dispatcher->addEventListenerWithFixedPriority(late, 10);
    });
    dispatcher->addEventListenerWithFixedPriority(first, 1);
    dispatcher->addEventListenerWithFixedPriority(listen("2"), 2);
    dispatcher->addEventListenerWithFixedPriority(third, 3);
    const unsigned firstCount = first->getReferenceCount();
    const unsigned otherCount = other->getReferenceCount();

    dispatcher->dispatchCustomEvent(kEvent);
    // The nested dispatch heard 2 and 3; the outer one still hears both after it.
    EXPECT_EQ(calls, (Calls{"1", "2", "3", "2", "3"}));
    // Both removed listeners are let go once the outermost dispatch has ended.
    EXPECT_EQ(first->getReferenceCount(), firstCount - 1);
    EXPECT_EQ(other->getReferenceCount(), otherCount - 1);

    calls.clear();
    dispatcher->dispatchCustomEvent(kEvent);
    EXPECT_EQ(calls, (Calls{"2", "3", "late"}));
    dispatcher->dispatchCustomEvent(kOther);
    // A last entry of "late" means that the dispatch under the other name added nothing, so its
    // removed listener is gone.
    EXPECT_EQ(calls.back(), "late");
}

TEST_F(EventDispatcherTest, NestedDispatchDoesNotReorderTheOuterWalk) {
    Node* low = addNode(scene, 0);
    Node* high = addNode(scene, 1);
    bool nested = false;
    auto* onHigh = EventListenerCustom::create(kEvent, [&](EventCustom*) {
        calls.push_back("high");
        // Only the outer call moves the node and dispatches; the nested one stops here.
        if (nested) return;
        nested = true;
        // low now comes first in drawing order, but the outer walk is running.
        low->setLocalZOrder(2);
        scene->sortAllChildren();
        dispatcher->dispatchCustomEvent(kEvent);
    });
    dispatcher->addEventListenerWithSceneGraphPriority(onHigh, high);
    dispatcher->addEventListenerWithSceneGraphPriority(listen("low"), low);

    dispatcher->dispatchCustomEvent(kEvent);
    // The first "high" is the outer call, the middle "high", "low" is the nested walk in the old
    // order, and the last "low" is the outer walk going on. Sorting in the nested dispatch would
    // move low to the front of the list being walked, so that high would be called again and low
    // skipped.
    EXPECT_EQ(calls, (Calls{"high", "high", "low", "low"}));

    calls.clear();
    dispatcher->dispatchCustomEvent(kEvent);
    // No walk is running any more, so the pending sort takes place before delivery.
    EXPECT_EQ(calls, (Calls{"low", "high"}));
}

// --- touches ---

TEST_F(EventDispatcherTest, OneByOneListenersFollowOnlyTheTouchesTheyClaimed) {
    EventListenerTouchOneByOne* refuser = touchListener("refuser", {}, false);
    EventListenerTouchOneByOne* claimer = touchListener("claimer", {0, 1}, true);
    // Both listeners get the same callbacks without a label, so a "moved" or "ended" that appears
    // once proves that only one of them was called; the refuser would add a second.
    for (auto* listener : {refuser, claimer}) {
        listener->onTouchMoved = [this](Touch*, Event*) { calls.push_back("moved"); };
        listener->onTouchEnded = [this](Touch*, Event*) { calls.push_back("ended"); };
        listener->onTouchCancelled = [this](Touch*, Event*) { calls.push_back("cancelled"); };
    }
    // The refuser comes first and claims nothing, so each touch is passed on to the claimer.
    dispatcher->addEventListenerWithFixedPriority(refuser, -1);
    dispatcher->addEventListenerWithFixedPriority(claimer, 1);

    Touch first;
    first.setTouchInfo(0, 10, 20);
    sendTouches(EventTouch::EventCode::BEGAN, {&first});
    EXPECT_EQ(claimer->getClaimedTouches(), std::vector<Touch*>{&first});

    // A clone starts with the claimed touch and the same swallow flag.
    EventListenerTouchOneByOne* copy = claimer->clone();
    EXPECT_EQ(copy->getClaimedTouches(), std::vector<Touch*>{&first});
    EXPECT_TRUE(copy->isSwallowTouches());
    // Registration is not copied: the clone follows the touch only on its own record and hears
    // nothing until it is added to a dispatcher.
    EXPECT_FALSE(copy->isRegistered());

    first.setTouchInfo(0, 90, 20);
    sendTouches(EventTouch::EventCode::MOVED, {&first});
    sendTouches(EventTouch::EventCode::ENDED, {&first});
    EXPECT_EQ(calls, (Calls{"refuser:0", "claimer:0", "moved", "ended"}));
    EXPECT_TRUE(claimer->getClaimedTouches().empty());

    calls.clear();
    Touch second;
    second.setTouchInfo(1, 5, 5);
    sendTouches(EventTouch::EventCode::BEGAN, {&second});
    sendTouches(EventTouch::EventCode::CANCELLED, {&second});
    EXPECT_EQ(calls, (Calls{"refuser:1", "claimer:1", "cancelled"}));
    EXPECT_TRUE(claimer->getClaimedTouches().empty());

    // An ended touch is no longer followed.
    calls.clear();
    // Neither touch has a claim left, one having ended and the other having been cancelled, so a
    // move has no one-by-one listener to go to.
    sendTouches(EventTouch::EventCode::MOVED, {&first, &second});
    EXPECT_TRUE(calls.empty());
}

struct SwallowCase {
    // Free text here, unlike a test name; the generator below turns it into a valid one.
    const char* name;
    bool swallow;
    bool withAllAtOnce;
    // The touches get the ids 0 to touchCount - 1, which claimedByFront and the expected labels
    // refer to.
    int touchCount;
    std::set<int> claimedByFront;
    Calls expected;
};

// GoogleTest finds this function by the argument's type, so it has to stay in the same namespace
// as SwallowCase.
void PrintTo(const SwallowCase& c, std::ostream* os) { *os << c.name; }

class SwallowTest : public EventDispatcherTest, public ::testing::WithParamInterface<SwallowCase> {};

TEST_P(SwallowTest, SwallowedTouchesReachNoLaterListener) {
    const SwallowCase& c = GetParam();
    dispatcher->addEventListenerWithFixedPriority(touchListener("front", c.claimedByFront, c.swallow), -1);
    dispatcher->addEventListenerWithFixedPriority(touchListener("back", {0, 1}, false), 1);
    if (c.withAllAtOnce) {
        auto* all = EventListenerTouchAllAtOnce::create();
        all->onTouchesBegan = [this](const std::vector<Touch*>& touches, Event*) {
            std::string note = "all";
            // The ids are strung together, so the note shows which touches of the batch were left:
            // "all:0:1" would mean two in one call.
            for (Touch* touch : touches) note += ":" + std::to_string(touch->getId());
            calls.push_back(note);
        };
        dispatcher->addEventListenerWithFixedPriority(all, 2);
    }

    // Sized once and not grown afterwards, because the batch holds pointers into it.
    std::vector<Touch> touches(c.touchCount);
    std::vector<Touch*> batch;
    for (int i = 0; i < c.touchCount; ++i) {
        touches[i].setTouchInfo(i, 10.0f * i, 10);
        batch.push_back(&touches[i]);
    }
    sendTouches(EventTouch::EventCode::BEGAN, batch);
    EXPECT_EQ(calls, c.expected);
}

// Each touch goes through the one-by-one listeners in turn before the next touch starts, and the
// all-at-once listener gets what is left in a single call. With the second of two swallowed, touch
// 0 visits front and back, touch 1 stops at front, and the last note is "all:0". Swallowing needs
// both the flag and a claim: with either missing, the touch goes on to back and all.
INSTANTIATE_TEST_SUITE_P(
    Touches, SwallowTest,
    ::testing::Values(
        SwallowCase{"one finger, both kinds", true, true, 1, {0}, {"front:0"}},
        SwallowCase{"one finger, one-by-one only", true, false, 1, {0}, {"front:0"}},
        SwallowCase{"claimed, not swallowing", false, true, 1, {0}, {"front:0", "back:0", "all:0"}},
        SwallowCase{"swallowing but not claimed", true, true, 1, {}, {"front:0", "back:0", "all:0"}},
        SwallowCase{"first of two swallowed", true, true, 2, {0}, {"front:0", "front:1", "back:1", "all:1"}},
        SwallowCase{"second of two swallowed", true, true, 2, {1}, {"front:0", "back:0", "front:1", "all:0"}},
        SwallowCase{"first and third of three swallowed", true, true, 3, {0, 2},
                    {"front:0", "front:1", "back:1", "front:2", "all:1"}}),
    [](const ::testing::TestParamInfo<SwallowCase>& info) {
        std::string name = info.param.name;
        for (char& ch : name) {
            // GoogleTest accepts only letters, digits and underscores, so "one finger, both kinds"
            // becomes one_finger__both_kinds. The cast is needed because isalnum is undefined for
            // negative char values.
            if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
        }
        return name;
    });

TEST_F(EventDispatcherTest, StoppingAnEventEndsItsDelivery) {
    auto* stopper = EventListenerCustom::create(kEvent, [this](EventCustom* event) {
        calls.push_back("stopper");
        event->stopPropagation();
    });
    dispatcher->addEventListenerWithFixedPriority(stopper, -1);
    dispatcher->addEventListenerWithSceneGraphPriority(listen("node"), addNode(scene, 0));
    dispatcher->addEventListenerWithFixedPriority(listen("after"), 1);
    dispatcher->dispatchCustomEvent(kEvent);
    EXPECT_EQ(calls, (Calls{"stopper"}));

    // A touch batch: no later listener, and no later touch of the batch.
    calls.clear();
    auto* front = touchListener("front", {0, 1}, false);
    // Copied before the callback is replaced, so the wrapper can still call the original, which
    // writes the note and returns the claim.
    auto began = front->onTouchBegan;
    front->onTouchBegan = [began](Touch* touch, Event* event) {
        event->stopPropagation();
        return began(touch, event);
    };
    dispatcher->addEventListenerWithFixedPriority(front, -1);
    dispatcher->addEventListenerWithFixedPriority(touchListener("back", {0, 1}, false), 1);
    auto* all = EventListenerTouchAllAtOnce::create();
    all->onTouchesBegan = [this](const std::vector<Touch*>&, Event*) { calls.push_back("all"); };
    dispatcher->addEventListenerWithFixedPriority(all, 2);
    Touch a, b;
    a.setTouchInfo(0, 1, 1);
    b.setTouchInfo(1, 2, 2);
    sendTouches(EventTouch::EventCode::BEGAN, {&a, &b});
    // The front listener claims without swallowing, so it is the stopped event alone that keeps
    // touch 0 from back, touch 1 from front and the batch from the all-at-once listener.
    EXPECT_EQ(calls, (Calls{"front:0"}));
}

// --- kinds ---

TEST_F(EventDispatcherTest, CustomEventsReachTheListenersOfTheirExactNameWithTheirData) {
    int payload = 0;
    Node* node = addNode(scene, 0);
    // The inner lambda copies the label, since the callback outlives the call that made it.
    auto note = [this](const std::string& label) {
        return [this, label](EventCustom* event) {
            calls.push_back(label);
            EXPECT_NE(event->getUserData(), nullptr) << label;
        };
    };
    // The first name is a prefix of the second, so matching by prefix instead of the whole name
    // would add a "progress" or call listeners twice.
    dispatcher->addCustomEventListener("event_user_update_move", note("move"));
    dispatcher->addCustomEventListener("event_user_update_move_progress", note("progress"));
    auto* onNode = EventListenerCustom::create("event_user_update_move", [&](EventCustom* event) {
        EXPECT_EQ(event->getCurrentTarget(), node);
        EXPECT_EQ(event->getUserData(), &payload);
        calls.push_back("node");
    });
    dispatcher->addEventListenerWithSceneGraphPriority(onNode, node);

    dispatcher->dispatchCustomEvent("event_user_update_move", &payload);
    EXPECT_EQ(calls, (Calls{"node", "move"}));  // fixed priority 1 comes after the scene graph
}

TEST_F(EventDispatcherTest, KeyboardAndAccelerationEventsReachTheirOwnListeners) {
    auto* keyboard = EventListenerKeyboard::create();
    keyboard->onKeyPressed = [this](EventKeyboard::KeyCode code, Event*) {
        calls.push_back("pressed " + std::to_string(code));
    };
    keyboard->onKeyReleased = [this](EventKeyboard::KeyCode code, Event*) {
        calls.push_back("released " + std::to_string(code));
    };
    dispatcher->addEventListenerWithSceneGraphPriority(keyboard, addNode(scene, 0));
    auto* acc = EventListenerAcceleration::create([this](Acceleration* a, Event* event) {
        // A listener with a fixed priority belongs to no node, so the event has no current target.
        EXPECT_EQ(event->getCurrentTarget(), nullptr);
        calls.push_back("acceleration " + std::to_string(static_cast<int>(a->z)));
    });
    dispatcher->addEventListenerWithFixedPriority(acc, 1);

    EventKeyboard press(13, true), release(13, false);
    EventAcceleration sample(Acceleration(0, 0, 9, 0));
    EventFocus focus(nullptr, nullptr);  // no listener kind hears focus changes
    // The calls follow the order of this list, since each event is delivered in full before the
    // next one is sent. The focus event at the end has to pass without a call.
    for (Event* event : std::vector<Event*>{&press, &release, &sample, &focus}) dispatcher->dispatchEvent(event);
    EXPECT_EQ(calls, (Calls{"pressed 13", "released 13", "acceleration 9"}));
}

TEST_F(EventDispatcherTest, DisabledDispatcherDeliversNothing) {
    dispatcher->addEventListenerWithFixedPriority(listen("fixed"), 1);
    dispatcher->setEnabled(false);
    dispatcher->dispatchCustomEvent(kEvent);
    EXPECT_TRUE(calls.empty());
    dispatcher->setEnabled(true);
    dispatcher->dispatchCustomEvent(kEvent);
    // One entry and not two: the event sent while disabled was dropped, not kept for later.
    EXPECT_EQ(calls, (Calls{"fixed"}));
}

// --- removal and refused additions ---

TEST_F(EventDispatcherTest, RemoveAllEventListenersSparesTheInternalNames) {
    const std::vector<std::string> spared = {"event_come_to_foreground", "event_come_to_background",
                                             "event_renderer_recreated"};
    // The name serves as the label as well, so the expected calls further down are simply the list
    // of spared names.
    for (const auto& name : spared) dispatcher->addEventListenerWithFixedPriority(listen(name, name), 1);
    dispatcher->addEventListenerWithFixedPriority(listen("move", "event_user_update_move"), 1);
    dispatcher->addEventListenerWithSceneGraphPriority(listen("node"), addNode(scene, 0));
    auto* keyboard = EventListenerKeyboard::create();
    keyboard->onKeyPressed = [this](EventKeyboard::KeyCode, Event*) { calls.push_back("key"); };
    dispatcher->addEventListenerWithFixedPriority(keyboard, 1);

    // The listeners to be removed cover a custom name with fixed priority, a scene-graph listener
    // and another event kind, so sparing is shown to depend on the name.
    dispatcher->removeAllEventListeners();
    for (const auto& name : spared) dispatcher->dispatchCustomEvent(name);
    dispatcher->dispatchCustomEvent("event_user_update_move");
    dispatcher->dispatchCustomEvent(kEvent);
    EventKeyboard press(1, true);
    dispatcher->dispatchEvent(&press);
    EXPECT_EQ(calls, spared);
    EXPECT_FALSE(keyboard->isRegistered());
}

TEST_F(EventDispatcherTest, RemoveAllDuringDispatchAlsoDropsListenersWaitingToBeAdded) {
    EventListenerCustom* late = listen("late", "test_late_event");
    auto* remover = EventListenerCustom::create(kEvent, [&](EventCustom*) {
        calls.push_back("remover");
        // Added during a dispatch, the listener is still waiting and in no list yet, so removing
        // everything has to look through the waiting ones too.
        dispatcher->addEventListenerWithFixedPriority(late, 1);
        dispatcher->removeAllEventListeners();
    });
    dispatcher->addEventListenerWithFixedPriority(remover, 1);
    dispatcher->addEventListenerWithFixedPriority(listen("after"), 2);

    dispatcher->dispatchCustomEvent(kEvent);
    dispatcher->dispatchCustomEvent(kEvent);
    dispatcher->dispatchCustomEvent("test_late_event");
    // Three dispatches and one call: "after" is dropped within the dispatch that was about to
    // reach it, and the remover does not hear the second one.
    EXPECT_EQ(calls, (Calls{"remover"}));
    EXPECT_FALSE(late->isRegistered());
}

TEST_F(EventDispatcherTest, RemoveEventListenersForTargetReachesChildrenOnlyWhenRecursive) {
    Node* parent = addNode(scene, 0);
    Node* child = addNode(parent, 0);
    dispatcher->addEventListenerWithSceneGraphPriority(listen("parent"), parent);
    dispatcher->addEventListenerWithSceneGraphPriority(listen("child"), child);

    dispatcher->removeEventListenersForTarget(parent);
    dispatcher->dispatchCustomEvent(kEvent);
    EXPECT_EQ(calls, (Calls{"child"}));

    // The parent's first listener is gone, so a new one is added; the child's is still registered.
    // The recursive call then has to remove both.
    dispatcher->addEventListenerWithSceneGraphPriority(listen("parent"), parent);
    dispatcher->removeEventListenersForTarget(parent, true);
    calls.clear();
    dispatcher->dispatchCustomEvent(kEvent);
    EXPECT_TRUE(calls.empty());
}

TEST_F(EventDispatcherTest, RefusesListenersItCannotDeliverTo) {
    EventListenerCustom* zero = listen("zero");
    dispatcher->addEventListenerWithFixedPriority(zero, 0);  // 0 marks scene-graph listeners
    EventListenerCustom* noNode = listen("no node");
    dispatcher->addEventListenerWithSceneGraphPriority(noNode, nullptr);
    EventListenerCustom* twice = listen("twice");
    dispatcher->addEventListenerWithFixedPriority(twice, 1);
    // The second addition is refused and the first one stands, so the listener is heard once, not
    // twice.
    dispatcher->addEventListenerWithFixedPriority(twice, 2);
    // A null callback still returns a listener object, so a caller learns of the refusal from
    // isRegistered and not from a null result.
    EventListenerCustom* empty = dispatcher->addCustomEventListener(kEvent, nullptr);

    EXPECT_FALSE(zero->isRegistered());
    EXPECT_FALSE(noNode->isRegistered());
    ASSERT_NE(empty, nullptr);
    EXPECT_FALSE(empty->isRegistered());
    dispatcher->dispatchCustomEvent(kEvent);
    EXPECT_EQ(calls, (Calls{"twice"}));
}

// Uses a dispatcher of its own, because destroying the shared one would take it away from the
// director.
TEST_F(EventDispatcherTest, DestroyingTheDispatcherReleasesEveryListener) {
    auto* own = new EventDispatcher();
    // This dispatcher belongs to no director that would enable it on attaching a view, so the test
    // does it.
    own->setEnabled(true);
    // One listener has a name that removeAllEventListeners spares and one an ordinary name.
    // Destruction has to release both, so it cannot rely on that method alone; the references held
    // here keep the objects alive for the final counts.
    RefPtr<EventListener> spared(listen("spared", "event_come_to_foreground"));
    RefPtr<EventListener> plain(listen("plain"));
    own->addEventListenerWithFixedPriority(spared.get(), 1);
    own->addEventListenerWithFixedPriority(plain.get(), -1);
    const unsigned sparedCount = spared->getReferenceCount();
    const unsigned plainCount = plain->getReferenceCount();

    own->dispatchCustomEvent("event_come_to_foreground");
    EXPECT_EQ(calls, (Calls{"spared"}));
    // Gives up the reference from new, the only one the test holds, and so runs the destructor.
    own->release();
    EXPECT_EQ(spared->getReferenceCount(), sparedCount - 1);
    EXPECT_EQ(plain->getReferenceCount(), plainCount - 1);
}

TEST_F(EventDispatcherTest, TouchLocationIsInSceneCoordinates) {
    // The director is shared with other tests, so its projection is put back afterwards.
    const Director::Projection kept = director->getProjection();
    // Under 2D the conversion is exact to rounding, which the 1e-3 tolerance needs; under 3D it
    // would be off by a small share of the distance from the centre.
    director->setProjection(Director::Projection::_2D);
    const Size& design = director->getOpenGLView()->getDesignResolutionSize();
    Touch touch;
    touch.setTouchInfo(0, 10, 20);
    // Read while the 2D projection is still set, since the conversion uses the director's
    // matrices.
    const Vec2 location = touch.getLocation();
    director->setProjection(kept);

    EXPECT_NEAR(location.x, 10, 1e-3);
    // With the 100 by 200 view from the set-up, y = 20 from the top becomes 180 from the bottom.
    // The height is read from the view because an earlier test may have attached another.
    EXPECT_NEAR(location.y, design.height - 20, 1e-3);
}

}  // namespace
}  // namespace ge
