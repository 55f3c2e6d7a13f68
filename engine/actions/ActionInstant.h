#pragma once
// Actions that do one thing to their target in a single update and are then
// done: show, hide, remove from the parent, place. The progress given to
// update is ignored, so an instant action acts in full whenever it is
// updated; run directly on a node it acts in the next action-manager update
// and is dropped in that same update.
#include "actions/Action.h"
#include "math/Vec2.h"

namespace ge {

class ActionInstant : public FiniteTimeAction {
public:
    ActionInstant* clone() const override { return nullptr; }
    ActionInstant* reverse() const override { return nullptr; }
    bool isDone() const override { return true; }
    // Updates with 1.
    void step(float dt) override;

protected:
    ActionInstant() = default;
};

// Makes the target visible.
class Show : public ActionInstant {
public:
    static Show* create();

    Show* clone() const override;
    // A Hide.
    ActionInstant* reverse() const override;
    void update(float t) override;

protected:
    Show() = default;
};

// Makes the target invisible.
class Hide : public ActionInstant {
public:
    static Hide* create();

    Hide* clone() const override;
    // A Show.
    ActionInstant* reverse() const override;
    void update(float t) override;

protected:
    Hide() = default;
};

// Removes the target from its parent; with cleanup the target's actions
// (this one included, kept alive until its step returns) and scheduled
// callbacks go too.
class RemoveSelf : public ActionInstant {
public:
    static RemoveSelf* create(bool isNeedCleanUp);

    RemoveSelf* clone() const override;
    RemoveSelf* reverse() const override;
    void update(float t) override;

protected:
    RemoveSelf() = default;

    bool _isNeedCleanUp = true;
};

// Puts the target at a position.
class Place : public ActionInstant {
public:
    static Place* create(const Vec2& position);

    Place* clone() const override;
    // The same placement.
    Place* reverse() const override;
    void update(float t) override;

protected:
    Place() = default;

    Vec2 _position;
};

}  // namespace ge
