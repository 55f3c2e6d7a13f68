#include "actions/RotateBy.h"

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
    if (_is3D) {
        _startAngle = target->getRotation3D();
    } else {
        _startAngle.x = target->getRotationSkewX();
        _startAngle.y = target->getRotationSkewY();
    }
}

void RotateBy::update(float t) {
    if (!_target) return;
    if (_is3D) {
        _target->setRotation3D(Vec3(_startAngle.x + _deltaAngle.x * t,
                                    _startAngle.y + _deltaAngle.y * t,
                                    _startAngle.z + _deltaAngle.z * t));
    } else if (_startAngle.x == _startAngle.y && _deltaAngle.x == _deltaAngle.y) {
        _target->setRotation(_startAngle.x + _deltaAngle.x * t);
    } else {
        _target->setRotationSkewX(_startAngle.x + _deltaAngle.x * t);
        _target->setRotationSkewY(_startAngle.y + _deltaAngle.y * t);
    }
}

}  // namespace ge
