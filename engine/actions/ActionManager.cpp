#include "actions/ActionManager.h"

#include <cstdlib>

#include "actions/Action.h"
#include "base/Log.h"
#include "base/ObjectArray.h"
#include "scene/Node.h"

#define uthash_fatal(msg) std::exit(-1)
#include <uthash.h>

namespace ge {

// One per target with actions; allocated zeroed, freed by the manager.
struct ActionManager::HashElement {
    ObjectArray* actions;  // retained actions, made on the first add
    Node* target;          // retained while the element exists
    std::ptrdiff_t actionIndex;
    Action* currentAction;       // the action being stepped
    bool currentActionSalvaged;  // removed during its own step; retained once extra
    bool paused;
    UT_hash_handle hh;
};

namespace {
constexpr std::ptrdiff_t kFirstCapacity = 4;
}  // namespace

ActionManager::ActionManager() = default;

// Drops every target's actions, one element at a time from the first, so
// elements that the releases delete meanwhile are never visited.
ActionManager::~ActionManager() {
    while (_targets) deleteHashElement(_targets);
}

ActionManager::HashElement* ActionManager::findElement(const Node* target) const {
    HashElement* element = nullptr;
    HASH_FIND_PTR(_targets, &target, element);
    return element;
}

bool ActionManager::actionAllocWithHashElement(HashElement* element) {
    if (!element->actions) {
        element->actions = ObjectArray::create(kFirstCapacity);
        return element->actions != nullptr;
    }
    if (element->actions->num == element->actions->max) {
        return element->actions->doubleCapacity();
    }
    return true;
}

void ActionManager::addAction(Action* action, Node* target, bool paused) {
    if (!action || !target) {
        log("ActionManager::addAction: %s is null; nothing added",
            action ? "the target" : "the action");
        return;
    }
    HashElement* element = findElement(target);
    if (!element) {
        element = static_cast<HashElement*>(std::calloc(1, sizeof(HashElement)));
        if (!element) {
            log("ActionManager::addAction: out of memory");
            return;
        }
        element->paused = paused;
        element->target = target;
        target->retain();
        HASH_ADD_PTR(_targets, target, element);
    }
    if (!actionAllocWithHashElement(element)) {
        log("ActionManager::addAction: out of memory");
        if (element->actions == nullptr || element->actions->num == 0) {
            if (element == _currentTarget) {
                _currentTargetSalvaged = true;
            } else {
                deleteHashElement(element);
            }
        }
        return;
    }
    element->actions->append(action);
    action->startWithTarget(target);
}

void ActionManager::removeAction(Action* action) {
    if (!action) return;
    HashElement* element = findElement(action->getStartTarget());
    if (!element || !element->actions) return;
    std::ptrdiff_t index = element->actions->indexOf(action);
    if (index != -1) removeActionAtIndex(index, element);
}

void ActionManager::removeActionByTag(int tag, Node* target) {
    if (!target) return;
    HashElement* element = findElement(target);
    if (!element || !element->actions) return;
    for (std::ptrdiff_t i = 0; i < element->actions->num; ++i) {
        auto* action = static_cast<Action*>(element->actions->arr[i]);
        if (action->getTag() == tag && action->getStartTarget() == target) {
            removeActionAtIndex(i, element);
            return;
        }
    }
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
    if (!target) return;
    HashElement* element = findElement(target);
    if (!element) return;
    if (element->currentAction && !element->currentActionSalvaged && element->actions &&
        element->actions->contains(element->currentAction)) {
        element->currentAction->retain();
        element->currentActionSalvaged = true;
    }
    if (element == _currentTarget) {
        if (element->actions) element->actions->removeAll();
        _currentTargetSalvaged = true;
    } else {
        deleteHashElement(element);
    }
}

// The action is released last, once the bookkeeping is done, so whatever
// its destruction sets off finds the table consistent.
void ActionManager::removeActionAtIndex(std::ptrdiff_t index, HashElement* element) {
    auto* action = static_cast<Action*>(element->actions->arr[index]);
    if (action == element->currentAction && !element->currentActionSalvaged) {
        action->retain();
        element->currentActionSalvaged = true;
    }
    element->actions->removeAt(index, false);
    if (element->actionIndex >= index) element->actionIndex--;
    if (element->actions->num == 0) {
        if (element == _currentTarget) {
            _currentTargetSalvaged = true;
        } else {
            deleteHashElement(element);
        }
    }
    if (action) action->release();
}

void ActionManager::deleteHashElement(HashElement* element) {
    if (Node* target = unlinkElement(element)) target->release();
}

// Unlinks the element first, then releases the actions left and frees it;
// the target is handed back unreleased.
Node* ActionManager::unlinkElement(HashElement* element) {
    HASH_DEL(_targets, element);
    Node* target = element->target;
    ObjectArray::destroy(&element->actions);
    std::free(element);
    return target;
}

void ActionManager::pauseTarget(Node* target) {
    if (HashElement* element = findElement(target)) element->paused = true;
}

void ActionManager::resumeTarget(Node* target) {
    if (HashElement* element = findElement(target)) element->paused = false;
}

void ActionManager::update(float dt) {
    // The target of an element deleted at the end of its turn is released
    // only once the next element is current, so nothing its release sets off
    // can delete the element the loop moves to.
    Node* targetToRelease = nullptr;
    for (HashElement* element = _targets; element != nullptr;) {
        _currentTarget = element;
        _currentTargetSalvaged = false;
        if (targetToRelease) {
            targetToRelease->release();
            targetToRelease = nullptr;
        }

        if (!element->paused && element->actions) {
            for (element->actionIndex = 0; element->actionIndex < element->actions->num;
                 ++element->actionIndex) {
                auto* action = static_cast<Action*>(element->actions->arr[element->actionIndex]);
                element->currentAction = action;
                if (!action) continue;

                element->currentActionSalvaged = false;
                action->step(dt);
                if (element->currentActionSalvaged) {
                    // Removed during its own step: undo the salvage.
                    element->currentAction = nullptr;
                    action->release();
                } else if (action->isDone()) {
                    action->stop();
                    element->currentAction = nullptr;
                    if (element->currentActionSalvaged) {
                        // Removed during its own stop.
                        action->release();
                    } else {
                        removeAction(action);
                    }
                }
                element->currentAction = nullptr;
            }
        }

        HashElement* next = static_cast<HashElement*>(element->hh.next);
        if (_currentTargetSalvaged && (!element->actions || element->actions->num == 0)) {
            targetToRelease = unlinkElement(element);
        }
        element = next;
    }
    _currentTarget = nullptr;
    if (targetToRelease) targetToRelease->release();
}

}  // namespace ge
