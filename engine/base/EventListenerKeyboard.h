#pragma once
// Hears key presses and releases.
#include <functional>

#include "base/EventKeyboard.h"
#include "base/EventListener.h"

namespace ge {

class EventListenerKeyboard : public EventListener {
public:
    static const ListenerID LISTENER_ID;  // "__ge_keyboard"

    // Autoreleased; the caller then assigns the callbacks.
    static EventListenerKeyboard* create();

    // True when at least one of the two callbacks is set.
    bool checkAvailable() override;
    EventListenerKeyboard* clone() override;

    // A callback that is not set is skipped.
    std::function<void(EventKeyboard::KeyCode, Event*)> onKeyPressed;
    std::function<void(EventKeyboard::KeyCode, Event*)> onKeyReleased;

protected:
    EventListenerKeyboard() = default;
    bool init();
};

}  // namespace ge
