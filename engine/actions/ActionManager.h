#pragma once
// Runs the actions of nodes. The director owns the one manager and schedules
// its update as the first per-frame callback of every frame.
//
// Each target with actions has one element in a table keyed by the target
// pointer (iterated in insertion order); the element retains the target and
// holds the target's actions in a retained array. Actions and callbacks may
// add and remove actions while update is stepping them: an action removed
// during its own step is kept alive until the step returns, and an element
// emptied during its own turn lives until its turn ends.
//
// Main thread only.
#include <cstddef>

#include "base/Ref.h"

namespace ge {

class Action;
class Node;

class ActionManager : public Ref {
public:
    struct HashElement;

    ActionManager();
    ~ActionManager() override;

    // Appends the action (retained) to the target's actions and starts it on
    // the target at once. paused applies only when the target had no actions
    // yet. The action is not checked for being there already.
    void addAction(Action* action, Node* target, bool paused);
    // Drops the first occurrence of the action from its start target's
    // actions; nothing when it is not there. The action is not stopped.
    void removeAction(Action* action);
    // Drops the first action of the target with that tag (not stopped).
    void removeActionByTag(int tag, Node* target);
    // Drops every action of the target (none is stopped).
    void removeAllActionsFromTarget(Node* target);

    // Paused targets are skipped whole by update; their actions keep their
    // progress. Nothing for a target without actions.
    void pauseTarget(Node* target);
    void resumeTarget(Node* target);

    // Steps every action of every unpaused target once; stops and drops the
    // actions that are done.
    void update(float dt);

protected:
    void removeActionAtIndex(std::ptrdiff_t index, HashElement* element);
    void deleteHashElement(HashElement* element);
    // Makes sure the element's action array exists and has room for one more.
    bool actionAllocWithHashElement(HashElement* element);

private:
    ActionManager(const ActionManager&) = delete;
    ActionManager& operator=(const ActionManager&) = delete;

    HashElement* findElement(const Node* target) const;
    Node* unlinkElement(HashElement* element);

    HashElement* _targets = nullptr;
    HashElement* _currentTarget = nullptr;
    bool _currentTargetSalvaged = false;
};

}  // namespace ge
