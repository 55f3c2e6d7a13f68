/*
 * Turns a node to a destination angle. Start reads the current angles and has calculateAngles fold
 * each axis into a start and a difference, which update then interpolates without reading the node
 * again.
 */
#include "actions/RotateTo.h"

#include <cmath>

#include "actions/RotationAngles.h"
#include "scene/Node.h"

namespace ge {

RotateTo* RotateTo::create(float duration, float angle) {
    auto* action = new RotateTo();
    action->initWithDuration(duration);
    action->_dstAngle = Vec3(angle, angle, 0.0f);
    action->autorelease();
    return action;
}

void RotateTo::calculateAngles(float& start, float& diff, float destination) {
    // fmod keeps the sign of its first argument, so 370 becomes 10 and -370 becomes -10.
    start = start > 0.0f ? std::fmod(start, 360.0f) : std::fmod(start, -360.0f);
    diff = destination - start;
    // From 350 to 10 the difference of -340 becomes 20, so the turn carries on through 360 and
    // ends at 370, the same direction as 10.
    if (diff > 180.0f) diff -= 360.0f;
    if (diff < -180.0f) diff += 360.0f;
}

RotateTo* RotateTo::clone() const {
    auto* action = new RotateTo();
    action->initWithDuration(_duration);
    action->_is3D = _is3D;
    action->_dstAngle = _dstAngle;
    action->autorelease();
    return action;
}

void RotateTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (!target) return;
    _startAngle = readRotationAngles(*target, _is3D);
    calculateAngles(_startAngle.x, _diffAngle.x, _dstAngle.x);
    calculateAngles(_startAngle.y, _diffAngle.y, _dstAngle.y);
    calculateAngles(_startAngle.z, _diffAngle.z, _dstAngle.z);
}

void RotateTo::update(float t) {
    if (_target) applyRotationAngles(*_target, _is3D, _startAngle, _diffAngle, t);
}

}  // namespace ge
