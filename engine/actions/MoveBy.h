#pragma once
// Moves the target by a delta (MoveBy) or to a position (MoveTo). The moves
// stack: whatever else moved the node since the last update (another move
// action, a direct setPosition) is carried along instead of being undone.
#include "actions/ActionInterval.h"
#include "math/Vec2.h"

namespace ge {

class MoveBy : public ActionInterval {
public:
    static MoveBy* create(float duration, const Vec2& deltaPosition);

    MoveBy* clone() const override;
    // A MoveBy of the negated delta over the same duration.
    MoveBy* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    MoveBy() = default;

    Vec2 _positionDelta;
    Vec2 _startPosition;
    Vec2 _previousPosition;
};

// The delta is taken from the position at each start; the reverse is the
// MoveBy of the negated delta of the last start (zero before any start).
class MoveTo : public MoveBy {
public:
    static MoveTo* create(float duration, const Vec2& position);

    MoveTo* clone() const override;
    void startWithTarget(Node* target) override;

protected:
    MoveTo() = default;

    Vec2 _endPosition;
};

}  // namespace ge
