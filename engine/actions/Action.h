#pragma once
// The action protocol: an action changes one target node over time or at
// one instant. The action manager starts it on its target, steps it once per
// frame until it is done, then stops it. Composite and ease actions drive
// their children through update directly.
#include <string>

#include "base/Clonable.h"
#include "base/Ref.h"

namespace ge {

class Node;

class Action : public Ref, public Clonable {
public:
    static constexpr int INVALID_TAG = -1;

    ~Action() override = default;

    // "<Action | Tag = %d" with the tag.
    virtual std::string getDescription() const;
    // A new, autoreleased, unstarted action equal to this one; null here.
    Action* clone() const override { return nullptr; }
    // A new, autoreleased action that plays the change backwards, or null.
    virtual Action* reverse() const { return nullptr; }
    virtual bool isDone() const { return true; }
    // Called once per run before any step.
    virtual void startWithTarget(Node* target);
    // Clears the target; the start target stays.
    virtual void stop();
    // One frame of dt seconds.
    virtual void step(float dt);
    // Applies the state at progress t (0..1, eased progress may leave it).
    virtual void update(float t);

    int getTag() const { return _tag; }
    void setTag(int tag) { _tag = tag; }
    Node* getTarget() const { return _target; }
    void setTarget(Node* target) { _target = target; }
    // The node given to the last start; kept after a stop.
    Node* getStartTarget() const { return _startTarget; }

protected:
    Action() = default;

    Node* _startTarget = nullptr;
    Node* _target = nullptr;
    int _tag = INVALID_TAG;

private:
    Action(const Action&) = delete;
    Action& operator=(const Action&) = delete;
};

// An action with a duration in seconds.
class FiniteTimeAction : public Action {
public:
    float getDuration() const { return _duration; }
    void setDuration(float duration) { _duration = duration; }

    FiniteTimeAction* clone() const override { return nullptr; }
    FiniteTimeAction* reverse() const override { return nullptr; }

protected:
    FiniteTimeAction() = default;

    float _duration = 0.0f;
};

}  // namespace ge
