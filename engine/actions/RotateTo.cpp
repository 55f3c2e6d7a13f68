#include "actions/RotateTo.h"

#include <cmath>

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
    start = start > 0.0f ? std::fmod(start, 360.0f) : std::fmod(start, -360.0f);
    diff = destination - start;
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
    if (_is3D) {
        _startAngle = target->getRotation3D();
    } else {
        _startAngle.x = target->getRotationSkewX();
        _startAngle.y = target->getRotationSkewY();
    }
    calculateAngles(_startAngle.x, _diffAngle.x, _dstAngle.x);
    calculateAngles(_startAngle.y, _diffAngle.y, _dstAngle.y);
    calculateAngles(_startAngle.z, _diffAngle.z, _dstAngle.z);
}

void RotateTo::update(float t) {
    if (!_target) return;
    if (_is3D) {
        _target->setRotation3D(Vec3(_startAngle.x + _diffAngle.x * t,
                                    _startAngle.y + _diffAngle.y * t,
                                    _startAngle.z + _diffAngle.z * t));
    } else if (_startAngle.x == _startAngle.y && _diffAngle.x == _diffAngle.y) {
        _target->setRotation(_startAngle.x + _diffAngle.x * t);
    } else {
        _target->setRotationSkewX(_startAngle.x + _diffAngle.x * t);
        _target->setRotationSkewY(_startAngle.y + _diffAngle.y * t);
    }
}

}  // namespace ge
