/*
 * Starts a touch batch empty, with room for MAX_TOUCHES pointers reserved.
 */
#include "base/EventTouch.h"

namespace ge {

EventTouch::EventTouch() : Event(Type::TOUCH) {
    _touches.reserve(MAX_TOUCHES);
}

}  // namespace ge
