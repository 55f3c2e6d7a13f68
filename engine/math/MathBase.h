#pragma once
// Tolerances shared by the geometry types, and the degree in radians.
#include <cfloat>

namespace ge {

// Two components are equal when they differ by strictly less than this.
constexpr float MATH_EQUAL_TOLERANCE = FLT_EPSILON;
// A length or determinant at or below this counts as zero.
constexpr float MATH_TOLERANCE = 2e-37f;

// Rotations are given in degrees; the trigonometry takes radians.
constexpr float kDegreesToRadians = 0.017453292f;

}  // namespace ge
