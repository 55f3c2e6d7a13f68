#pragma once
// A touch listener that receives, per batch, every touch that no one-by-one
// listener swallowed. Touch events do not go through the on-event callback:
// the dispatcher calls these callbacks itself.
#include <functional>
#include <vector>

#include "base/EventListener.h"

namespace ge {

class Touch;

class EventListenerTouchAllAtOnce : public EventListener {
public:
    static const ListenerID LISTENER_ID;  // "__ge_touch_all_at_once"

    // Autoreleased; the caller then assigns the callbacks.
    static EventListenerTouchAllAtOnce* create();

    // True when at least one of the four callbacks is set.
    bool checkAvailable() override;
    EventListenerTouchAllAtOnce* clone() override;

    std::function<void(const std::vector<Touch*>&, Event*)> onTouchesBegan;
    std::function<void(const std::vector<Touch*>&, Event*)> onTouchesMoved;
    std::function<void(const std::vector<Touch*>&, Event*)> onTouchesEnded;
    std::function<void(const std::vector<Touch*>&, Event*)> onTouchesCancelled;

protected:
    EventListenerTouchAllAtOnce() = default;
    bool init();
};

}  // namespace ge
