/*
 * Builds, checks and clones the batch touch listener, whose callbacks are assigned after create.
 */
#include "base/EventListenerTouchAllAtOnce.h"

#include <new>

namespace ge {

const EventListener::ListenerID EventListenerTouchAllAtOnce::LISTENER_ID = "__ge_touch_all_at_once";

EventListenerTouchAllAtOnce* EventListenerTouchAllAtOnce::create() {
    return finishCreate(new (std::nothrow) EventListenerTouchAllAtOnce(),
                        [](auto* l) { return l->init(); });
}

bool EventListenerTouchAllAtOnce::init() {
    // The on-event callback stays empty, so the base checkAvailable would answer false; the
    // override below tests the touch callbacks instead.
    return EventListener::init(Type::TOUCH_ALL_AT_ONCE, LISTENER_ID, nullptr);
}

bool EventListenerTouchAllAtOnce::checkAvailable() {
    return onTouchesBegan || onTouchesMoved || onTouchesEnded || onTouchesCancelled;
}

EventListenerTouchAllAtOnce* EventListenerTouchAllAtOnce::clone() {
    // The copy starts unregistered, paused and enabled, whatever this listener's state.
    auto* copy = create();
    if (!copy) return nullptr;
    copy->onTouchesBegan = onTouchesBegan;
    copy->onTouchesMoved = onTouchesMoved;
    copy->onTouchesEnded = onTouchesEnded;
    copy->onTouchesCancelled = onTouchesCancelled;
    return copy;
}

}  // namespace ge
