#pragma once
// A named event that one part of the system posts for others; the name is
// also the id of the listeners that hear it.
#include <string>

#include "base/Event.h"

namespace ge {

class EventCustom : public Event {
public:
    explicit EventCustom(const std::string& eventName);

    // Not owned.
    void setUserData(void* data) { _userData = data; }
    void* getUserData() const { return _userData; }

    const std::string& getEventName() const { return _eventName; }

private:
    void* _userData = nullptr;
    std::string _eventName;
};

}  // namespace ge
