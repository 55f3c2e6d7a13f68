/*
 * Builds, checks and clones the single-touch listener, including its claim state.
 */
#include "base/EventListenerTouchOneByOne.h"

#include <new>

namespace ge {

const EventListener::ListenerID EventListenerTouchOneByOne::LISTENER_ID = "__ge_touch_one_by_one";

EventListenerTouchOneByOne* EventListenerTouchOneByOne::create() {
    return finishCreate(new (std::nothrow) EventListenerTouchOneByOne(),
                        [](auto* l) { return l->init(); });
}

bool EventListenerTouchOneByOne::init() {
    return EventListener::init(Type::TOUCH_ONE_BY_ONE, LISTENER_ID, nullptr);
}

bool EventListenerTouchOneByOne::checkAvailable() {
    // The other three callbacks do not count: a listener with only those set is reported as
    // unavailable.
    return static_cast<bool>(onTouchBegan);
}

EventListenerTouchOneByOne* EventListenerTouchOneByOne::clone() {
    auto* copy = create();
    if (!copy) return nullptr;
    copy->onTouchBegan = onTouchBegan;
    copy->onTouchMoved = onTouchMoved;
    copy->onTouchEnded = onTouchEnded;
    copy->onTouchCancelled = onTouchCancelled;
    // Copies the pointers only; from here on the two lists change independently.
    copy->_claimedTouches = _claimedTouches;
    copy->_needSwallow = _needSwallow;
    return copy;
}

}  // namespace ge
