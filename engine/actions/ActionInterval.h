#pragma once
// The base of every timed action: a duration and the time elapsed since the
// first step. Each step turns the elapsed time into a progress t in 0..1 and
// applies it with update; the time step of the first step after a start is
// discarded, so a run always begins at progress 0.
#include "actions/Action.h"

namespace ge {

class ActionInterval : public FiniteTimeAction {
public:
    float getElapsed() const { return _elapsed; }

    // Duration d (FLT_EPSILON when d is exactly 0), rewound; returns true.
    bool initWithDuration(float d);

    ActionInterval* clone() const override { return nullptr; }
    ActionInterval* reverse() const override { return nullptr; }
    bool isDone() const override;
    // Rewinds: elapsed 0, first tick pending.
    void startWithTarget(Node* target) override;
    void step(float dt) override;

protected:
    ActionInterval() = default;

    float _elapsed = 0.0f;
    bool _firstTick = true;
};

}  // namespace ge
