/*
 * Adapts the generic on-event callback to one that takes an acceleration sample. init installs a
 * forwarder that unpacks the event and calls the stored callback.
 */
#include "base/EventListenerAcceleration.h"

#include <new>

#include "base/EventAcceleration.h"

namespace ge {

const EventListener::ListenerID EventListenerAcceleration::LISTENER_ID = "__ge_acceleration";

EventListenerAcceleration* EventListenerAcceleration::create(
    const std::function<void(Acceleration*, Event*)>& callback) {
    return finishCreate(new (std::nothrow) EventListenerAcceleration(),
                        [&](auto* l) { return l->init(callback); });
}

bool EventListenerAcceleration::init(const std::function<void(Acceleration*, Event*)>& callback) {
    // The forwarder captures this and reads the member at call time, so the callback may be stored
    // after the base init.
    auto forward = [this](Event* event) {
        if (_onAccelerationEvent) {
            _onAccelerationEvent(static_cast<EventAcceleration*>(event)->getAcceleration(), event);
        }
    };
    if (!EventListener::init(Type::ACCELERATION, LISTENER_ID, forward)) return false;
    _onAccelerationEvent = callback;
    return true;
}

bool EventListenerAcceleration::checkAvailable() {
    // The forwarder tolerates an empty callback.
    return true;
}

EventListenerAcceleration* EventListenerAcceleration::clone() {
    return create(_onAccelerationEvent);
}

}  // namespace ge
