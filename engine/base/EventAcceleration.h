#pragma once
// An accelerometer sample on its way to the acceleration listeners.
#include "base/Acceleration.h"
#include "base/Event.h"

namespace ge {

class EventAcceleration : public Event {
public:
    // Keeps its own copy of the sample.
    explicit EventAcceleration(const Acceleration& acc);

    Acceleration* getAcceleration() { return &_acc; }

private:
    Acceleration _acc;
};

}  // namespace ge
