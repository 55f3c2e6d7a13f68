/*
 * Splits keyboard events into press and release callbacks. The forwarder set by init looks the
 * callbacks up at each call, so they can be assigned after create.
 */
#include "base/EventListenerKeyboard.h"

#include <new>

namespace ge {

const EventListener::ListenerID EventListenerKeyboard::LISTENER_ID = "__ge_keyboard";

EventListenerKeyboard* EventListenerKeyboard::create() {
    return finishCreate(new (std::nothrow) EventListenerKeyboard(),
                        [](auto* l) { return l->init(); });
}

bool EventListenerKeyboard::init() {
    auto forward = [this](Event* event) {
        auto* keyEvent = static_cast<EventKeyboard*>(event);
        if (keyEvent->isPressed()) {
            if (onKeyPressed) onKeyPressed(keyEvent->getKeyCode(), event);
        } else if (onKeyReleased) {
            onKeyReleased(keyEvent->getKeyCode(), event);
        }
    };
    return EventListener::init(Type::KEYBOARD, LISTENER_ID, forward);
}

bool EventListenerKeyboard::checkAvailable() {
    // Does not ask the base, whose answer is true after init even with neither callback set.
    return onKeyPressed || onKeyReleased;
}

EventListenerKeyboard* EventListenerKeyboard::clone() {
    // A fresh listener has its own forwarder; only the public callbacks need copying.
    auto* copy = create();
    if (!copy) return nullptr;
    copy->onKeyPressed = onKeyPressed;
    copy->onKeyReleased = onKeyReleased;
    return copy;
}

}  // namespace ge
