/*
 * Moves a node along a delta in proportion to the progress. MoveTo only adds a start step that
 * turns its end position into a delta, and inherits update and reverse. Both rely on
 * _previousPosition holding what was last written, so that a difference found at the next update
 * counts as movement from elsewhere.
 */
#include "actions/MoveBy.h"

#include "scene/Node.h"

namespace ge {

// ---- MoveBy --------------------------------------------------------------

MoveBy* MoveBy::create(float duration, const Vec2& deltaPosition) {
    auto* action = new MoveBy();
    action->initWithDuration(duration);
    action->_positionDelta = deltaPosition;
    action->autorelease();
    return action;
}

MoveBy* MoveBy::clone() const { return create(_duration, _positionDelta); }

MoveBy* MoveBy::reverse() const { return create(_duration, -_positionDelta); }

void MoveBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (target) _previousPosition = _startPosition = target->getPosition();
}

void MoveBy::update(float t) {
    if (!_target) return;
    const Vec2 current = _target->getPosition();
    // If the last update wrote x 10 and the node is now at 13, the start shifts by 3 and the
    // offset is added on top.
    _startPosition += current - _previousPosition;
    const Vec2 next = _startPosition + _positionDelta * t;
    _target->setPosition(next);
    _previousPosition = next;
}

// ---- MoveTo --------------------------------------------------------------

MoveTo* MoveTo::create(float duration, const Vec2& position) {
    auto* action = new MoveTo();
    action->initWithDuration(duration);
    action->_endPosition = position;
    action->autorelease();
    return action;
}

MoveTo* MoveTo::clone() const { return create(_duration, _endPosition); }

void MoveTo::startWithTarget(Node* target) {
    MoveBy::startWithTarget(target);
    // The delta is fixed here, so other moves during the run shift the end point too.
    if (target) _positionDelta = _endPosition - target->getPosition();
}

}  // namespace ge
