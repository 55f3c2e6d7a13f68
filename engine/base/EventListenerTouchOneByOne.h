#pragma once
// A touch listener that claims single touches in its touch-began callback and
// follows each claimed touch through its moves to its end or cancellation.
// Touch events do not go through the on-event callback: the dispatcher calls
// these callbacks itself.
#include <functional>
#include <vector>

#include "base/EventListener.h"

namespace ge {

class Touch;

class EventListenerTouchOneByOne : public EventListener {
public:
    static const ListenerID LISTENER_ID;  // "__ge_touch_one_by_one"

    // Autoreleased; the caller then assigns the callbacks.
    static EventListenerTouchOneByOne* create();

    // A claimed touch is then withheld from the listeners after this one.
    void setSwallowTouches(bool needSwallow) { _needSwallow = needSwallow; }
    bool isSwallowTouches() const { return _needSwallow; }

    // The touches this listener claimed and that have not ended yet.
    const std::vector<Touch*>& getClaimedTouches() const { return _claimedTouches; }

    // True when the touch-began callback is set.
    bool checkAvailable() override;
    // Copies the callbacks, the claimed touches and the swallow flag.
    EventListenerTouchOneByOne* clone() override;

    // Returns whether the listener claims the touch.
    std::function<bool(Touch*, Event*)> onTouchBegan;
    std::function<void(Touch*, Event*)> onTouchMoved;
    std::function<void(Touch*, Event*)> onTouchEnded;
    std::function<void(Touch*, Event*)> onTouchCancelled;

protected:
    EventListenerTouchOneByOne() = default;
    bool init();

private:
    friend class EventDispatcher;

    std::vector<Touch*> _claimedTouches;  // not retained
    bool _needSwallow = false;
};

}  // namespace ge
