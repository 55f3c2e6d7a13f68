#pragma once
// Base of everything the event dispatcher delivers. Events are short-lived:
// their producer builds one, dispatches it and drops it; listeners must not
// keep them.
#include "base/Ref.h"

namespace ge {

class Node;

class Event : public Ref {
public:
    enum class Type : int {
        TOUCH = 0,
        KEYBOARD = 1,
        ACCELERATION = 2,
        MOUSE = 3,
        FOCUS = 4,
        GAME_CONTROLLER = 5,
        CUSTOM = 6,
    };

    explicit Event(Type type);

    Type getType() const { return _type; }

    // Once set, the dispatcher calls no further listener for this event.
    void stopPropagation() { _isStopped = true; }
    bool isStopped() const { return _isStopped; }

    // The node the listener being called is bound to; null for a listener of
    // fixed priority. Set by the dispatcher before each call.
    Node* getCurrentTarget() const { return _currentTarget; }
    void setCurrentTarget(Node* target) { _currentTarget = target; }

private:
    Type _type;
    bool _isStopped = false;
    Node* _currentTarget = nullptr;
};

}  // namespace ge
