// The listener kinds: their checks, clones and forwarding of events.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/AutoreleasePool.h"
#include "base/EventAcceleration.h"
#include "base/EventCustom.h"
#include "base/EventKeyboard.h"
#include "base/EventListenerAcceleration.h"
#include "base/EventListenerCustom.h"
#include "base/EventListenerKeyboard.h"
#include "base/EventListenerTouchAllAtOnce.h"
#include "base/EventListenerTouchOneByOne.h"
#include "base/EventTouch.h"
#include "base/Touch.h"

namespace ge {
namespace {

// Drives the listener kinds directly, without a dispatcher: the tests create listeners, set their
// callbacks, then call the function from getOnEvent() with an event built on the stack. Callbacks
// record what they receive in locals captured by reference, and the checks read those locals
// afterwards. The tests hold listeners and clones as raw pointers and never release them, so
// TearDown clears the current autorelease pool after each test. A listener pointer must therefore
// not be kept from one test to the next.
class EventListenerTest : public ::testing::Test {
protected:
    void TearDown() override { PoolManager::getInstance()->getCurrentPool()->clear(); }
};

TEST_F(EventListenerTest, NewListenersAreUnregisteredPausedAndEnabledUnderTheirIds) {
    struct Case {
        EventListener* listener;
        EventListener::Type type;
        std::string id;
    };
    // The touch, keyboard and acceleration listeners carry a fixed ID for their kind, while a
    // custom listener's ID is the event name given to create(). The id column also labels the
    // trace, so a failure names its row.
    const Case cases[] = {
        {EventListenerTouchOneByOne::create(), EventListener::Type::TOUCH_ONE_BY_ONE, "__ge_touch_one_by_one"},
        {EventListenerTouchAllAtOnce::create(), EventListener::Type::TOUCH_ALL_AT_ONCE, "__ge_touch_all_at_once"},
        {EventListenerKeyboard::create(), EventListener::Type::KEYBOARD, "__ge_keyboard"},
        {EventListenerAcceleration::create([](Acceleration*, Event*) {}), EventListener::Type::ACCELERATION,
         "__ge_acceleration"},
        {EventListenerCustom::create("event_server_post_score", [](EventCustom*) {}), EventListener::Type::CUSTOM,
         "event_server_post_score"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // A null listener ends the whole test here, before the lines below would dereference it.
        ASSERT_NE(c.listener, nullptr);
        EXPECT_EQ(c.listener->getType(), c.type);
        EXPECT_EQ(c.listener->getListenerID(), c.id);
        EXPECT_FALSE(c.listener->isRegistered());
        // Paused and enabled are separate states: a fresh listener is enabled yet still paused.
        EXPECT_TRUE(c.listener->isPaused());
        EXPECT_TRUE(c.listener->isEnabled());
        EXPECT_EQ(c.listener->getAssociatedNode(), nullptr);
    }
}

// The minimum differs by kind. One-by-one needs onTouchBegan, and a moved callback alone is not
// enough. All-at-once is satisfied by its began or its cancelled callback alone, and keyboard by
// its released callback alone. Custom needs its callback, while acceleration reports itself
// available even with a null one.
TEST_F(EventListenerTest, CheckAvailableNeedsTheCallbacksOfEachKind) {
    auto began = [](Touch*, Event*) { return true; };
    auto touchStep = [](Touch*, Event*) {};
    auto touches = [](const std::vector<Touch*>&, Event*) {};
    auto key = [](EventKeyboard::KeyCode, Event*) {};

    struct Case {
        const char* name;
        EventListener* listener;
        bool available;
    };
    // The three helpers create a listener, run the given set-up on it at once and return it, so a
    // table row can be a single expression. The set-up lambdas may capture by reference because
    // they finish before the table is built; what stays in the listener is its own copy of the
    // callback.
    auto oneByOne = [](auto setUp) {
        auto* l = EventListenerTouchOneByOne::create();
        setUp(l);
        return l;
    };
    auto allAtOnce = [](auto setUp) {
        auto* l = EventListenerTouchAllAtOnce::create();
        setUp(l);
        return l;
    };
    auto keyboard = [](auto setUp) {
        auto* l = EventListenerKeyboard::create();
        setUp(l);
        return l;
    };
    const Case cases[] = {
        {"one-by-one, nothing", oneByOne([](auto*) {}), false},
        {"one-by-one, moved only", oneByOne([&](auto* l) { l->onTouchMoved = touchStep; }), false},
        {"one-by-one, began only", oneByOne([&](auto* l) { l->onTouchBegan = began; }), true},
        {"all-at-once, nothing", allAtOnce([](auto*) {}), false},
        {"all-at-once, cancelled only", allAtOnce([&](auto* l) { l->onTouchesCancelled = touches; }), true},
        {"all-at-once, began only", allAtOnce([&](auto* l) { l->onTouchesBegan = touches; }), true},
        {"keyboard, nothing", keyboard([](auto*) {}), false},
        {"keyboard, released only", keyboard([&](auto* l) { l->onKeyReleased = key; }), true},
        {"acceleration, empty callback", EventListenerAcceleration::create(nullptr), true},
        {"custom, empty callback", EventListenerCustom::create("x", nullptr), false},
        {"custom, callback", EventListenerCustom::create("x", [](EventCustom*) {}), true},
    };
    // The checks do not stop at a failure, so one run reports every wrong row by name.
    for (const Case& c : cases) {
        EXPECT_EQ(c.listener->checkAvailable(), c.available) << c.name;
    }
}

// One handler serves both directions and picks the callback from the event's pressed flag.
TEST_F(EventListenerTest, KeyboardListenerCallsOnlyTheCallbackOfTheKeyDirection) {
    std::vector<std::string> calls;
    auto* listener = EventListenerKeyboard::create();
    listener->onKeyReleased = [&](EventKeyboard::KeyCode code, Event*) {
        calls.push_back("released " + std::to_string(code));
    };

    EventKeyboard press(7, true);
    EventKeyboard release(7, false);
    // onKeyPressed is still empty at this point, so the handler has to skip the press; invoking an
    // empty std::function would throw. That is why the log below holds the release alone.
    listener->getOnEvent()(&press);
    listener->getOnEvent()(&release);
    EXPECT_EQ(calls, std::vector<std::string>{"released 7"});

    // Setting the callback after the handler has already run shows that the handler looks the
    // callback up at each call and does not fix it at creation. The same press event that was
    // ignored before is now reported.
    listener->onKeyPressed = [&](EventKeyboard::KeyCode code, Event*) {
        calls.push_back("pressed " + std::to_string(code));
    };
    listener->getOnEvent()(&press);
    EXPECT_EQ(calls.back(), "pressed 7");
}

TEST_F(EventListenerTest, AccelerationAndCustomListenersForwardTheirEvents) {
    double seenX = 0;
    Event* seenEvent = nullptr;
    // The callback takes the sample and the event separately, so the listener's handler has to
    // unpack the sample from the event it is given.
    auto* acc = EventListenerAcceleration::create([&](Acceleration* a, Event* e) {
        seenX = a->x;
        seenEvent = e;
    });
    // The sample is a temporary that is gone after this line, so the value read later comes from
    // the copy inside the event. 0.25 is exact in binary, so nothing is lost on the way.
    EventAcceleration accEvent(Acceleration(0.25, 0, 0, 0));
    acc->getOnEvent()(&accEvent);
    EXPECT_DOUBLE_EQ(seenX, 0.25);
    EXPECT_EQ(seenEvent, &accEvent);

    // An acceleration listener without a callback ignores samples.
    EventListenerAcceleration::create(nullptr)->getOnEvent()(&accEvent);

    // User data travels as a bare pointer. The check compares addresses, so the value of payload
    // plays no part, and payload only has to outlive the call.
    void* seenData = nullptr;
    auto* custom = EventListenerCustom::create("event_user_update_move", [&](EventCustom* e) {
        seenData = e->getUserData();
    });
    EventCustom customEvent("event_user_update_move");
    int payload = 0;
    customEvent.setUserData(&payload);
    custom->getOnEvent()(&customEvent);
    EXPECT_EQ(seenData, &payload);
}

// The one-by-one clone, which also copies claimed touches, is tested with the
// dispatcher, where touches get claimed.
TEST_F(EventListenerTest, ClonesAreUnregisteredCopiesWithTheSameCallbacks) {
    // A running total shared by the three callbacks below. Each clone is triggered once, so it
    // must read 1, 2 and then 3; a clone that lost its callback or called it twice would break the
    // sequence.
    int heard = 0;
    auto* custom = EventListenerCustom::create("event_game_notice_save_game", [&](EventCustom*) { ++heard; });
    // Marks the original as registered first. Without this the clone's flag would be false anyway,
    // and the check could not show that clone() leaves registration behind.
    custom->setRegistered(true);
    EventListenerCustom* customCopy = custom->clone();
    ASSERT_NE(customCopy, custom);
    EXPECT_FALSE(customCopy->isRegistered());
    EXPECT_EQ(customCopy->getListenerID(), "event_game_notice_save_game");
    EventCustom event("event_game_notice_save_game");
    customCopy->getOnEvent()(&event);
    EXPECT_EQ(heard, 1);

    auto* keyboard = EventListenerKeyboard::create();
    keyboard->onKeyPressed = [&](EventKeyboard::KeyCode, Event*) { ++heard; };
    EventKeyboard press(1, true);
    keyboard->clone()->getOnEvent()(&press);
    EXPECT_EQ(heard, 2);

    auto* allAtOnce = EventListenerTouchAllAtOnce::create();
    allAtOnce->onTouchesEnded = [&](const std::vector<Touch*>&, Event*) { ++heard; };
    EventListenerTouchAllAtOnce* allCopy = allAtOnce->clone();
    EXPECT_TRUE(allCopy->checkAvailable());
    // Calls the copied member itself, bypassing getOnEvent(). The empty list and null event are
    // fine because this callback uses neither.
    allCopy->onTouchesEnded({}, nullptr);
    EXPECT_EQ(heard, 3);
}

}  // namespace
}  // namespace ge
