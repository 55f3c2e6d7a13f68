/*
 * Provides the initial state and default availability test that the listener kinds build on; their
 * own init methods pass in type, id and callback.
 */
#include "base/EventListener.h"

namespace ge {

const EventListener::ListenerID EventListener::FOCUS_LISTENER_ID = "__ge_focus_event";
const EventListener::ListenerID EventListener::MOUSE_LISTENER_ID = "__ge_mouse";
const EventListener::ListenerID EventListener::CONTROLLER_LISTENER_ID = "__ge_controller";

bool EventListener::init(Type type, const ListenerID& listenerID, const std::function<void(Event*)>& callback) {
    _onEvent = callback;
    _type = type;
    _listenerID = listenerID;
    // Priority and associated node are not reset here.
    _isRegistered = false;
    _paused = true;
    _isEnabled = true;
    return true;
}

bool EventListener::checkAvailable() {
    return static_cast<bool>(_onEvent);
}

}  // namespace ge
