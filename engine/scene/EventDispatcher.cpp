/*
 * Delivers events to registered listeners in a fixed order: fixed priorities below 0 first, then
 * listeners tied to scene nodes from the topmost node down, then fixed priorities above 0. Adding
 * or removing a listener marks its id dirty, and sorting waits until an event for that id is
 * dispatched. While a dispatch runs, new listeners queue and removed ones are just unregistered;
 * updateListeners sweeps and merges them as the outermost dispatch ends. The dispatcher holds one
 * reference to a listener from its addition until it leaves the lists or the queue.
 */
#include "scene/EventDispatcher.h"

#include <algorithm>
#include <initializer_list>

#include "base/EventCustom.h"
#include "base/EventListenerAcceleration.h"
#include "base/EventListenerCustom.h"
#include "base/EventListenerKeyboard.h"
#include "base/EventListenerTouchAllAtOnce.h"
#include "base/EventListenerTouchOneByOne.h"
#include "base/EventTouch.h"
#include "actions/ActionManager.h"
#include "base/Log.h"
#include "base/PlainServices.h"
#include "base/Scheduler.h"
#include "base/Services.h"
#include "scene/Node.h"
#include "scene/ProtectedNode.h"
#include "scene/Scene.h"

namespace ge {

namespace {

constexpr size_t kListRoom = 100;
constexpr size_t kToAddRoom = 50;

// The node's protected children, or none.
const Vector<Node*>& protectedChildrenOf(const Node* node) {
    // The caller gets a reference, so the empty result has to be a static that outlives the call.
    static const Vector<Node*> kNone;
    const auto* protectedNode = dynamic_cast<const ProtectedNode*>(node);
    return protectedNode ? protectedNode->getProtectedChildren() : kNone;
}

// Calls step for every child of node, normal and protected.
template <class Step>
void forEachChildInTree(const Node* node, Step step) {
    // Goes one level deep; callers that need the whole subtree recurse from within step. Step must
    // not change the child lists, because both loops iterate over them directly.
    for (Node* child : node->getOwnChildren()) step(child);
    for (Node* child : protectedChildrenOf(node)) step(child);
}

// Keeps the dispatch depth right on every way out.
class DispatchGuard {
public:
    // The depth stays raised until dispatchEvent returns, so updateListeners, which runs before
    // that, sees 1 in the outermost dispatch and 2 or more in a nested one.
    explicit DispatchGuard(int& depth) : _depth(depth) { ++_depth; }
    ~DispatchGuard() { --_depth; }
    DispatchGuard(const DispatchGuard&) = delete;
    DispatchGuard& operator=(const DispatchGuard&) = delete;

private:
    int& _depth;
};

// Marks the lists of some ids as being walked for as long as it lives.
class WalkGuard {
public:
    // Stores pointers to the ids, not copies, so the ids must outlive the guard.
    WalkGuard(std::vector<const EventListener::ListenerID*>& walking,
              std::initializer_list<const EventListener::ListenerID*> ids)
        : _walking(walking), _count(ids.size()) {
        _walking.insert(_walking.end(), ids.begin(), ids.end());
    }
    // Drops the last _count entries. This removes the guard's own ids because guards of nested
    // dispatches are destroyed in the reverse order of their creation.
    ~WalkGuard() { _walking.resize(_walking.size() - _count); }
    WalkGuard(const WalkGuard&) = delete;
    WalkGuard& operator=(const WalkGuard&) = delete;

private:
    std::vector<const EventListener::ListenerID*>& _walking;
    size_t _count;
};

// Asked right before each delivery and not once per walk, so a listener that an earlier callback
// paused or removed is skipped in the same walk.
bool isEligible(const EventListener* listener) {
    return listener->isEnabled() && !listener->isPaused() && listener->isRegistered();
}

// Whether a listener may be added: not registered yet and with its callbacks.
bool isAddable(EventListener* listener) {
    // The registered mark is set even while a listener waits in the to-add list, so adding it
    // twice within one dispatch is refused as well.
    if (listener->isRegistered()) {
        ge::log("EventDispatcher: listener '%s' is already registered; not added again",
                listener->getListenerID().c_str());
        return false;
    }
    if (!listener->checkAvailable()) {
        ge::log("EventDispatcher: listener '%s' lacks its callbacks; not added", listener->getListenerID().c_str());
        return false;
    }
    return true;
}

// The scene area's part of the plain services of a program without the
// director (base/PlainServices.h): the action manager, which steps first in
// every pass as in a director's frame, and a dispatcher that delivers from the
// start, since no GL view ever comes. Given as this file is linked in, which
// any use of the dispatcher or of a node does.
PlainServices::Parts makePlainSceneParts(Scheduler& scheduler) {
    auto* actions = new ActionManager();
    scheduler.scheduleUpdate(actions, Scheduler::PRIORITY_SYSTEM, false);
    auto* dispatcher = new EventDispatcher();
    dispatcher->setEnabled(true);
    return {actions, dispatcher};
}
// The comma expression runs setPartsMaker during static initialization and then yields true for
// the constant.
[[maybe_unused]] const bool s_plainScenePartsGiven = (PlainServices::setPartsMaker(&makePlainSceneParts), true);

}  // namespace

// --- EventListenerVector ---

size_t EventDispatcher::EventListenerVector::size() const {
    // Counts what the lists hold, including listeners that were removed during a dispatch and
    // still wait for the sweep.
    size_t count = 0;
    if (_fixedListeners) count += _fixedListeners->size();
    if (_sceneGraphListeners) count += _sceneGraphListeners->size();
    return count;
}

// A list that was never made and a list without entries count alike. An entry whose listeners are
// all unregistered but not yet swept is not empty.
bool EventDispatcher::EventListenerVector::empty() const {
    return (!_fixedListeners || _fixedListeners->empty()) &&
           (!_sceneGraphListeners || _sceneGraphListeners->empty());
}

// The listener's priority picks the list, so it must be set before this call: 0 means scene graph,
// anything else fixed. The list is made when its first listener arrives.
void EventDispatcher::EventListenerVector::push_back(EventListener* listener) {
    auto& list = listener->getFixedPriority() == 0 ? _sceneGraphListeners : _fixedListeners;
    if (!list) {
        list = std::make_unique<std::vector<EventListener*>>();
        list->reserve(kListRoom);
    }
    list->push_back(listener);
}

// --- life ---

EventDispatcher::EventDispatcher()
    : _internalCustomListenerIDs{"event_come_to_foreground", "event_come_to_background",
                                 "event_renderer_recreated"} {
    _toAddedListeners.reserve(kToAddRoom);
    _walkingIDs.reserve(8);
}

EventDispatcher::~EventDispatcher() {
    // Nothing is spared at the end.
    _internalCustomListenerIDs.clear();
    removeAllEventListeners();
}

// The flags are bits, so one id can have both of its lists dirty at once.
bool EventDispatcher::hasFlag(DirtyFlag flags, DirtyFlag flag) {
    return (static_cast<unsigned>(flags) & static_cast<unsigned>(flag)) != 0;
}

// A custom event's name is its listener id. Touch events have two ids, one for each kind of touch
// listener, so the callers handle them separately and do not ask here.
const EventListener::ListenerID& EventDispatcher::getListenerID(Event* event) {
    static const EventListener::ListenerID kNone;
    switch (event->getType()) {
        case Event::Type::KEYBOARD:
            return EventListenerKeyboard::LISTENER_ID;
        case Event::Type::ACCELERATION:
            return EventListenerAcceleration::LISTENER_ID;
        case Event::Type::MOUSE:
            return EventListener::MOUSE_LISTENER_ID;
        case Event::Type::FOCUS:
            return EventListener::FOCUS_LISTENER_ID;
        case Event::Type::GAME_CONTROLLER:
            return EventListener::CONTROLLER_LISTENER_ID;
        case Event::Type::CUSTOM:
            return static_cast<EventCustom*>(event)->getEventName();
        case Event::Type::TOUCH:
            break;
    }
    return kNone;
}

// Null when nobody listens for the id. The map keeps ownership, so the pointer is good until the
// entry is erased, which is not done while a callback is running.
EventDispatcher::EventListenerVector* EventDispatcher::findListeners(const EventListener::ListenerID& id) const {
    auto it = _listenerMap.find(id);
    return it == _listenerMap.end() ? nullptr : it->second.get();
}

// --- adding ---

void EventDispatcher::addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node) {
    if (!listener || !node) {
        ge::log("EventDispatcher: a scene-graph listener needs a listener and a node; not added");
        return;
    }
    if (!isAddable(listener)) return;
    // Node, priority and registered mark are set before addEventListener, since
    // forceAddEventListener reads the node and the priority to file the listener.
    listener->setAssociatedNode(node);
    listener->setFixedPriority(0);
    listener->setRegistered(true);
    addEventListener(listener);
}

void EventDispatcher::addEventListenerWithFixedPriority(EventListener* listener, int fixedPriority) {
    if (!listener) return;
    // Zero is what marks a listener as a scene-graph one. Accepted here, it would file the
    // listener under the scene graph with no node.
    if (fixedPriority == 0) {
        ge::log("EventDispatcher: fixed priority 0 is reserved for scene-graph listeners; '%s' not added",
                listener->getListenerID().c_str());
        return;
    }
    if (!isAddable(listener)) return;
    listener->setAssociatedNode(nullptr);
    listener->setFixedPriority(fixedPriority);
    listener->setRegistered(true);
    // Pausing and resuming go through nodes, and a fixed listener has none, so a paused mark left
    // from earlier use would not be lifted by any of them.
    listener->setPaused(false);
    addEventListener(listener);
}

// Priority 1 places the callback after the scene-graph listeners. The caller needs the returned
// pointer to remove the listener later.
EventListenerCustom* EventDispatcher::addCustomEventListener(const std::string& eventName,
                                                             const std::function<void(EventCustom*)>& callback) {
    EventListenerCustom* listener = EventListenerCustom::create(eventName, callback);
    addEventListenerWithFixedPriority(listener, 1);
    return listener;
}

// During a dispatch the listener waits, because growing a list that is being walked would change
// it under the loop. Either way one reference is taken here; updateListeners later moves the
// listener into the map without taking another.
void EventDispatcher::addEventListener(EventListener* listener) {
    if (_inDispatch == 0) {
        forceAddEventListener(listener);
    } else {
        _toAddedListeners.push_back(listener);
    }
    listener->retain();
}

// Files the listener at once, whatever the dispatch depth, so it must not be called while a walk
// is still going on. The new listener goes to the end of its list and the dirty flag has it sorted
// at a later dispatch.
void EventDispatcher::forceAddEventListener(EventListener* listener) {
    const EventListener::ListenerID& id = listener->getListenerID();
    auto& entry = _listenerMap[id];
    if (!entry) entry = std::make_unique<EventListenerVector>();
    entry->push_back(listener);

    if (listener->getFixedPriority() == 0) {
        setDirty(id, DirtyFlag::SCENE_GRAPH_PRIORITY);
        Node* node = listener->getAssociatedNode();
        associateNodeAndEventListener(node, listener);
        // Resuming works per node: it lifts the pause of all listeners of this node, not just the
        // new one. It also marks the node and its descendants dirty.
        if (node->isRunning()) resumeEventListenersForTarget(node);
    } else {
        setDirty(id, DirtyFlag::FIXED_PRIORITY);
    }
}

// These lists hold plain pointers without a reference of their own, so a listener must be
// dissociated before its last reference is released.
void EventDispatcher::associateNodeAndEventListener(Node* node, EventListener* listener) {
    auto& list = _nodeListenersMap[node];
    if (!list) list = std::make_unique<std::vector<EventListener*>>();
    list->push_back(listener);
}

void EventDispatcher::dissociateNodeAndEventListener(Node* node, EventListener* listener) {
    auto found = _nodeListenersMap.find(node);
    if (found == _nodeListenersMap.end()) return;
    auto& list = *found->second;
    auto it = std::find(list.begin(), list.end(), listener);
    if (it != list.end()) list.erase(it);
    // A node without listeners must leave the map, because setDirtyForNode and visitTarget take a
    // node's presence there to mean that it has some. This destroys the list itself, so a caller
    // must not be iterating over it.
    if (list.empty()) _nodeListenersMap.erase(found);
}

// Flags are merged with OR, so marking the scene-graph list does not lose an earlier mark on the
// fixed list.
void EventDispatcher::setDirty(const EventListener::ListenerID& id, DirtyFlag flag) {
    auto it = _priorityDirtyFlagMap.find(id);
    if (it == _priorityDirtyFlagMap.end()) {
        _priorityDirtyFlagMap.emplace(id, flag);
    } else {
        it->second = static_cast<DirtyFlag>(static_cast<unsigned>(it->second) | static_cast<unsigned>(flag));
    }
}

// Walks the whole subtree, since the place of a node in the drawing order also decides that of its
// descendants. Nodes without listeners are passed over but their children are still visited.
void EventDispatcher::setDirtyForNode(Node* node) {
    if (_nodeListenersMap.count(node)) _dirtyNodes.insert(node);
    forEachChildInTree(node, [this](Node* child) { setDirtyForNode(child); });
}

// Turns dirty nodes into dirty listener ids. Collecting nodes first and translating them at the
// next dispatch means that many changes to one node in between cost a single entry in the set.
void EventDispatcher::updateDirtyFlagForSceneGraph() {
    if (_dirtyNodes.empty()) return;
    for (Node* node : _dirtyNodes) {
        auto found = _nodeListenersMap.find(node);
        if (found == _nodeListenersMap.end()) continue;
        for (EventListener* listener : *found->second) {
            setDirty(listener->getListenerID(), DirtyFlag::SCENE_GRAPH_PRIORITY);
        }
    }
    _dirtyNodes.clear();
}

// --- pausing ---

void EventDispatcher::setPausedForTarget(Node* target, bool paused) {
    auto found = _nodeListenersMap.find(target);
    if (found != _nodeListenersMap.end()) {
        for (EventListener* listener : *found->second) listener->setPaused(paused);
    }
    // Waiting listeners are not in the node map until they are filed, so they have to be found by
    // their node. Otherwise a pause made during a dispatch would miss them.
    for (EventListener* listener : _toAddedListeners) {
        if (listener->getAssociatedNode() == target) listener->setPaused(paused);
    }
}

void EventDispatcher::pauseEventListenersForTarget(Node* target, bool recursive) {
    setPausedForTarget(target, true);
    if (recursive) {
        forEachChildInTree(target, [this](Node* child) { pauseEventListenersForTarget(child, true); });
    }
}

void EventDispatcher::resumeEventListenersForTarget(Node* target, bool recursive) {
    setPausedForTarget(target, false);
    // The dirty mark reaches the whole subtree even when recursive is false; recursive decides
    // just which listeners are resumed.
    setDirtyForNode(target);
    if (recursive) {
        forEachChildInTree(target, [this](Node* child) { resumeEventListenersForTarget(child, true); });
    }
}

// --- removing ---

void EventDispatcher::removeEventListener(EventListener* listener) {
    if (!listener) return;

    bool found = false;
    for (auto it = _listenerMap.begin(); it != _listenerMap.end();) {
        EventListenerVector* entry = it->second.get();
        // Looks in one list; returns whether the listener was there.
        auto removeFrom = [&](std::vector<EventListener*>* list, DirtyFlag flag) {
            if (!list) return false;
            auto pos = std::find(list->begin(), list->end(), listener);
            if (pos == list->end()) return false;
            // Keeps the listener alive through this lambda and the code after it: the release of
            // the list's reference below may be the last one, yet the id is still read for
            // setDirty. The release after the search pairs with this.
            listener->retain();
            listener->setRegistered(false);
            if (Node* node = listener->getAssociatedNode()) {
                dissociateNodeAndEventListener(node, listener);
                listener->setAssociatedNode(nullptr);
            }
            // Outside a dispatch the list gives up its entry and its reference at once. Within
            // one, both stay until the sweep, so indices held by a running walk remain right and
            // the missing registered mark keeps the listener from being called.
            if (_inDispatch == 0) {
                list->erase(pos);
                listener->release();
            } else {
                markForCleanup(listener->getListenerID());
            }
            setDirty(listener->getListenerID(), flag);
            return true;
        };
        found = removeFrom(entry->getSceneGraphPriorityListeners(), DirtyFlag::SCENE_GRAPH_PRIORITY) ||
                removeFrom(entry->getFixedPriorityListeners(), DirtyFlag::FIXED_PRIORITY);

        // During a dispatch an outer walk may hold the entry; the outermost
        // clean-up deletes it then.
        if (_inDispatch == 0 && entry->empty()) {
            _priorityDirtyFlagMap.erase(it->first);
            it = _listenerMap.erase(it);
        } else {
            ++it;
        }
        if (found) {
            listener->release();
            return;
        }
    }

    // Not in the map, so it may still be waiting to be added. No walk goes over the to-add list,
    // so it can be erased here at any depth.
    auto pos = std::find(_toAddedListeners.begin(), _toAddedListeners.end(), listener);
    if (pos != _toAddedListeners.end()) {
        _toAddedListeners.erase(pos);
        listener->setRegistered(false);
        listener->release();
    }
}

void EventDispatcher::removeEventListenersForListenerID(const EventListener::ListenerID& listenerID) {
    auto found = _listenerMap.find(listenerID);
    if (found != _listenerMap.end()) {
        EventListenerVector* entry = found->second.get();
        // Empties one list. During a dispatch it steps over the entries after unregistering them,
        // and the sweep later erases and releases them.
        auto removeAll = [this](std::vector<EventListener*>* list) {
            if (!list) return;
            for (auto it = list->begin(); it != list->end();) {
                EventListener* listener = *it;
                listener->setRegistered(false);
                if (Node* node = listener->getAssociatedNode()) {
                    dissociateNodeAndEventListener(node, listener);
                    listener->setAssociatedNode(nullptr);
                }
                if (_inDispatch == 0) {
                    it = list->erase(it);
                    listener->release();
                } else {
                    ++it;
                }
            }
        };
        removeAll(entry->getSceneGraphPriorityListeners());
        removeAll(entry->getFixedPriorityListeners());

        _priorityDirtyFlagMap.erase(listenerID);
        // An entry in use by a dispatch must survive until the outermost one ends, so it is merely
        // noted for clean-up then.
        if (_inDispatch == 0) {
            _listenerMap.erase(found);
        } else {
            markForCleanup(listenerID);
        }
    }

    // Runs even if the id has no entry in the map, since its first listeners may have been added
    // during the current dispatch.
    for (auto it = _toAddedListeners.begin(); it != _toAddedListeners.end();) {
        EventListener* listener = *it;
        if (listener->getListenerID() == listenerID) {
            listener->setRegistered(false);
            listener->release();
            it = _toAddedListeners.erase(it);
        } else {
            ++it;
        }
    }
}

void EventDispatcher::removeAllEventListeners() {
    bool cleanMap = true;
    // The ids are copied out first because removeEventListenersForListenerID erases entries from
    // the map, which would break a loop over it.
    std::set<EventListener::ListenerID> ids;
    for (const auto& entry : _listenerMap) {
        if (_internalCustomListenerIDs.count(entry.first)) {
            cleanMap = false;
        } else {
            ids.insert(entry.first);
        }
    }
    // Listeners still waiting to be added count too.
    for (EventListener* listener : _toAddedListeners) {
        if (!_internalCustomListenerIDs.count(listener->getListenerID())) ids.insert(listener->getListenerID());
    }
    for (const auto& id : ids) removeEventListenersForListenerID(id);

    // With an internal id present the map must keep that entry, and during a dispatch the walked
    // entries must remain.
    if (_inDispatch == 0 && cleanMap) _listenerMap.clear();
}

void EventDispatcher::removeEventListenersForTarget(Node* target, bool recursive) {
    // Both containers hold plain node pointers, so the node is taken out of them before its
    // listeners go.
    _nodePriorityMap.erase(target);
    _dirtyNodes.erase(target);

    auto found = _nodeListenersMap.find(target);
    if (found != _nodeListenersMap.end()) {
        // Works on a copy: removeEventListener takes each listener out of the node's own list and
        // destroys that list along with its last one.
        std::vector<EventListener*> listeners = *found->second;
        for (EventListener* listener : listeners) removeEventListener(listener);
    }

    for (auto it = _toAddedListeners.begin(); it != _toAddedListeners.end();) {
        EventListener* listener = *it;
        if (listener->getAssociatedNode() == target) {
            listener->setAssociatedNode(nullptr);
            listener->setRegistered(false);
            listener->release();
            it = _toAddedListeners.erase(it);
        } else {
            ++it;
        }
    }

    if (recursive) {
        forEachChildInTree(target, [this](Node* child) { removeEventListenersForTarget(child, true); });
    }
}

// --- sorting ---

void EventDispatcher::sortEventListeners(const EventListener::ListenerID& listenerID) {
    // An id without flags is still in order from its last sort, so a repeated event costs one
    // lookup here.
    auto found = _priorityDirtyFlagMap.find(listenerID);
    if (found == _priorityDirtyFlagMap.end() || found->second == DirtyFlag::NONE) return;
    // A nested dispatch leaves the order of a list that an outer one is
    // walking alone; the flags stay set for the next dispatch.
    if (isWalking(listenerID)) return;
    DirtyFlag flags = found->second;
    // Cleared before sorting, so that the branch without a running scene can put its flag back. It
    // restores the scene-graph flag alone, as the fixed list is already sorted by then.
    found->second = DirtyFlag::NONE;

    if (hasFlag(flags, DirtyFlag::FIXED_PRIORITY)) sortEventListenersOfFixedPriority(listenerID);

    if (hasFlag(flags, DirtyFlag::SCENE_GRAPH_PRIORITY)) {
        Node* rootNode = Services::getInstance()->getRunningScene();
        if (rootNode) {
            sortEventListenersOfSceneGraphPriority(listenerID, rootNode);
        } else {
            // Sorted at a later dispatch, once a scene runs.
            _priorityDirtyFlagMap[listenerID] = DirtyFlag::SCENE_GRAPH_PRIORITY;
        }
    }
}

void EventDispatcher::sortEventListenersOfFixedPriority(const EventListener::ListenerID& listenerID) {
    EventListenerVector* entry = findListeners(listenerID);
    if (!entry) return;
    std::vector<EventListener*>* fixed = entry->getFixedPriorityListeners();
    if (!fixed) return;

    // Ascending, so lower numbers hear the event first. The stable sort keeps listeners of equal
    // priority in the order they were added.
    std::stable_sort(fixed->begin(), fixed->end(), [](const EventListener* a, const EventListener* b) {
        return a->getFixedPriority() < b->getFixedPriority();
    });
    size_t index = 0;
    while (index < fixed->size() && (*fixed)[index]->getFixedPriority() < 0) ++index;
    // The index of the first priority above 0 splits the walk. Priorities 5, -2, 1, -1 sort to -2,
    // -1, 1, 5 and give 2: the first two run before the scene-graph listeners, the rest after
    // them.
    entry->setGt0Index(index);
}

void EventDispatcher::sortEventListenersOfSceneGraphPriority(const EventListener::ListenerID& listenerID,
                                                             Node* rootNode) {
    EventListenerVector* entry = findListeners(listenerID);
    if (!entry) return;
    std::vector<EventListener*>* sceneGraph = entry->getSceneGraphPriorityListeners();
    if (!sceneGraph) return;

    // The numbering starts afresh for each sorted id and covers the whole running scene, so no
    // number from an earlier tree remains.
    _nodePriorityIndex = 0;
    _nodePriorityMap.clear();
    visitTarget(rootNode, true);

    // Numbers given by visitTarget start at 1, so a node outside the running scene gets 0 and its
    // listeners come last.
    auto priorityOf = [this](const EventListener* listener) {
        auto found = _nodePriorityMap.find(listener->getAssociatedNode());
        return found == _nodePriorityMap.end() ? 0 : found->second;
    };
    // Descending: the node drawn last lies on top and its listeners hear the event first.
    // Listeners of the same node keep their order.
    std::stable_sort(sceneGraph->begin(), sceneGraph->end(),
                     [&](const EventListener* a, const EventListener* b) { return priorityOf(a) > priorityOf(b); });
}

// Collects nodes in drawing order, then numbers them by global z. Say root A has children B at
// local z -1 and C at 0, all with global z 0: the visit order is B, A, C, numbered 1, 2, 3, so C's
// listeners come first. With B at global z 5, A and C get 1 and 2 and B gets 3, so B comes first.
void EventDispatcher::visitTarget(Node* node, bool isRootNode) {
    // As the node is drawn (both lists sorted by the last visit): normal
    // children below 0, protected children below 0, the node, the other
    // protected children, the other normal children.
    const Vector<Node*>& children = node->getOwnChildren();
    const Vector<Node*>& protectedChildren = protectedChildrenOf(node);
    // A null child ends the loops over the negative children; the later loops go on from there and
    // skip it.
    auto belowZero = [](const Node* child) { return child && child->getLocalZOrder() < 0; };
    auto it = children.begin();
    auto pit = protectedChildren.begin();
    for (; it != children.end() && belowZero(*it); ++it) visitTarget(*it, false);
    for (; pit != protectedChildren.end() && belowZero(*pit); ++pit) visitTarget(*pit, false);
    if (_nodeListenersMap.count(node)) _globalZOrderNodeMap[node->getGlobalZOrder()].push_back(node);
    for (; pit != protectedChildren.end(); ++pit) {
        if (*pit) visitTarget(*pit, false);
    }
    for (; it != children.end(); ++it) {
        if (*it) visitTarget(*it, false);
    }

    // Numbering waits for the outermost call, because a node found late in the tree may have a
    // lower global z than one found early. The groups are cleared afterwards so that the next sort
    // starts empty.
    if (isRootNode) {
        std::vector<float> globalZOrders;
        globalZOrders.reserve(_globalZOrderNodeMap.size());
        for (const auto& entry : _globalZOrderNodeMap) globalZOrders.push_back(entry.first);
        std::sort(globalZOrders.begin(), globalZOrders.end());
        for (float globalZ : globalZOrders) {
            for (Node* numbered : _globalZOrderNodeMap[globalZ]) _nodePriorityMap[numbered] = ++_nodePriorityIndex;
        }
        _globalZOrderNodeMap.clear();
    }
}

// --- dispatching ---

void EventDispatcher::dispatchEventToListeners(EventListenerVector* listeners,
                                               const std::function<bool(EventListener*)>& onEvent) {
    // Lists neither shrink nor grow under a walk (additions wait in the to-add
    // list, removals only unregister), except by the clean-up that a stopping
    // delivery runs right before the walk ends.
    std::vector<EventListener*>* fixed = listeners->getFixedPriorityListeners();
    std::vector<EventListener*>* sceneGraph = listeners->getSceneGraphPriorityListeners();

    // Shared by both loops over the fixed list: the last one carries on where the negative
    // priorities ended.
    size_t i = 0;
    if (fixed && !fixed->empty()) {
        // The index dates from the last sort, so it is capped by the present size to keep the loop
        // inside the list.
        size_t negatives = std::min(listeners->getGt0Index(), fixed->size());
        for (; i < negatives; ++i) {
            EventListener* listener = (*fixed)[i];
            if (isEligible(listener) && onEvent(listener)) return;
        }
    }
    if (sceneGraph) {
        for (size_t j = 0; j < sceneGraph->size(); ++j) {
            EventListener* listener = (*sceneGraph)[j];
            if (isEligible(listener) && onEvent(listener)) return;
        }
    }
    if (fixed) {
        for (; i < fixed->size(); ++i) {
            EventListener* listener = (*fixed)[i];
            if (isEligible(listener) && onEvent(listener)) return;
        }
    }
}

void EventDispatcher::dispatchEvent(Event* event) {
    if (!_isEnabled || !event) return;

    updateDirtyFlagForSceneGraph();
    // Raised before any callback can run, so that additions and removals made by callbacks are
    // deferred.
    DispatchGuard guard(_inDispatch);

    if (event->getType() == Event::Type::TOUCH) {
        // The touch path runs updateListeners itself, hence the return.
        dispatchTouchEvent(static_cast<EventTouch*>(event));
        return;
    }

    const EventListener::ListenerID& listenerID = getListenerID(event);
    sortEventListeners(listenerID);
    // Must come after the sort: sortEventListeners leaves ids that are being walked alone, so with
    // the guard set first this dispatch would refuse to sort its own list.
    WalkGuard walking(_walkingIDs, {&listenerID});
    if (EventListenerVector* listeners = findListeners(listenerID)) {
        dispatchEventToListeners(listeners, [event](EventListener* listener) {
            // Null for listeners of fixed priority, which have no node.
            event->setCurrentTarget(listener->getAssociatedNode());
            if (listener->getOnEvent()) listener->getOnEvent()(event);
            return event->isStopped();
        });
    }
    updateListeners(event);
}

void EventDispatcher::dispatchCustomEvent(const std::string& eventName, void* userData) {
    // The event lives on the stack, so listeners must not keep a pointer to it after they return.
    EventCustom event(eventName);
    event.setUserData(userData);
    dispatchEvent(&event);
}

// Offers each touch singly to the one-by-one listeners, then hands the touches that were not
// swallowed to the all-at-once listeners together.
void EventDispatcher::dispatchTouchEvent(EventTouch* event) {
    sortEventListeners(EventListenerTouchOneByOne::LISTENER_ID);
    sortEventListeners(EventListenerTouchAllAtOnce::LISTENER_ID);

    WalkGuard walking(_walkingIDs,
                      {&EventListenerTouchOneByOne::LISTENER_ID, &EventListenerTouchAllAtOnce::LISTENER_ID});
    EventListenerVector* oneByOneListeners = findListeners(EventListenerTouchOneByOne::LISTENER_ID);
    EventListenerVector* allAtOnceListeners = findListeners(EventListenerTouchAllAtOnce::LISTENER_ID);
    // No callback has run in this dispatch, so it leaves nothing to clean up.
    if (!oneByOneListeners && !allAtOnceListeners) return;

    const bool needsMutableSet = oneByOneListeners && allAtOnceListeners;
    // The loop runs over this copy while swallowed touches are erased from the other one.
    const std::vector<Touch*> originalTouches = event->getTouches();
    std::vector<Touch*> mutableTouches = originalTouches;
    // Advances past a touch that stays, and stands still when one is erased. With touches A, B, C
    // where A and C are swallowed: A goes at 0, B is kept and moves the cursor to 1, C goes at 1,
    // and B is left.
    size_t cursor = 0;  // the place of the current touch in mutableTouches

    if (oneByOneListeners) {
        for (Touch* touch : originalTouches) {
            bool isSwallowed = false;
            // Returning true ends the walk for this touch, so the remaining one-by-one listeners
            // do not get it.
            auto onTouchEvent = [&](EventListener* l) {
                auto* listener = static_cast<EventListenerTouchOneByOne*>(l);
                if (!listener->isRegistered()) return false;
                event->setCurrentTarget(listener->getAssociatedNode());

                bool isClaimed = false;
                auto& claimed = listener->_claimedTouches;
                const EventTouch::EventCode code = event->getEventCode();
                if (code == EventTouch::EventCode::BEGAN) {
                    if (listener->onTouchBegan) {
                        isClaimed = listener->onTouchBegan(touch, event);
                        // The callback may have removed its own listener, in which case no claim
                        // is recorded.
                        if (isClaimed && listener->isRegistered()) claimed.push_back(touch);
                    }
                } else if (std::find(claimed.begin(), claimed.end(), touch) != claimed.end()) {
                    // Later phases reach just the listeners that claimed the touch when it began;
                    // for the others nothing is called.
                    isClaimed = true;
                    switch (code) {
                        case EventTouch::EventCode::MOVED:
                            if (listener->onTouchMoved) listener->onTouchMoved(touch, event);
                            break;
                        case EventTouch::EventCode::ENDED:
                        case EventTouch::EventCode::CANCELLED: {
                            auto& callback = code == EventTouch::EventCode::ENDED ? listener->onTouchEnded
                                                                                   : listener->onTouchCancelled;
                            if (callback) callback(touch, event);
                            if (listener->isRegistered()) {
                                // Searched again after the callback, which may have changed the
                                // claims, so an earlier position could be invalid. The claim ends
                                // here because the touch does.
                                auto pos = std::find(claimed.begin(), claimed.end(), touch);
                                if (pos != claimed.end()) claimed.erase(pos);
                            }
                            break;
                        }
                        case EventTouch::EventCode::BEGAN:
                            break;
                    }
                }

                if (event->isStopped()) {
                    // The clean-up may erase from the list being walked or delete it, so true has
                    // to follow at once. dispatchTouchEvent then returns without a second
                    // clean-up.
                    updateListeners(event);
                    return true;
                }
                // Swallowing takes a claim, so a listener that ignores the touch does not block
                // it. The touch is erased from the set just when all-at-once listeners exist to
                // receive the rest.
                if (isClaimed && listener->isRegistered() && listener->isSwallowTouches()) {
                    if (needsMutableSet && cursor < mutableTouches.size()) {
                        mutableTouches.erase(mutableTouches.begin() + static_cast<std::ptrdiff_t>(cursor));
                        isSwallowed = true;
                    }
                    return true;
                }
                return false;
            };
            dispatchEventToListeners(oneByOneListeners, onTouchEvent);
            if (event->isStopped()) return;
            if (!isSwallowed) ++cursor;
        }
    }

    // When every touch was swallowed, the all-at-once listeners are not called at all.
    if (allAtOnceListeners && !mutableTouches.empty()) {
        auto onTouchesEvent = [&](EventListener* l) {
            auto* listener = static_cast<EventListenerTouchAllAtOnce*>(l);
            if (!listener->isRegistered()) return false;
            event->setCurrentTarget(listener->getAssociatedNode());

            switch (event->getEventCode()) {
                case EventTouch::EventCode::BEGAN:
                    if (listener->onTouchesBegan) listener->onTouchesBegan(mutableTouches, event);
                    break;
                case EventTouch::EventCode::MOVED:
                    if (listener->onTouchesMoved) listener->onTouchesMoved(mutableTouches, event);
                    break;
                case EventTouch::EventCode::ENDED:
                    if (listener->onTouchesEnded) listener->onTouchesEnded(mutableTouches, event);
                    break;
                case EventTouch::EventCode::CANCELLED:
                    if (listener->onTouchesCancelled) listener->onTouchesCancelled(mutableTouches, event);
                    break;
            }
            if (event->isStopped()) {
                updateListeners(event);
                return true;
            }
            return false;
        };
        dispatchEventToListeners(allAtOnceListeners, onTouchesEvent);
        if (event->isStopped()) return;
    }

    updateListeners(event);
}

// Compares the text and not the pointers, since a nested custom event of the same name may carry
// its own copy of the id.
bool EventDispatcher::isWalking(const EventListener::ListenerID& listenerID) const {
    for (const EventListener::ListenerID* id : _walkingIDs) {
        if (*id == listenerID) return true;
    }
    return false;
}

// --- clean-up ---

void EventDispatcher::markForCleanup(const EventListener::ListenerID& listenerID) {
    _pendingCleanupIDs.insert(listenerID);
}

void EventDispatcher::cleanUnregisteredListeners(const EventListener::ListenerID& listenerID) {
    EventListenerVector* entry = findListeners(listenerID);
    if (!entry) return;

    // Erases unregistered listeners and gives back the reference taken when they were added.
    auto sweep = [](std::vector<EventListener*>* list) {
        if (!list) return;
        for (auto it = list->begin(); it != list->end();) {
            EventListener* listener = *it;
            if (!listener->isRegistered()) {
                it = list->erase(it);
                listener->release();
            } else {
                ++it;
            }
        }
    };
    sweep(entry->getSceneGraphPriorityListeners());
    sweep(entry->getFixedPriorityListeners());

    if (auto* list = entry->getSceneGraphPriorityListeners(); list && list->empty()) entry->clearSceneGraphListeners();
    if (auto* list = entry->getFixedPriorityListeners(); list && list->empty()) entry->clearFixedListeners();
}

void EventDispatcher::updateListeners(Event* event) {
    // An outer dispatch may be walking any of these lists: every clean-up
    // waits for the outermost dispatch to end.
    const bool touch = event->getType() == Event::Type::TOUCH;
    // For example, a key callback that dispatches a custom event gets here at depth 2: the custom
    // id is noted, and the key event's own clean-up at depth 1 sweeps it.
    if (_inDispatch > 1) {
        if (touch) {
            markForCleanup(EventListenerTouchOneByOne::LISTENER_ID);
            markForCleanup(EventListenerTouchAllAtOnce::LISTENER_ID);
        } else {
            markForCleanup(getListenerID(event));
        }
        return;
    }

    // The outermost dispatch cleans its own ids at once (nothing to note, so
    // the frame's events cost no allocation), then those the nested ones left.
    if (touch) {
        cleanUnregisteredListeners(EventListenerTouchOneByOne::LISTENER_ID);
        cleanUnregisteredListeners(EventListenerTouchAllAtOnce::LISTENER_ID);
    } else {
        cleanUnregisteredListeners(getListenerID(event));
    }
    std::set<EventListener::ListenerID> pending;
    // Swapped out so that an id noted during the loop goes into the emptied member and not into
    // the set being iterated over.
    pending.swap(_pendingCleanupIDs);
    for (const auto& id : pending) cleanUnregisteredListeners(id);

    // Entries left without listeners go along with their dirty flags, so custom event names used
    // for a while do not pile up in either map.
    for (auto it = _listenerMap.begin(); it != _listenerMap.end();) {
        if (it->second->empty()) {
            _priorityDirtyFlagMap.erase(it->first);
            it = _listenerMap.erase(it);
        } else {
            ++it;
        }
    }

    // Each keeps the reference it got when it was added.
    for (EventListener* listener : _toAddedListeners) forceAddEventListener(listener);
    // The listeners now belong to the map and hear events from the next dispatch on. They were
    // filed with forceAddEventListener, since the depth is still 1 here and addEventListener would
    // queue them again.
    _toAddedListeners.clear();
}

}  // namespace ge
