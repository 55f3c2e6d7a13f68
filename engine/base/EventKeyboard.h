#pragma once
// A key pressed or released, as the platform layer reports it (a key held
// down repeats its press); the keyboard listener reads them.
#include "base/Event.h"

namespace ge {

class EventKeyboard : public Event {
public:
    using KeyCode = int;

    // The keys the platform reports.
    static constexpr KeyCode KEY_NONE = 0;
    static constexpr KeyCode KEY_LEFT_ARROW = 1;
    static constexpr KeyCode KEY_RIGHT_ARROW = 2;
    static constexpr KeyCode KEY_UP_ARROW = 3;
    static constexpr KeyCode KEY_DOWN_ARROW = 4;
    static constexpr KeyCode KEY_ENTER = 5;  // Return, and Enter of the keypad

    EventKeyboard(KeyCode keyCode, bool isPressed);

    KeyCode getKeyCode() const { return _keyCode; }
    // True for a press, false for a release.
    bool isPressed() const { return _isPressed; }

private:
    KeyCode _keyCode;
    bool _isPressed;
};

}  // namespace ge
