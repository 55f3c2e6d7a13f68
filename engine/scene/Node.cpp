// Node: the tree, tags and names, ordering of children, the life cycle and
// the services the node forwards to (scheduler, actions, event dispatcher).
#include "scene/Node.h"

#include <algorithm>

#include "actions/ActionManager.h"
#include "base/Log.h"
#include "base/RefPtr.h"
#include "base/Scheduler.h"
#include "base/StringUtils.h"
#include "base/Services.h"
#include "renderer/GLProgramState.h"
#include "scene/ComponentContainer.h"
#include "scene/EventDispatcher.h"
#include "scene/Scene.h"

namespace ge {

// Shared by all nodes. An add or a reorder takes the next number, so the latest comer sorts after
// siblings of equal z.
int Node::globalOrderOfArrival = 1;

// std::sort is not stable, so equal z values need the arrival number to give a fixed order: z 0
// with arrival 7 comes before z 0 with arrival 9.
bool nodeComparisonLess(Node* a, Node* b) {
    return a->getLocalZOrder() < b->getLocalZOrder() ||
           (a->getLocalZOrder() == b->getLocalZOrder() &&
            a->getOrderOfArrival() < b->getOrderOfArrival());
}

Node* Node::create() {
    Node* node = new Node();
    if (node->init()) {
        node->autorelease();
        return node;
    }
    delete node;
    return nullptr;
}

// The node holds a reference to each of the three services; the setters exchange these references
// and the destructor gives them up.
Node::Node() {
    Services* services = Services::getInstance();
    _scheduler = services->getScheduler();
    _scheduler->retain();
    _actionManager = services->getActionManager();
    _actionManager->retain();
    _eventDispatcher = services->getEventDispatcher();
    _eventDispatcher->retain();
}

Node::~Node() {
    if (_userObject) {
        _userObject->release();
        _userObject = nullptr;
    }
    if (_glProgramState) {
        _glProgramState->release();
        _glProgramState = nullptr;
    }
    // The children outlive this node only through other references; they are
    // told nothing but that they have no parent.
    forgetParentOf(_children);

    // The components are removed while their container still exists, and the container is deleted
    // after that.
    removeAllComponents();
    delete _componentContainer;
    _componentContainer = nullptr;

    if (_actionManager) {
        _actionManager->release();
        _actionManager = nullptr;
    }
    if (_scheduler) {
        // The scheduler does not retain its targets.
        _scheduler->unscheduleAllForTarget(this);
        _scheduler->release();
        _scheduler = nullptr;
    }
    if (_eventDispatcher) {
        // Not recursive: the children have been let go above and may live on with their own
        // listeners.
        _eventDispatcher->removeEventListenersForTarget(this, false);
        _eventDispatcher->release();
        _eventDispatcher = nullptr;
    }
}

std::string Node::getDescription() const {
    return StringUtils::format("<Node | Tag = %d", _tag);
}

// ---------------------------------------------------------------------------
// Children, tags and names

// An add needs a child that is not in any tree yet.
static bool acceptableChild(const Node* child, const char* operation) {
    if (!child) {
        ge::log("Node::%s: the child is null", operation);
        return false;
    }
    if (child->getParent()) {
        ge::log("Node::%s: the child already has a parent", operation);
        return false;
    }
    return true;
}

void Node::addChild(Node* child) {
    // Checked here although the helper checks again, because the next line already reads from the
    // child.
    if (!acceptableChild(child, "addChild")) return;
    addChild(child, child->getLocalZOrder(), child->getName());
}

void Node::addChild(Node* child, int localZOrder) {
    if (!acceptableChild(child, "addChild")) return;
    addChild(child, localZOrder, child->getName());
}

void Node::addChild(Node* child, int localZOrder, int tag) {
    // The tag form leaves the child's name alone, and the name form below leaves its tag alone.
    addChildHelper(child, localZOrder, tag, std::string(), true);
}

void Node::addChild(Node* child, int localZOrder, const std::string& name) {
    addChildHelper(child, localZOrder, INVALID_TAG, name, false);
}

void Node::addChildHelper(Node* child, int localZOrder, int tag, const std::string& name,
                          bool setTag) {
    if (!acceptableChild(child, "addChild")) return;
    if (_children.empty()) _children.reserve(4);

    _transformUpdated = true;
    // Sorting is put off until sortAllChildren(), so a series of adds costs one sort.
    _reorderChildDirty = true;
    _children.pushBack(child);
    child->_localZOrder = localZOrder;
    if (setTag)
        child->setTag(tag);
    else
        child->setName(name);
    child->setParent(this);
    child->setOrderOfArrival(globalOrderOfArrival++);

    // Under a running parent the child has to be entered now, after its parent is set, so that its
    // callbacks can reach the tree. Otherwise this node's own onEnter() does it. The second call
    // is withheld until this node has had its own.
    if (_running) {
        child->onEnter();
        if (_isTransitionFinished) child->onEnterTransitionDidFinish();
    }
    if (_cascadeColorEnabled) updateCascadeColor();
    if (_cascadeOpacityEnabled) updateCascadeOpacity();
}

// Searches direct children only; with duplicate tags the first in the current list order wins, and
// sorting can change that order.
Node* Node::getChildByTag(int tag) const {
    for (Node* child : _children)
        if (child && child->_tag == tag) return child;
    return nullptr;
}

Node* Node::getChildByName(const std::string& name) const {
    // The hash rules out most names cheaply; the string comparison still decides, since different
    // names may share a hash.
    const size_t hash = std::hash<std::string>()(name);
    for (Node* child : _children)
        if (child->_hashOfName == hash && child->_name == name) return child;
    return nullptr;
}

void Node::setParent(Node* parent) {
    // The parent is not retained: the parent holds its children, and a reference back would form a
    // cycle that keeps both alive.
    _parent = parent;
    raiseTransformFlags();
}

void Node::setName(const std::string& name) {
    _name = name;
    // Must follow each change of _name, or getChildByName() would miss the node.
    _hashOfName = std::hash<std::string>()(name);
}

void Node::setUserObject(Ref* userObject) {
    // Retained before the old one is released, so that setting the same object again cannot
    // destroy it when this node holds its last reference.
    if (userObject) userObject->retain();
    if (_userObject) _userObject->release();
    _userObject = userObject;
}

void Node::setGLProgramState(GLProgramState* glProgramState) {
    if (glProgramState == _glProgramState) return;
    if (glProgramState) glProgramState->retain();
    if (_glProgramState) _glProgramState->release();
    _glProgramState = glProgramState;
}

void Node::setGLProgram(GLProgram* glProgram) {
    if (!glProgram) {
        log("Node::setGLProgram: the program is null; the program state is unchanged");
        return;
    }
    // Keeps the current state when it already uses this program.
    if (_glProgramState && _glProgramState->getGLProgram() == glProgram) return;
    setGLProgramState(GLProgramState::getOrCreateWithGLProgram(glProgram));
}

GLProgram* Node::getGLProgram() const {
    return _glProgramState ? _glProgramState->getGLProgram() : nullptr;
}

// Climbs to the root and returns it only if it is a Scene. A node without a parent gets null.
Scene* Node::getScene() const {
    if (!_parent) return nullptr;
    const Node* top = _parent;
    while (top->_parent) top = top->_parent;
    return dynamic_cast<Scene*>(const_cast<Node*>(top));
}

void Node::removeFromParent() { removeFromParentAndCleanup(true); }

void Node::removeFromParentAndCleanup(bool cleanup) {
    // The parent may hold the last reference, so this node can be destroyed by the time the call
    // returns.
    if (_parent) _parent->removeChild(this, cleanup);
}

void Node::removeChild(Node* child, bool cleanup) {
    if (_children.empty()) return;
    const std::ptrdiff_t index = _children.getIndex(child);
    if (index >= 0) detachChild(child, index, cleanup);
}

void Node::removeChildByTag(int tag, bool cleanup) {
    if (Node* child = getChildByTag(tag)) removeChild(child, cleanup);
}

void Node::removeChildByName(const std::string& name, bool cleanup) {
    if (Node* child = getChildByName(name)) removeChild(child, cleanup);
}

void Node::removeAllChildren() { removeAllChildrenWithCleanup(true); }

void Node::removeAllChildrenWithCleanup(bool cleanup) {
    // Taken out first, so that callbacks of the exit steps see a consistent
    // list; children they add stay.
    Vector<Node*> removed(std::move(_children));
    detachRemovedChildren(removed, cleanup);
}

void Node::detachRemovedChildren(const Vector<Node*>& removed, bool cleanup) {
    // The parent is cleared last, so the exit and cleanup callbacks can still reach it. The
    // caller's vector keeps the children alive throughout.
    for (Node* child : removed) {
        if (_running) {
            child->onExitTransitionDidStart();
            child->onExit();
        }
        if (cleanup) child->cleanup();
        child->setParent(nullptr);
    }
}

void Node::detachChild(Node* child, std::ptrdiff_t index, bool cleanup) {
    // Erasing the child from the list, here or in one of its callbacks, may drop the last other
    // reference; this one keeps it alive to the end of the function.
    RefPtr<Node> keep(child);
    if (_running) {
        child->onExitTransitionDidStart();
        child->onExit();
    }
    if (cleanup) child->cleanup();
    child->setParent(nullptr);
    // The callbacks above may have changed the list.
    if (index >= _children.size() || _children.at(index) != child)
        index = _children.getIndex(child);
    // The index is negative when a callback has already taken the child out.
    if (index >= 0) _children.erase(index);
}

void Node::reorderChild(Node* child, int localZOrder) {
    if (!child) return;
    _reorderChildDirty = true;
    // Even with an unchanged z the child moves behind its equals in the order. setLocalZOrder()
    // returns early in that case, so only a direct call has this effect.
    child->setOrderOfArrival(globalOrderOfArrival++);
    child->_localZOrder = localZOrder;
}

void Node::sortAllChildren() {
    if (!_reorderChildDirty) return;
    std::sort(_children.begin(), _children.end(), nodeComparisonLess);
    _reorderChildDirty = false;
}

void Node::setLocalZOrder(int localZOrder) {
    if (_localZOrder == localZOrder) return;
    _localZOrder = localZOrder;
    if (_parent) _parent->reorderChild(this, localZOrder);
    // Scene-graph listeners are ordered by drawing order, which the new z may change.
    if (_eventDispatcher) _eventDispatcher->setDirtyForNode(this);
}

void Node::forgetParentOf(const Vector<Node*>& list) {
    // Writes the field directly, so the transform flags that setParent() raises stay untouched.
    for (Node* child : list) child->_parent = nullptr;
}

// ---------------------------------------------------------------------------
// Life cycle

void Node::forEachChild(const Vector<Node*>& list, const std::function<void(Node*)>& step) const {
    if (list.empty()) return;
    // A retained copy: the steps may add or remove children, even destroy
    // them. A child removed before its turn is skipped.
    Vector<Node*> snapshot(list);
    for (Node* child : snapshot)
        if (child->_parent == this) step(child);
}

void Node::enterChildren(const Vector<Node*>& list) {
    forEachChild(list, [](Node* child) { child->onEnter(); });
    // A child added by those callbacks found this node not yet running, so
    // nobody entered it.
    const bool missed = std::any_of(list.begin(), list.end(),
                                    [](const Node* child) { return !child->_running; });
    if (missed)
        forEachChild(list, [](Node* child) {
            // The children entered in the first pass are running by now; without this test they
            // would be entered twice.
            if (!child->_running) child->onEnter();
        });
}

void Node::exitChildren(const Vector<Node*>& list) {
    if (list.empty()) return;
    // Unlike forEachChild(), this loop also takes a detached child that still runs; the copy keeps
    // it alive. A child that has moved to another parent is left to that parent.
    Vector<Node*> snapshot(list);
    for (Node* child : snapshot) {
        // A child detached meanwhile from this node, which no longer runs,
        // was not exited by the removal.
        if (child->_parent == this || (!child->_parent && child->_running)) child->onExit();
    }
}

void Node::onEnter() {
    if (_onEnterCallback) _onEnterCallback();
    // Reset before the children enter, so a child added during the transition waits for the finish
    // call that goes down the tree.
    _isTransitionFinished = false;
    enterChildren(_children);
    // Wakes the scheduled updates, actions and listeners that were registered as paused before the
    // node ran.
    resume();
    _running = true;
}

void Node::onEnterTransitionDidFinish() {
    if (_onEnterTransitionDidFinishCallback) _onEnterTransitionDidFinishCallback();
    // Set between the callback and the loop: a child added by the callback is reached by the loop,
    // while one added during the loop is not in its copy and gets the call from addChildHelper().
    // On a running node neither is missed or told twice.
    _isTransitionFinished = true;
    forEachChild(_children, [](Node* child) { child->onEnterTransitionDidFinish(); });
}

// Runs before onExit(), so the node and its children still count as running here.
void Node::onExitTransitionDidStart() {
    if (_onExitTransitionDidStartCallback) _onExitTransitionDidStartCallback();
    forEachChild(_children, [](Node* child) { child->onExitTransitionDidStart(); });
}

void Node::onExit() {
    if (_onExitCallback) _onExitCallback();
    pause();
    // Cleared before the children exit, the reverse of onEnter(). A child removed from here on is
    // therefore not exited by the removal, and exitChildren() makes up for it.
    _running = false;
    exitChildren(_children);
}

void Node::cleanup() {
    // Listeners are not touched here. A node removed without cleanup keeps its actions and
    // schedules, paused by onExit(), and resumes them when it is entered again.
    _actionManager->removeAllActionsFromTarget(this);
    _scheduler->unscheduleAllForTarget(this);
    forEachChild(_children, [](Node* child) { child->cleanup(); });
}

// ---------------------------------------------------------------------------
// Services

void Node::setScheduler(Scheduler* scheduler) {
    if (scheduler == _scheduler) return;
    // Schedules are dropped, not carried over to the new scheduler. This has to come before the
    // release, while the old one is surely still alive.
    if (_scheduler) _scheduler->unscheduleAllForTarget(this);
    if (scheduler) scheduler->retain();
    if (_scheduler) _scheduler->release();
    _scheduler = scheduler;
}

void Node::setActionManager(ActionManager* actionManager) {
    if (actionManager == _actionManager) return;
    // Running actions end here too; they do not move to the new manager.
    if (_actionManager) _actionManager->removeAllActionsFromTarget(this);
    if (actionManager) actionManager->retain();
    if (_actionManager) _actionManager->release();
    _actionManager = actionManager;
}

void Node::setEventDispatcher(EventDispatcher* dispatcher) {
    if (dispatcher == _eventDispatcher) return;
    // Listeners stay behind as well and must be registered again with the new dispatcher.
    if (_eventDispatcher) _eventDispatcher->removeEventListenersForTarget(this, false);
    if (dispatcher) dispatcher->retain();
    if (_eventDispatcher) _eventDispatcher->release();
    _eventDispatcher = dispatcher;
}

Action* Node::runAction(Action* action) {
    // An action given to a node that is not running starts paused, and resume() in onEnter() sets
    // it going.
    _actionManager->addAction(action, this, !_running);
    return action;
}

void Node::stopAllActions() { _actionManager->removeAllActionsFromTarget(this); }

void Node::stopActionByTag(int tag) { _actionManager->removeActionByTag(tag, this); }

void Node::scheduleUpdate() { scheduleUpdateWithPriority(0); }

void Node::scheduleUpdateWithPriority(int priority) {
    _scheduler->scheduleUpdate(this, priority, !_running);
}

void Node::unscheduleUpdate() { _scheduler->unscheduleUpdate(this); }

// Affects this node alone. On exit each child pauses itself in its own onExit(), so a direct call
// leaves the children active.
void Node::pause() {
    _scheduler->pauseTarget(this);
    _actionManager->pauseTarget(this);
    _eventDispatcher->pauseEventListenersForTarget(this, false);
}

void Node::resume() {
    _scheduler->resumeTarget(this);
    _actionManager->resumeTarget(this);
    _eventDispatcher->resumeEventListenersForTarget(this, false);
}

void Node::update(float delta) {
    // The components get their time only from here, so an override of update() has to call this
    // one to keep them going.
    if (_componentContainer && !_componentContainer->isEmpty())
        _componentContainer->visit(delta);
}

// ---------------------------------------------------------------------------
// Components

bool Node::addComponent(Component* component) {
    // The container is made on first use; until then the remove methods return false.
    if (!_componentContainer) _componentContainer = new ComponentContainer(this);
    return _componentContainer->add(component);
}

bool Node::removeComponent(const std::string& name) {
    return _componentContainer && _componentContainer->remove(name);
}

bool Node::removeComponent(Component* component) {
    return _componentContainer && _componentContainer->remove(component);
}

void Node::removeAllComponents() {
    // The emptied container stays for later adds and is deleted by the destructor.
    if (_componentContainer) _componentContainer->removeAll();
}

}  // namespace ge
