#pragma once
// Moves the target by a delta in a number of parabolic hops of a height.
// Stacks with other moves like MoveBy.
#include "actions/ActionInterval.h"
#include "math/Vec2.h"

namespace ge {

class JumpBy : public ActionInterval {
public:
    // A negative number of jumps is taken as 0 (a straight move), with a
    // log line.
    static JumpBy* create(float duration, const Vec2& position, float height, int jumps);

    JumpBy* clone() const override;
    // The negated delta, same height and jumps.
    JumpBy* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    JumpBy() = default;

    Vec2 _startPosition;
    Vec2 _delta;
    float _height = 0.0f;
    int _jumps = 0;
    Vec2 _previousPosition;
};

}  // namespace ge
