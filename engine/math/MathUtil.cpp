/*
 * Provides the float-array arithmetic for matrices and vectors, with SSE paths for the matrix
 * product and the 4-vector transform where the compiler offers them and scalar loops otherwise.
 * Results are held in locals until the inputs have been read, except in the scalar multiple, which
 * handles one element at a time. The SSE loads and stores are the unaligned kind, so callers'
 * arrays need no 16-byte alignment.
 */
#include "math/MathUtil.h"

#include <cstring>

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

namespace ge {

void MathUtil::multiplyMatrix(const float* m, float scalar, float* dst) {
    for (int i = 0; i < 16; ++i) dst[i] = m[i] * scalar;
}

void MathUtil::multiplyMatrix(const float* m1, const float* m2, float* dst) {
    // Column c of the product is m1's columns weighted by column c of m2. Both
    // paths add the four products in the same order, so they agree bit for bit.
#if defined(__SSE__)
    const __m128 c0 = _mm_loadu_ps(m1), c1 = _mm_loadu_ps(m1 + 4);
    const __m128 c2 = _mm_loadu_ps(m1 + 8), c3 = _mm_loadu_ps(m1 + 12);
    __m128 out[4];
    for (int c = 0; c < 4; ++c) {
        const float* col = m2 + 4 * c;
        // Starts with m1's first column times its weight; the next lines add the other three.
        __m128 acc = _mm_mul_ps(c0, _mm_set1_ps(col[0]));
        acc = _mm_add_ps(acc, _mm_mul_ps(c1, _mm_set1_ps(col[1])));
        acc = _mm_add_ps(acc, _mm_mul_ps(c2, _mm_set1_ps(col[2])));
        out[c] = _mm_add_ps(acc, _mm_mul_ps(c3, _mm_set1_ps(col[3])));
    }
    for (int c = 0; c < 4; ++c) _mm_storeu_ps(dst + 4 * c, out[c]);
#else
    // Each product column needs all of m1, so writing directly to dst would spoil the later
    // columns when dst is m1.
    float out[16];
    for (int c = 0; c < 4; ++c) {
        const float* col = m2 + 4 * c;
        for (int r = 0; r < 4; ++r) {
            out[4 * c + r] = m1[r] * col[0] + m1[4 + r] * col[1] + m1[8 + r] * col[2] +
                             m1[12 + r] * col[3];
        }
    }
    std::memcpy(dst, out, sizeof(out));
#endif
}

void MathUtil::transposeMatrix(const float* m, float* dst) {
    // Transposing in place without this buffer would overwrite elements not yet read; m[12], for
    // example, lands in slot 3.
    float out[16];
    for (int c = 0; c < 4; ++c) {
        for (int r = 0; r < 4; ++r) out[4 * r + c] = m[4 * c + r];
    }
    std::memcpy(dst, out, sizeof(out));
}

// Writes only three floats, so dst may be a three-element array.
void MathUtil::transformVec4(const float* m, float x, float y, float z, float w, float* dst) {
    const float rx = m[0] * x + m[4] * y + m[8] * z + m[12] * w;
    const float ry = m[1] * x + m[5] * y + m[9] * z + m[13] * w;
    const float rz = m[2] * x + m[6] * y + m[10] * z + m[14] * w;
    dst[0] = rx;
    dst[1] = ry;
    dst[2] = rz;
}

void MathUtil::transformVec4(const float* m, const float* v, float* dst) {
#if defined(__SSE__)
    __m128 acc = _mm_mul_ps(_mm_loadu_ps(m), _mm_set1_ps(v[0]));
    acc = _mm_add_ps(acc, _mm_mul_ps(_mm_loadu_ps(m + 4), _mm_set1_ps(v[1])));
    acc = _mm_add_ps(acc, _mm_mul_ps(_mm_loadu_ps(m + 8), _mm_set1_ps(v[2])));
    acc = _mm_add_ps(acc, _mm_mul_ps(_mm_loadu_ps(m + 12), _mm_set1_ps(v[3])));
    // Stored last, after v has been read, so dst may be v.
    _mm_storeu_ps(dst, acc);
#else
    const float x = v[0], y = v[1], z = v[2], w = v[3];
    float out[4];
    for (int r = 0; r < 4; ++r) out[r] = m[r] * x + m[4 + r] * y + m[8 + r] * z + m[12 + r] * w;
    std::memcpy(dst, out, sizeof(out));
#endif
}

// Right-handed: (1, 0, 0) x (0, 1, 0) gives (0, 0, 1).
void MathUtil::crossVec3(const float* v1, const float* v2, float* dst) {
    const float x = v1[1] * v2[2] - v1[2] * v2[1];
    const float y = v1[2] * v2[0] - v1[0] * v2[2];
    const float z = v1[0] * v2[1] - v1[1] * v2[0];
    dst[0] = x;
    dst[1] = y;
    dst[2] = z;
}

}  // namespace ge
