/*
 * Supplies the matrix tests with expected values and comparisons that do not call the Mat4
 * operations under test. Only the Mat4 constructor and the raw elements m are used, with element 4
 * * c + r as row r of column c. The references compute in double, and those returning a matrix
 * round to float at the end.
 */
#pragma once
// Independent double-precision references for the matrix tests.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "math/Mat4.h"
#include "math/Quaternion.h"

namespace ge {
namespace test {

// The parameter is a reference to an array of exactly 16 floats, so a shorter one does not
// compile.
inline Mat4 matFrom(const float (&v)[16]) { return Mat4(v); }

// dst = a x b in double precision, column-major.
inline Mat4 refMultiply(const Mat4& a, const Mat4& b) {
    float out[16];
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) {
            // Row r of a times column c of b, rounded once after the whole sum.
            double s = 0;
            for (int k = 0; k < 4; ++k) s += double(a.m[4 * k + r]) * b.m[4 * c + k];
            out[4 * c + r] = float(s);
        }
    return Mat4(out);
}

// Determinant by Gaussian elimination with partial pivoting.
inline double refDeterminant(const Mat4& m) {
    double a[4][4];
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) a[r][c] = m.m[4 * c + r];
    double det = 1;
    for (int i = 0; i < 4; ++i) {
        int p = i;
        for (int r = i + 1; r < 4; ++r)
            if (std::fabs(a[r][i]) > std::fabs(a[p][i])) p = r;
        // p holds the largest remaining entry of the column, so a zero here means the whole rest
        // is zero and the matrix is singular.
        if (a[p][i] == 0) return 0;
        if (p != i) {
            for (int c = 0; c < 4; ++c) std::swap(a[i][c], a[p][c]);
            // Each row exchange flips the sign of the determinant.
            det = -det;
        }
        det *= a[i][i];
        for (int r = i + 1; r < 4; ++r) {
            const double f = a[r][i] / a[i][i];
            for (int c = i; c < 4; ++c) a[r][c] -= f * a[i][c];
        }
    }
    return det;
}

// Rotation about a unit axis by angle radians (Rodrigues' formula).
inline Mat4 rotationMatrix(double ax, double ay, double az, double angle) {
    // The axis is not normalised here, so the caller must pass unit length. A quarter turn about z
    // gives c = 0, s = 1, t = 1, which sends x to y.
    const double c = std::cos(angle), s = std::sin(angle), t = 1 - c;
    const float v[16] = {float(t * ax * ax + c),      float(t * ax * ay + s * az), float(t * ax * az - s * ay), 0,
                         float(t * ax * ay - s * az), float(t * ay * ay + c),      float(t * ay * az + s * ax), 0,
                         float(t * ax * az + s * ay), float(t * ay * az - s * ax), float(t * az * az + c),      0,
                         0, 0, 0, 1};
    return Mat4(v);
}

inline Mat4 scaleMatrix(float x, float y, float z) {
    const float v[16] = {x, 0, 0, 0, 0, y, 0, 0, 0, 0, z, 0, 0, 0, 0, 1};
    return Mat4(v);
}

inline Mat4 translationMatrix(float x, float y, float z) {
    const float v[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1};
    return Mat4(v);
}

inline ::testing::AssertionResult matNear(const Mat4& a, const Mat4& b, float tol) {
    for (int i = 0; i < 16; ++i) {
        // Written as a negated <= so that a NaN difference counts as a mismatch.
        if (!(std::fabs(a.m[i] - b.m[i]) <= tol))
            return ::testing::AssertionFailure() << "element " << i << ": " << a.m[i] << " vs " << b.m[i];
    }
    return ::testing::AssertionSuccess();
}

inline bool bitwiseEqual(const Mat4& a, const Mat4& b) {
    // Stricter than ==: 0 and -0 differ, while NaNs with equal bits match.
    return std::memcmp(a.m, b.m, sizeof(a.m)) == 0;
}

}  // namespace test
}  // namespace ge
