/*
 * Scales a node to absolute end scales. Start captures the node's scales and the difference on
 * each axis, and update works from those captured values, so scale changes made by others during
 * the run are overwritten.
 */
#include "actions/ScaleTo.h"

#include "scene/Node.h"

namespace ge {

ScaleTo* ScaleTo::make(float duration, float sx, float sy, float sz) {
    auto* action = new ScaleTo();
    action->initWithDuration(duration);
    action->_endScaleX = sx;
    action->_endScaleY = sy;
    action->_endScaleZ = sz;
    action->autorelease();
    return action;
}

ScaleTo* ScaleTo::create(float duration, float s) { return make(duration, s, s, s); }

ScaleTo* ScaleTo::create(float duration, float sx, float sy) {
    return make(duration, sx, sy, 1.0f);
}

// Goes through make because it takes all three end scales; the two-axis create would set z to 1.
ScaleTo* ScaleTo::clone() const { return make(_duration, _endScaleX, _endScaleY, _endScaleZ); }

void ScaleTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (!target) return;
    _startScaleX = target->getScaleX();
    _startScaleY = target->getScaleY();
    _startScaleZ = target->getScaleZ();
    // From 2 to 0.5 the delta is -1.5, so t 0.5 gives 1.25.
    _deltaX = _endScaleX - _startScaleX;
    _deltaY = _endScaleY - _startScaleY;
    _deltaZ = _endScaleZ - _startScaleZ;
}

void ScaleTo::update(float t) {
    if (!_target) return;
    _target->setScaleX(_startScaleX + _deltaX * t);
    _target->setScaleY(_startScaleY + _deltaY * t);
    _target->setScaleZ(_startScaleZ + _deltaZ * t);
}

}  // namespace ge
