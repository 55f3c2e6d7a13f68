/*
 * Tags the event as a keyboard event with key and direction.
 */
#include "base/EventKeyboard.h"

namespace ge {

EventKeyboard::EventKeyboard(KeyCode keyCode, bool isPressed)
    : Event(Type::KEYBOARD), _keyCode(keyCode), _isPressed(isPressed) {}

}  // namespace ge
