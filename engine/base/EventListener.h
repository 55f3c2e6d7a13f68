#pragma once
// The registration of interest in one kind of event: the callbacks to run and
// the bookkeeping that the event dispatcher keeps on it. A listener is active
// only once it has been added to the dispatcher.
#include <functional>
#include <string>

#include "base/Ref.h"

namespace ge {

class Event;
class Node;

class EventListener : public Ref {
public:
    enum class Type : int {
        UNKNOWN = 0,
        TOUCH_ONE_BY_ONE = 1,
        TOUCH_ALL_AT_ONCE = 2,
        KEYBOARD = 3,
        ACCELERATION = 5,
        CUSTOM = 8,
    };

    // The dispatcher keeps one list of listeners per id: a fixed id per kind,
    // or the event name for custom listeners.
    using ListenerID = std::string;

    // Ids of event kinds that have no listener kind of their own.
    static const ListenerID FOCUS_LISTENER_ID;       // "__ge_focus_event"
    static const ListenerID MOUSE_LISTENER_ID;       // "__ge_mouse"
    static const ListenerID CONTROLLER_LISTENER_ID;  // "__ge_controller"

    // Whether the listener is complete enough to be registered; the base
    // answers whether the on-event callback is set.
    virtual bool checkAvailable();
    // A new, unregistered, autoreleased listener of the same kind with copies
    // of the callbacks.
    virtual EventListener* clone() = 0;

    Type getType() const { return _type; }
    const ListenerID& getListenerID() const { return _listenerID; }

    // Disabled listeners receive nothing; callers switch this.
    void setEnabled(bool enabled) { _isEnabled = enabled; }
    bool isEnabled() const { return _isEnabled; }

    // Kept by the dispatcher.
    void setRegistered(bool registered) { _isRegistered = registered; }
    bool isRegistered() const { return _isRegistered; }
    void setPaused(bool paused) { _paused = paused; }
    bool isPaused() const { return _paused; }
    void setFixedPriority(int priority) { _fixedPriority = priority; }
    int getFixedPriority() const { return _fixedPriority; }
    void setAssociatedNode(Node* node) { _node = node; }
    Node* getAssociatedNode() const { return _node; }

    // What the dispatcher calls for events other than touches.
    const std::function<void(Event*)>& getOnEvent() const { return _onEvent; }

protected:
    EventListener() = default;

    // The end of each kind's create(): runs init on a freshly made listener
    // (from new (std::nothrow), so possibly null) and autoreleases it, or
    // releases it and answers null when init fails.
    template <class Listener, class Init>
    static Listener* finishCreate(Listener* listener, Init init) {
        if (!listener) return nullptr;
        if (!init(listener)) {
            listener->release();
            return nullptr;
        }
        listener->autorelease();
        return listener;
    }

    // Stores the three; unregistered, paused and enabled. Always true.
    bool init(Type type, const ListenerID& listenerID, const std::function<void(Event*)>& callback);

private:
    std::function<void(Event*)> _onEvent;
    Type _type = Type::UNKNOWN;
    ListenerID _listenerID;
    bool _isRegistered = false;
    int _fixedPriority = 0;
    Node* _node = nullptr;
    bool _paused = true;
    bool _isEnabled = true;
};

}  // namespace ge
