#include "base/Event.h"

namespace ge {

Event::Event(Type type) : _type(type) {}

}  // namespace ge
