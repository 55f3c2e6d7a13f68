#pragma once
// Hears the custom events of one name; its listener id is that name.
#include <functional>
#include <string>

#include "base/EventListener.h"

namespace ge {

class EventCustom;

class EventListenerCustom : public EventListener {
public:
    // Autoreleased; null on failure.
    static EventListenerCustom* create(const std::string& eventName,
                                       const std::function<void(EventCustom*)>& callback);

    // True when the callback is set.
    bool checkAvailable() override;
    EventListenerCustom* clone() override;

protected:
    EventListenerCustom() = default;
    bool init(const ListenerID& listenerId, const std::function<void(EventCustom*)>& callback);

private:
    std::function<void(EventCustom*)> _onCustomEvent;
};

}  // namespace ge
