// Layers bind the dispatcher's input listeners to their own virtual handlers.
#include <gtest/gtest.h>

#include <vector>

#include "base/Acceleration.h"
#include "scene/EventDispatcher.h"
#include "base/EventKeyboard.h"
#include "base/EventListenerAcceleration.h"
#include "base/EventListenerTouchAllAtOnce.h"
#include "base/EventListenerTouchOneByOne.h"
#include "base/EventTouch.h"
#include "base/Touch.h"
#include "engine/platform/FakeIioTree.h"
#include "platform/device/GEAccelerometerDispatcher.h"
#include "platform/linux/sensors/MotionSource.h"
#include "platform/linux/app/RunLoop.h"
#include "scene/Layer.h"
#include "scene/Scene.h"
#include "support/FrameTestSupport.h"

namespace ge::test {
namespace {

// Checks that switching a layer's input on binds one dispatcher listener, and switching it off
// removes it. ProbeLayer overrides the handlers to count or store what reaches it; the fixture
// puts one in a running scene, and the tests send events through the director's dispatcher, or
// samples through the main run loop, and then read those records. The counters accumulate across
// events, so a duplicate listener shows up as a count that is too high and a leftover one as a
// count that still grows.
class ProbeLayer : public Layer {
public:
    static ProbeLayer* create() {
        auto* layer = new ProbeLayer();
        layer->init();
        layer->autorelease();
        return layer;
    }
    bool onTouchBegan(Touch*, Event*) override {
        ++oneByOne;
        return true;
    }
    void onTouchesBegan(const std::vector<Touch*>& touches, Event*) override {
        // Counts touches, not calls; touch() sends a single finger, so one delivery adds 1.
        allAtOnce += static_cast<int>(touches.size());
    }
    void onKeyPressed(EventKeyboard::KeyCode key, Event*) override { keys.push_back(key); }
    void onAcceleration(Acceleration* acceleration, Event*) override { samples.push_back(acceleration->x); }

    int oneByOne = 0;
    int allAtOnce = 0;
    std::vector<EventKeyboard::KeyCode> keys;
    std::vector<double> samples;
};

class LayerTest : public DirectorTest {
protected:
    void SetUp() override {
        DirectorTest::SetUp();
        // The view must be attached before the layer is created, since the layer takes its content
        // size from the window, here 100 by 200.
        attachView(100, 200);
        Scene* scene = Scene::create();
        director->runWithScene(scene);
        // The scene has to be running before the layer joins it. The passes let the director bring
        // it in, and the assertion stops the setup if it has not.
        pass();
        pass();
        ASSERT_TRUE(scene->isRunning());
        layer = ProbeLayer::create();
        scene->addChild(layer);
    }

    // Sends one finger's begin and end synchronously. The touch and the event live on the stack,
    // so they are valid only during the two dispatches.
    void touch() {
        Touch finger;
        finger.setTouchInfo(0, 10, 10);
        EventTouch event;
        event.setEventCode(EventTouch::EventCode::BEGAN);
        event.addTouch(&finger);
        director->getEventDispatcher()->dispatchEvent(&event);
        // End it, so that the next touch begins afresh.
        event.setEventCode(EventTouch::EventCode::ENDED);
        director->getEventDispatcher()->dispatchEvent(&event);
    }

    ProbeLayer* layer = nullptr;
};

TEST_F(LayerTest, StartsWithoutListenersCoveringTheWindow) {
    EXPECT_FALSE(layer->isTouchEnabled());
    EXPECT_FALSE(layer->isKeyboardEnabled());
    EXPECT_FALSE(layer->isAccelerometerEnabled());
    EXPECT_EQ(layer->getTouchMode(), Touch::DispatchMode::ALL_AT_ONCE);
    EXPECT_TRUE(layer->isSwallowsTouches());
    EXPECT_TRUE(layer->getContentSize().equals(Size(100, 200)));
    EXPECT_TRUE(layer->isIgnoreAnchorPointForPosition());
    EXPECT_EQ(layer->getDescription(), "<Layer | Tag = -1>");
    touch();
    EXPECT_EQ(layer->oneByOne + layer->allAtOnce, 0);
}

TEST_F(LayerTest, TouchListenerFollowsModeAndSwallowFlag) {
    struct Case {
        Touch::DispatchMode mode;
        bool swallows;
    };
    const Case cases[] = {{Touch::DispatchMode::ALL_AT_ONCE, true},
                          {Touch::DispatchMode::ONE_BY_ONE, true},
                          {Touch::DispatchMode::ONE_BY_ONE, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode) * 2 + c.swallows);
        // Switching off first means that mode and flag change with no listener bound, so the
        // enable below has to build one from the stored settings. The next test covers changes
        // made while enabled.
        layer->setTouchEnabled(false);
        layer->oneByOne = layer->allAtOnce = 0;
        layer->setTouchMode(c.mode);
        layer->setSwallowsTouches(c.swallows);
        layer->setTouchEnabled(true);
        layer->setTouchEnabled(true);  // no second listener

        const bool oneByOne = c.mode == Touch::DispatchMode::ONE_BY_ONE;
        // The listener's dynamic type shows which mode was bound. The swallow flag is checked only
        // on the one-by-one listener.
        auto* single = dynamic_cast<EventListenerTouchOneByOne*>(layer->getTouchListener());
        EXPECT_EQ(single != nullptr, oneByOne);
        if (single) {
            EXPECT_EQ(single->isSwallowTouches(), c.swallows);
        }
        EXPECT_EQ(dynamic_cast<EventListenerTouchAllAtOnce*>(layer->getTouchListener()) != nullptr, !oneByOne);
        touch();
        EXPECT_EQ(layer->oneByOne, oneByOne ? 1 : 0);
        EXPECT_EQ(layer->allAtOnce, oneByOne ? 0 : 1);
    }
}

TEST_F(LayerTest, ChangingModeOrSwallowWhileEnabledReplacesTheListener) {
    layer->setTouchMode(Touch::DispatchMode::ONE_BY_ONE);
    layer->setTouchEnabled(true);
    layer->setSwallowsTouches(false);
    // Fetched after the flag changed, because the change replaces the listener and an earlier
    // pointer would refer to the old one.
    auto* single = dynamic_cast<EventListenerTouchOneByOne*>(layer->getTouchListener());
    ASSERT_NE(single, nullptr);
    EXPECT_FALSE(single->isSwallowTouches());
    touch();
    EXPECT_EQ(layer->oneByOne, 1);  // one listener, not two

    layer->setTouchMode(Touch::DispatchMode::ALL_AT_ONCE);
    touch();
    // Still 1 from the earlier touch: the one-by-one listener went away with the mode change, and
    // only the new one heard this touch.
    EXPECT_EQ(layer->oneByOne, 1);
    EXPECT_EQ(layer->allAtOnce, 1);

    layer->setTouchEnabled(false);
    EXPECT_EQ(layer->getTouchListener(), nullptr);
    touch();
    EXPECT_EQ(layer->allAtOnce, 1);
}

TEST_F(LayerTest, KeyboardBindsOneListenerUntilDisabled) {
    layer->setKeyboardEnabled(true);
    // Keypad and keyboard are two names for one switch, so this second enable must not bind again;
    // the single recorded key below shows that it did not.
    layer->setKeypadEnabled(true);
    EXPECT_TRUE(layer->isKeypadEnabled());
    EventKeyboard press(42, true);
    director->getEventDispatcher()->dispatchEvent(&press);
    EXPECT_EQ(layer->keys, std::vector<EventKeyboard::KeyCode>{42});

    // Switching off through the keypad name must clear the keyboard state and its listener too.
    layer->setKeypadEnabled(false);
    EXPECT_FALSE(layer->isKeyboardEnabled());
    EXPECT_EQ(layer->getKeyboardListener(), nullptr);
    director->getEventDispatcher()->dispatchEvent(&press);
    EXPECT_EQ(layer->keys.size(), 1u);
}

// Samples come from the device (an IIO accelerometer of a fake sysfs tree):
// enabling twice binds one listener, and disabling turns the device off, so
// not even another listener hears it.
TEST_F(LayerTest, AccelerometerSwitchesTheDevice) {
    FakeIioTree sysfs;
    // The raw -50 times the scale 0.0980665 is -4.903325 m/s², half of standard gravity (9.80665).
    // The layer is expected to see +0.5, so the value arrives in units of g with its sign turned.
    sysfs.accelerometer(0, "0.0980665", -50, 0, 0);  // pulled half a g to the right
    MotionSource::setSysfsRoot(sysfs.root());
    // A second of the main run loop: one sample when the device is on.
    auto aSecond = [this] {
        clock.advanceMicroseconds(1000000);
        RunLoop::main()->runOnce(0);
        // Waits for the sensor reader's answer before the samples are counted. A fatal assertion
        // leaves only the lambda, not the test.
        ASSERT_TRUE(readerAnswered(GEAccelerometerDispatcher::sharedAccelerometerDispather()->motionManager()));
    };

    layer->setAccelerometerEnabled(true);
    layer->setAccelerometerEnabled(true);
    aSecond();
    ASSERT_EQ(layer->samples.size(), 1u);
    EXPECT_NEAR(layer->samples[0], 0.5, 1e-9);

    int heard = 0;
    auto* bystander = EventListenerAcceleration::create([&heard](Acceleration*, Event*) { ++heard; });
    // A fixed priority ties the listener to no node, so it stays registered when the layer's own
    // is removed, and the test has to remove it by hand.
    director->getEventDispatcher()->addEventListenerWithFixedPriority(bystander, 1);
    layer->setAccelerometerEnabled(false);
    EXPECT_EQ(layer->getAccelerationListener(), nullptr);
    aSecond();
    EXPECT_EQ(layer->samples.size(), 1u);
    EXPECT_EQ(heard, 0);
    // The callback holds a reference to the local counter, so it must be gone before the test
    // returns.
    director->getEventDispatcher()->removeEventListener(bystander);
    // The root was set through a static call and would otherwise still name the fake tree after
    // this test.
    MotionSource::setSysfsRoot("");
}

}  // namespace
}  // namespace ge::test
