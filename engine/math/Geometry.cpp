/*
 * Compares sizes and rectangles within a tolerance and tests points against rectangle edges; once
 * getMaxX falls below getMinX, as with a negative width, no point is inside.
 */
#include "math/Geometry.h"

#include <cmath>

#include "math/MathBase.h"

namespace ge {

const Size Size::ZERO;
const Rect Rect::ZERO;

bool Size::equals(const Size& s) const {
    return std::fabs(width - s.width) < MATH_EQUAL_TOLERANCE &&
           std::fabs(height - s.height) < MATH_EQUAL_TOLERANCE;
}

bool Rect::containsPoint(const Vec2& p) const {
    return p.x >= getMinX() && p.x <= getMaxX() && p.y >= getMinY() && p.y <= getMaxY();
}

bool Rect::equals(const Rect& r) const {
    return origin.equals(r.origin) && size.equals(r.size);
}

}  // namespace ge
