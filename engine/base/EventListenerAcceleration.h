#pragma once
// Hears accelerometer samples.
#include <functional>

#include "base/EventListener.h"

namespace ge {

class Acceleration;

class EventListenerAcceleration : public EventListener {
public:
    static const ListenerID LISTENER_ID;  // "__ge_acceleration"

    // Autoreleased; null on failure.
    static EventListenerAcceleration* create(const std::function<void(Acceleration*, Event*)>& callback);

    // Always true.
    bool checkAvailable() override;
    EventListenerAcceleration* clone() override;

protected:
    EventListenerAcceleration() = default;
    bool init(const std::function<void(Acceleration*, Event*)>& callback);

private:
    // Skipped when empty.
    std::function<void(Acceleration*, Event*)> _onAccelerationEvent;
};

}  // namespace ge
