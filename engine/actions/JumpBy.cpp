/*
 * Moves a node along a straight delta and adds a parabola in y for each jump. update computes the
 * offset from the progress, shifts the start by whatever others moved the node since the last
 * update, and records the position it wrote for the next comparison.
 */
#include "actions/JumpBy.h"

#include <cmath>

#include "base/Log.h"
#include "scene/Node.h"

namespace ge {

JumpBy* JumpBy::create(float duration, const Vec2& position, float height, int jumps) {
    if (jumps < 0) {
        log("JumpBy::create: %d jumps is negative; moving without jumps", jumps);
        jumps = 0;
    }
    auto* action = new JumpBy();
    action->initWithDuration(duration);
    action->_delta = position;
    action->_height = height;
    action->_jumps = jumps;
    action->autorelease();
    return action;
}

JumpBy* JumpBy::clone() const { return create(_duration, _delta, _height, _jumps); }

JumpBy* JumpBy::reverse() const { return create(_duration, -_delta, _height, _jumps); }

void JumpBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (target) _previousPosition = _startPosition = target->getPosition();
}

void JumpBy::update(float t) {
    if (!_target) return;
    // Progress within the current hop. With 2 jumps, t 0.25 gives 0.5, where 4 * 0.5 * 0.5 = 1
    // reaches the full height; at t 1 it is 0, so the node lands on the delta.
    const float frac = std::fmod(t * static_cast<float>(_jumps), 1.0f);
    const float y = _height * 4.0f * frac * (1.0f - frac) + _delta.y * t;
    const float x = _delta.x * t;

    const Vec2 current = _target->getPosition();
    _startPosition += current - _previousPosition;
    const Vec2 next = _startPosition + Vec2(x, y);
    _target->setPosition(next);
    _previousPosition = next;
}

}  // namespace ge
