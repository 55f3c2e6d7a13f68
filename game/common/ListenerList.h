#pragma once
// The listeners a screen or panel added to the director's event dispatcher,
// in order, so that it can remove every one of them when it leaves the scene.
// The list does not retain them (the dispatcher does).
#include <functional>
#include <string>
#include <vector>

namespace ge {
class EventListener;
class Node;
}  // namespace ge

class ListenerList {
public:
    // Registers the listener with fixed priority and keeps it; null is ignored.
    void addWithFixedPriority(ge::EventListener* listener, int fixedPriority);
    // Registers the listener with the node's scene-graph priority and keeps it.
    void addWithSceneGraphPriority(ge::EventListener* listener, ge::Node* node);
    // A listener of the named custom event calling the callback.
    void addCustom(const std::string& eventName, const std::function<void()>& callback);
    // Removes every listener from the dispatcher and empties the list.
    void removeAll();

    const std::vector<ge::EventListener*>& get() const { return _listeners; }

private:
    std::vector<ge::EventListener*> _listeners;
};
