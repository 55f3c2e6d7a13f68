/*
 * Computes length, unit vector and tolerant equality for 2D vectors.
 */
#include "math/Vec2.h"

#include <cmath>

#include "math/MathBase.h"

namespace ge {

const Vec2 Vec2::ZERO;

float Vec2::length() const { return std::sqrt(x * x + y * y); }

Vec2 Vec2::getNormalized() const {
    Vec2 v(*this);
    float n = x * x + y * y;
    // Compares the squared length, which saves the square root.
    if (n == 1.0f) return v;
    n = std::sqrt(n);
    // A zero vector returns here, before the division.
    if (n < MATH_TOLERANCE) return v;
    v.scale(1.0f / n);
    return v;
}

bool Vec2::equals(const Vec2& v) const {
    return std::fabs(x - v.x) < MATH_EQUAL_TOLERANCE && std::fabs(y - v.y) < MATH_EQUAL_TOLERANCE;
}

}  // namespace ge
