/*
 * Tags the event as an acceleration and stores the sample in it.
 */
#include "base/EventAcceleration.h"

namespace ge {

EventAcceleration::EventAcceleration(const Acceleration& acc) : Event(Type::ACCELERATION), _acc(acc) {}

}  // namespace ge
