/*
 * Adapts the generic on-event callback to one that takes a custom event, with the event name
 * passed on as listener id.
 */
#include "base/EventListenerCustom.h"

#include <new>

#include "base/EventCustom.h"

namespace ge {

EventListenerCustom* EventListenerCustom::create(const std::string& eventName,
                                                 const std::function<void(EventCustom*)>& callback) {
    return finishCreate(new (std::nothrow) EventListenerCustom(),
                        [&](auto* l) { return l->init(eventName, callback); });
}

bool EventListenerCustom::init(const ListenerID& listenerId, const std::function<void(EventCustom*)>& callback) {
    _onCustomEvent = callback;
    auto forward = [this](Event* event) {
        if (_onCustomEvent) _onCustomEvent(static_cast<EventCustom*>(event));
    };
    return EventListener::init(Type::CUSTOM, listenerId, forward);
}

bool EventListenerCustom::checkAvailable() {
    // init always sets the base callback to the forwarder, so the user's callback must be tested
    // as well.
    return EventListener::checkAvailable() && _onCustomEvent;
}

EventListenerCustom* EventListenerCustom::clone() {
    // Going through create gives the copy a forwarder bound to itself, not to this listener.
    return create(getListenerID(), _onCustomEvent);
}

}  // namespace ge
