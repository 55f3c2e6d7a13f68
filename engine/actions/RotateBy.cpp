/*
 * Turns a node by a fixed amount measured from the angles it has at the start. The create
 * overloads all lead to make, which stores the delta and whether it applies to the 3D rotation or
 * the skew angles. Start reads and update writes with that same flag, so both use one
 * representation.
 */
#include "actions/RotateBy.h"

#include "actions/RotationAngles.h"
#include "scene/Node.h"

namespace ge {

RotateBy* RotateBy::make(float duration, bool is3D, const Vec3& delta) {
    auto* action = new RotateBy();
    action->initWithDuration(duration);
    action->_is3D = is3D;
    action->_deltaAngle = delta;
    action->autorelease();
    return action;
}

RotateBy* RotateBy::create(float duration, float angle) {
    // Equal x and y let the node be set with one rotation, provided its start angles agree too.
    return make(duration, false, Vec3(angle, angle, 0.0f));
}

RotateBy* RotateBy::create(float duration, float angleX, float angleY) {
    return make(duration, false, Vec3(angleX, angleY, 0.0f));
}

RotateBy* RotateBy::create(float duration, const Vec3& angles) {
    return make(duration, true, angles);
}

RotateBy* RotateBy::clone() const { return make(_duration, _is3D, _deltaAngle); }

RotateBy* RotateBy::reverse() const {
    return make(_duration, _is3D, Vec3(-_deltaAngle.x, -_deltaAngle.y, -_deltaAngle.z));
}

void RotateBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (!target) return;
    _startAngle = readRotationAngles(*target, _is3D);
}

void RotateBy::update(float t) {
    // Worked from the start angles each time, so rotation changes made by others during the run
    // are overwritten.
    if (_target) applyRotationAngles(*_target, _is3D, _startAngle, _deltaAngle, t);
}

}  // namespace ge
