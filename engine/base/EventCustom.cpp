/*
 * Tags the event as custom and stores its name.
 */
#include "base/EventCustom.h"

namespace ge {

EventCustom::EventCustom(const std::string& eventName) : Event(Type::CUSTOM), _eventName(eventName) {}

}  // namespace ge
