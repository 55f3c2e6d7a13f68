/*
 * Keeps a finger's start, previous and current view points, and converts the current one to scene
 * coordinates when asked.
 */
#include "base/Touch.h"

#include "base/Services.h"

namespace ge {

void Touch::setTouchInfo(int id, float x, float y) {
    _id = id;
    _prevPoint = _point;
    _point.x = x;
    _point.y = y;
    if (!_startPointCaptured) {
        _startPoint = _point;
        _prevPoint = _point;
        _startPointCaptured = true;
    }
}

Vec2 Touch::getLocation() const {
    return Services::getInstance()->convertToGL(_point);
}

}  // namespace ge
