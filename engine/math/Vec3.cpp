/*
 * Implements difference, cross product, length and in-place normalisation, from which
 * Mat4::createLookAt builds its axes.
 */
#include "math/Vec3.h"

#include <cmath>

#include "math/MathBase.h"
#include "math/MathUtil.h"

namespace ge {

void Vec3::subtract(const Vec3& a, const Vec3& b, Vec3* dst) {
    dst->x = a.x - b.x;
    dst->y = a.y - b.y;
    dst->z = a.z - b.z;
}

void Vec3::cross(const Vec3& a, const Vec3& b, Vec3* dst) {
    const float va[3] = {a.x, a.y, a.z};
    const float vb[3] = {b.x, b.y, b.z};
    float out[3];
    MathUtil::crossVec3(va, vb, out);
    dst->set(out[0], out[1], out[2]);
}

float Vec3::length() const { return std::sqrt(x * x + y * y + z * z); }

void Vec3::normalize() {
    // n is in turn the squared length, the length and its reciprocal.
    float n = x * x + y * y + z * z;
    if (n == 1.0f) return;
    n = std::sqrt(n);
    // A zero vector stays zero instead of becoming NaN.
    if (n < MATH_TOLERANCE) return;
    n = 1.0f / n;
    x *= n;
    y *= n;
    z *= n;
}

}  // namespace ge
