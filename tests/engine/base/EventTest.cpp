// The event classes and the touch record.
#include <gtest/gtest.h>

#include "base/EventAcceleration.h"
#include "base/EventCustom.h"
#include "base/EventFocus.h"
#include "base/EventKeyboard.h"
#include "base/EventTouch.h"
#include "base/Touch.h"

namespace ge {
namespace {

// Checks the touch record and the event classes as plain values, with no listener or dispatcher
// taking part. The touch test feeds one Touch a series of positions, so each step depends on the
// updates before it. The event tests build events on the stack and read back what the constructors
// stored. This helper compares the coordinates one by one within float tolerance, so a failure
// shows which axis is wrong, though it is reported at the helper's line and not the caller's.
void expectPoint(const Vec2& actual, float x, float y) {
    EXPECT_FLOAT_EQ(actual.x, x);
    EXPECT_FLOAT_EQ(actual.y, y);
}

TEST(TouchTest, FirstUpdateCapturesTheStartAndLaterOnesKeepThePreviousPoint) {
    Touch touch;
    EXPECT_FALSE(touch.isStartPointCaptured());

    touch.setTouchInfo(3, 10.0f, 20.0f);
    EXPECT_EQ(touch.getId(), 3);
    EXPECT_TRUE(touch.isStartPointCaptured());
    expectPoint(touch.getStartLocationInView(), 10, 20);
    expectPoint(touch.getLocationInView(), 10, 20);
    expectPoint(touch.getPreviousLocationInView(), 10, 20);

    // The old current point becomes the previous one. Here that is (10, 20), the same as the
    // start, so this step alone could not tell the two apart.
    touch.setTouchInfo(3, 15.0f, 20.0f);
    expectPoint(touch.getStartLocationInView(), 10, 20);
    expectPoint(touch.getLocationInView(), 15, 20);
    expectPoint(touch.getPreviousLocationInView(), 10, 20);

    // The third update separates them: previous moves on to (15, 20) while the start stays at (10,
    // 20).
    touch.setTouchInfo(3, 15.0f, 30.0f);
    expectPoint(touch.getStartLocationInView(), 10, 20);
    expectPoint(touch.getLocationInView(), 15, 30);
    expectPoint(touch.getPreviousLocationInView(), 15, 20);
}

TEST(EventTest, NewEventsStartUnstoppedWithoutTargetAndKeepTheirKind) {
    EventTouch touchEvent;
    EventCustom custom("event_user_update_move");
    EventKeyboard key(42, true);
    EventFocus focus(nullptr, nullptr);
    // The braces matter: with parentheses this line would declare a function taking a function,
    // not an event.
    EventAcceleration acc{Acceleration()};

    struct Case {
        Event* event;
        Event::Type type;
    };
    for (const Case& c : {Case{&touchEvent, Event::Type::TOUCH}, Case{&custom, Event::Type::CUSTOM},
                          Case{&key, Event::Type::KEYBOARD}, Case{&focus, Event::Type::FOCUS},
                          Case{&acc, Event::Type::ACCELERATION}}) {
        EXPECT_EQ(c.event->getType(), c.type);
        EXPECT_FALSE(c.event->isStopped());
        EXPECT_EQ(c.event->getCurrentTarget(), nullptr);
        // The flag is read before and after on the same event, so the order of these lines is part
        // of the check.
        c.event->stopPropagation();
        EXPECT_TRUE(c.event->isStopped());
    }

    EXPECT_EQ(custom.getEventName(), "event_user_update_move");
    EXPECT_EQ(custom.getUserData(), nullptr);
    // Room for 15 touches is reserved up front while the list is still empty, so adding that many
    // causes no reallocation.
    EXPECT_GE(touchEvent.getTouches().capacity(), 15u);
    EXPECT_TRUE(touchEvent.getTouches().empty());
    EXPECT_EQ(key.getKeyCode(), 42);
    EXPECT_TRUE(key.isPressed());
}

TEST(EventTest, FocusEventKeepsWhichWidgetGainsAndWhichLoses) {
    // Made-up addresses that point to no widget. They work only because the event stores and
    // returns them without dereferencing. They differ so that swapped constructor arguments would
    // show.
    auto* losing = reinterpret_cast<ui::Widget*>(0x10);
    auto* getting = reinterpret_cast<ui::Widget*>(0x20);
    EventFocus focus(losing, getting);
    EXPECT_EQ(focus.getWidgetLoseFocus(), losing);
    EXPECT_EQ(focus.getWidgetGetFocus(), getting);
}

TEST(EventTest, AccelerationEventHoldsItsOwnCopyOfTheSample) {
    Acceleration sample(0.5, -1.0, 9.8, 123.0);
    EventAcceleration event(sample);
    // Changes the original after the event was built; a held pointer or reference would now read
    // 7.0 where 0.5 is expected.
    sample.x = 7.0;

    const Acceleration* held = event.getAcceleration();
    EXPECT_DOUBLE_EQ(held->x, 0.5);
    EXPECT_DOUBLE_EQ(held->y, -1.0);
    EXPECT_DOUBLE_EQ(held->z, 9.8);
    EXPECT_DOUBLE_EQ(held->timestamp, 123.0);
    // The held copy has a count of its own, with a single reference.
    EXPECT_EQ(held->getReferenceCount(), 1u);
}

}  // namespace
}  // namespace ge
