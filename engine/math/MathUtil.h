#pragma once
// The plain float-array kernels behind the matrix and vector types. Matrices
// are 16 floats in column-major order. Every output may alias an input.

namespace ge {

struct MathUtil {
    // dst = m * scalar, element by element.
    static void multiplyMatrix(const float* m, float scalar, float* dst);
    // dst = m1 x m2.
    static void multiplyMatrix(const float* m1, const float* m2, float* dst);
    static void transposeMatrix(const float* m, float* dst);
    // dst[0..2] = the first three components of m x (x, y, z, w).
    static void transformVec4(const float* m, float x, float y, float z, float w, float* dst);
    // dst[0..3] = m x v[0..3].
    static void transformVec4(const float* m, const float* v, float* dst);
    // dst = v1 x v2.
    static void crossVec3(const float* v1, const float* v2, float* dst);
};

}  // namespace ge
