#pragma once
// One batch of touches from the GL view. The touches are not retained: the
// GL view keeps them alive until the dispatch returns.
#include <vector>

#include "base/Event.h"

namespace ge {

class Touch;

class EventTouch : public Event {
public:
    // The most touches one batch can carry: the GL view tracks 15 at once.
    static constexpr int MAX_TOUCHES = 15;

    enum class EventCode : int {
        BEGAN = 0,
        MOVED = 1,
        ENDED = 2,
        CANCELLED = 3,
    };

    EventTouch();

    EventCode getEventCode() const { return _eventCode; }
    void setEventCode(EventCode code) { _eventCode = code; }

    const std::vector<Touch*>& getTouches() const { return _touches; }
    void setTouches(const std::vector<Touch*>& touches) { _touches = touches; }
    void addTouch(Touch* touch) { _touches.push_back(touch); }

private:
    EventCode _eventCode = EventCode::BEGAN;
    std::vector<Touch*> _touches;
};

}  // namespace ge
