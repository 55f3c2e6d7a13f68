#pragma once
// Tolerances shared by the geometry types.
#include <cfloat>

namespace ge {

// Two components are equal when they differ by strictly less than this.
constexpr float MATH_EQUAL_TOLERANCE = FLT_EPSILON;
// A length or determinant at or below this counts as zero.
constexpr float MATH_TOLERANCE = 2e-37f;

}  // namespace ge
