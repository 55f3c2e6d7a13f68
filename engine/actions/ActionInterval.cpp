/*
 * Turns frame times into a clamped progress that subclasses apply in update.
 */
#include "actions/ActionInterval.h"

#include <algorithm>
#include <cfloat>

namespace ge {

bool ActionInterval::initWithDuration(float d) {
    // With duration 0, isDone would hold right after the first step, which applies only progress
    // 0; FLT_EPSILON leaves room for a second step that applies 1.
    _duration = d == 0.0f ? FLT_EPSILON : d;
    _elapsed = 0.0f;
    _firstTick = true;
    return true;
}

bool ActionInterval::isDone() const { return _elapsed >= _duration; }

void ActionInterval::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    _elapsed = 0.0f;
    _firstTick = true;
}

void ActionInterval::step(float dt) {
    if (_firstTick) {
        _firstTick = false;
        _elapsed = 0.0f;
    } else {
        _elapsed += dt;
    }
    float t = _elapsed / std::max(_duration, FLT_EPSILON);
    if (t < 1.0f && !(t > 0.0f)) {
        t = 0.0f;
    } else {
        t = std::min(t, 1.0f);
    }
    update(t);
}

}  // namespace ge
