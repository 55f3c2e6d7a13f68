#pragma once
// The one place through which events reach code. Listeners are registered
// either with a scene-graph priority, bound to a node (the node drawn on top
// hears first; active only while the node runs), or with a fixed priority.
// Delivery order for every kind: fixed priorities below 0 ascending, then the
// scene-graph listeners from the topmost node down, then fixed priorities
// above 0 ascending; any listener can stop the delivery. Callbacks may add
// and remove listeners and dispatch further events: additions wait until the
// outermost dispatch ends, removals only unregister until then.
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/EventListener.h"
#include "base/Ref.h"

namespace ge {

class Event;
class EventCustom;
class EventListenerCustom;
class EventTouch;
class Node;

class EventDispatcher : public Ref {
public:
    EventDispatcher();
    ~EventDispatcher() override;

    // While disabled, dispatching does nothing. The director enables it once
    // it has a GL view.
    void setEnabled(bool enabled) { _isEnabled = enabled; }
    bool isEnabled() const { return _isEnabled; }

    // Binds the listener to the node; it stays paused until the node runs.
    // Not added when the listener's check fails.
    void addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node);
    // priority must not be 0 (0 marks scene-graph listeners).
    void addEventListenerWithFixedPriority(EventListener* listener, int fixedPriority);
    // A custom listener with fixed priority 1; returned also when it was not
    // added because the callback is empty.
    EventListenerCustom* addCustomEventListener(const std::string& eventName,
                                                const std::function<void(EventCustom*)>& callback);

    void removeEventListener(EventListener* listener);
    void removeEventListenersForTarget(Node* target, bool recursive = false);
    void removeEventListenersForListenerID(const EventListener::ListenerID& listenerID);
    // Spares the listeners of the internal custom ids.
    void removeAllEventListeners();

    void pauseEventListenersForTarget(Node* target, bool recursive = false);
    void resumeEventListenersForTarget(Node* target, bool recursive = false);
    // Marks the node and its subtree for re-sorting of their listeners.
    void setDirtyForNode(Node* node);

    void dispatchEvent(Event* event);
    void dispatchCustomEvent(const std::string& eventName, void* userData = nullptr);

    // The listener id that events of this kind are delivered to (touch events
    // use the two touch ids instead).
    static const EventListener::ListenerID& getListenerID(Event* event);

    // The fixed-priority and scene-graph listener lists of one listener id.
    class EventListenerVector {
    public:
        size_t size() const;
        bool empty() const;
        void push_back(EventListener* listener);
        void clearSceneGraphListeners() { _sceneGraphListeners.reset(); }
        void clearFixedListeners() { _fixedListeners.reset(); }

        std::vector<EventListener*>* getFixedPriorityListeners() const { return _fixedListeners.get(); }
        std::vector<EventListener*>* getSceneGraphPriorityListeners() const { return _sceneGraphListeners.get(); }
        // Index of the first fixed listener whose priority is not negative.
        size_t getGt0Index() const { return _gt0Index; }
        void setGt0Index(size_t index) { _gt0Index = index; }

    private:
        std::unique_ptr<std::vector<EventListener*>> _fixedListeners;
        std::unique_ptr<std::vector<EventListener*>> _sceneGraphListeners;
        size_t _gt0Index = 0;
    };

private:
    enum class DirtyFlag : unsigned {
        NONE = 0,
        FIXED_PRIORITY = 1 << 0,
        SCENE_GRAPH_PRIORITY = 1 << 1,
    };
    static bool hasFlag(DirtyFlag flags, DirtyFlag flag);

    void addEventListener(EventListener* listener);
    void forceAddEventListener(EventListener* listener);
    void associateNodeAndEventListener(Node* node, EventListener* listener);
    void dissociateNodeAndEventListener(Node* node, EventListener* listener);
    // Pauses or resumes the node's own listeners, added or waiting to be.
    void setPausedForTarget(Node* target, bool paused);
    void setDirty(const EventListener::ListenerID& listenerID, DirtyFlag flag);
    void updateDirtyFlagForSceneGraph();

    void sortEventListeners(const EventListener::ListenerID& listenerID);
    void sortEventListenersOfFixedPriority(const EventListener::ListenerID& listenerID);
    void sortEventListenersOfSceneGraphPriority(const EventListener::ListenerID& listenerID, Node* rootNode);
    void visitTarget(Node* node, bool isRootNode);

    // Walks the listeners in delivery order, calling onEvent for each eligible
    // one (enabled, not paused, registered) until it returns true.
    void dispatchEventToListeners(EventListenerVector* listeners, const std::function<bool(EventListener*)>& onEvent);
    void dispatchTouchEvent(EventTouch* event);
    void updateListeners(Event* event);
    void cleanUnregisteredListeners(const EventListener::ListenerID& listenerID);
    void markForCleanup(const EventListener::ListenerID& listenerID);

    EventListenerVector* findListeners(const EventListener::ListenerID& listenerID) const;
    bool isWalking(const EventListener::ListenerID& listenerID) const;

    std::unordered_map<EventListener::ListenerID, std::unique_ptr<EventListenerVector>> _listenerMap;
    std::unordered_map<EventListener::ListenerID, DirtyFlag> _priorityDirtyFlagMap;
    std::unordered_map<Node*, std::unique_ptr<std::vector<EventListener*>>> _nodeListenersMap;
    std::unordered_map<Node*, int> _nodePriorityMap;
    std::unordered_map<float, std::vector<Node*>> _globalZOrderNodeMap;
    std::vector<EventListener*> _toAddedListeners;
    std::set<Node*> _dirtyNodes;
    int _inDispatch = 0;
    bool _isEnabled = false;
    int _nodePriorityIndex = 0;
    std::set<std::string> _internalCustomListenerIDs;
    // The ids whose lists a dispatch is walking now (outermost first); their
    // lists are not re-sorted by a nested dispatch.
    std::vector<const EventListener::ListenerID*> _walkingIDs;
    // Ids whose unregistered listeners wait for the outermost dispatch to end
    // before they are erased, so that no list shrinks under a running walk.
    std::set<EventListener::ListenerID> _pendingCleanupIDs;
};

}  // namespace ge
