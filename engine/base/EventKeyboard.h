#pragma once
// A key pressed or released. Nothing in the engine produces these yet; the
// keyboard listener reads them.
#include "base/Event.h"

namespace ge {

class EventKeyboard : public Event {
public:
    using KeyCode = int;

    EventKeyboard(KeyCode keyCode, bool isPressed);

    KeyCode getKeyCode() const { return _keyCode; }
    // True for a press, false for a release.
    bool isPressed() const { return _isPressed; }

private:
    KeyCode _keyCode;
    bool _isPressed;
};

}  // namespace ge
