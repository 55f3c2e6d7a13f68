/*
 * Implements column-major matrix algebra on the MathUtil array kernels: products, inversion,
 * splitting into scale, rotation and translation, and building projection, view and rotation
 * matrices. The determinant and the inverse share one set of 2 x 2 minors, and decompose reads
 * mirroring from the determinant's sign. In-place products and transposes work because the kernels
 * buffer their results before storing them. The create functions overwrite all of dst, except that
 * createPerspective may return early.
 */
#include "math/Mat4.h"

#include <cmath>
#include <cstring>

#include "math/MathBase.h"
#include "math/MathUtil.h"
#include "math/Quaternion.h"

namespace ge {

// The constexpr constructor gives this its value at constant initialisation, so it can be copied
// even from another file's static initialiser.
const Mat4 Mat4::IDENTITY;

namespace {

// The twelve 2 x 2 minors shared by the determinant and the inverse.
struct Minors {
    // Minors of columns 0 and 1, for the row pairs 01, 02, 03, 12, 13 and 23 in that order.
    float a0, a1, a2, a3, a4, a5;
    // The same row pairs, taken from columns 2 and 3.
    float b0, b1, b2, b3, b4, b5;

    explicit Minors(const float* m)
        : a0(m[0] * m[5] - m[1] * m[4]),
          a1(m[0] * m[6] - m[2] * m[4]),
          a2(m[0] * m[7] - m[3] * m[4]),
          a3(m[1] * m[6] - m[2] * m[5]),
          a4(m[1] * m[7] - m[3] * m[5]),
          a5(m[2] * m[7] - m[3] * m[6]),
          b0(m[8] * m[13] - m[9] * m[12]),
          b1(m[8] * m[14] - m[10] * m[12]),
          b2(m[8] * m[15] - m[11] * m[12]),
          b3(m[9] * m[14] - m[10] * m[13]),
          b4(m[9] * m[15] - m[11] * m[13]),
          b5(m[10] * m[15] - m[11] * m[14]) {}

    // Laplace expansion: each a minor meets the b minor of the two remaining rows, so a0 (rows 0
    // and 1) pairs with b5 (rows 2 and 3).
    float determinant() const {
        return a0 * b5 - a1 * b4 + a2 * b3 + a3 * b2 - a4 * b1 + a5 * b0;
    }
};

}  // namespace

void Mat4::set(const float* values) { std::memcpy(m, values, sizeof(m)); }

void Mat4::multiply(const Mat4& n) { MathUtil::multiplyMatrix(m, n.m, m); }

void Mat4::multiply(const Mat4& m1, const Mat4& m2, Mat4* dst) {
    MathUtil::multiplyMatrix(m1.m, m2.m, dst->m);
}

// Row r reads only its own four elements, so the update can run in place. Row 3 is included, which
// keeps the result right for projection matrices too.
void Mat4::translate(float x, float y, float z) {
    // Only the last column changes: it becomes m x (x, y, z, 1).
    for (int r = 0; r < 4; ++r) m[12 + r] = m[r] * x + m[4 + r] * y + m[8 + r] * z + m[12 + r];
}

void Mat4::transpose() { MathUtil::transposeMatrix(m, m); }

// With w = 1 the translation applies, with w = 0 it drops out. The fourth component of the product
// is not computed, so there is no perspective divide.
void Mat4::transformVector(float x, float y, float z, float w, Vec3* dst) const {
    float out[3];
    MathUtil::transformVec4(m, x, y, z, w, out);
    dst->set(out[0], out[1], out[2]);
}

void Mat4::transformVector(Vec4* v) const { transformVector(*v, v); }

void Mat4::transformVector(const Vec4& v, Vec4* dst) const {
    const float in[4] = {v.x, v.y, v.z, v.w};
    float out[4];
    MathUtil::transformVec4(m, in, out);
    dst->set(out[0], out[1], out[2], out[3]);
}

float Mat4::determinant() const { return Minors(m).determinant(); }

bool Mat4::inverse() {
    const Minors k(m);
    const float det = k.determinant();
    // The bound is absolute, so a uniform scale of 1e-13 (determinant 1e-39) is refused. It also
    // keeps the reciprocal below finite: 1 / 2e-37 is 5e36, within float range.
    if (std::fabs(det) <= MATH_TOLERANCE) return false;

    float adj[16];
    // These are the transposed cofactors. In each column, rows 0 and 1 use the b minors and rows 2
    // and 3 the a minors, so m must stay intact until all sixteen are done. A uniform scale of 2
    // gives adj[0] = 4 and a determinant of 8, hence 0.5.
    adj[0] = m[5] * k.b5 - m[6] * k.b4 + m[7] * k.b3;
    adj[1] = -m[1] * k.b5 + m[2] * k.b4 - m[3] * k.b3;
    adj[2] = m[13] * k.a5 - m[14] * k.a4 + m[15] * k.a3;
    adj[3] = -m[9] * k.a5 + m[10] * k.a4 - m[11] * k.a3;

    adj[4] = -m[4] * k.b5 + m[6] * k.b2 - m[7] * k.b1;
    adj[5] = m[0] * k.b5 - m[2] * k.b2 + m[3] * k.b1;
    adj[6] = -m[12] * k.a5 + m[14] * k.a2 - m[15] * k.a1;
    adj[7] = m[8] * k.a5 - m[10] * k.a2 + m[11] * k.a1;

    adj[8] = m[4] * k.b4 - m[5] * k.b2 + m[7] * k.b0;
    adj[9] = -m[0] * k.b4 + m[1] * k.b2 - m[3] * k.b0;
    adj[10] = m[12] * k.a4 - m[13] * k.a2 + m[15] * k.a0;
    adj[11] = -m[8] * k.a4 + m[9] * k.a2 - m[11] * k.a0;

    adj[12] = -m[4] * k.b3 + m[5] * k.b1 - m[6] * k.b0;
    adj[13] = m[0] * k.b3 - m[1] * k.b1 + m[2] * k.b0;
    adj[14] = -m[12] * k.a3 + m[13] * k.a1 - m[14] * k.a0;
    adj[15] = m[8] * k.a3 - m[9] * k.a1 + m[10] * k.a0;

    MathUtil::multiplyMatrix(adj, 1.0f / det, m);
    return true;
}

Mat4 Mat4::getInversed() const {
    Mat4 r(*this);
    // The answer is dropped here; a caller that must notice a singular matrix has to call
    // inverse() itself.
    r.inverse();
    return r;
}

// The lengths of the first three columns are the scales. Translation and scale are written before
// the rotation is attempted, so they are valid even when the answer is false.
bool Mat4::decompose(Vec3* scale, Quaternion* rotation, Vec3* translation) const {
    if (translation) translation->set(m[12], m[13], m[14]);
    if (!scale && !rotation) return true;

    Vec3 xaxis(m[0], m[1], m[2]);
    Vec3 yaxis(m[4], m[5], m[6]);
    Vec3 zaxis(m[8], m[9], m[10]);
    const float scaleX = xaxis.length();
    const float scaleY = yaxis.length();
    float scaleZ = zaxis.length();
    // A mirrored matrix has no pure rotation, so the flip is charged to z whichever axis was
    // mirrored. diag(-1, 1, 1) yields scale (1, 1, -1) and the rotation diag(-1, 1, -1), a half
    // turn about y, which comes out as the quaternion (0, 1, 0, 0).
    if (determinant() < 0) scaleZ = -scaleZ;
    if (scale) scale->set(scaleX, scaleY, scaleZ);
    if (!rotation) return true;

    if (scaleX < MATH_TOLERANCE || scaleY < MATH_TOLERANCE || std::fabs(scaleZ) < MATH_TOLERANCE)
        return false;

    float rn = 1.0f / scaleX;
    xaxis.set(xaxis.x * rn, xaxis.y * rn, xaxis.z * rn);
    rn = 1.0f / scaleY;
    yaxis.set(yaxis.x * rn, yaxis.y * rn, yaxis.z * rn);
    rn = 1.0f / scaleZ;
    zaxis.set(zaxis.x * rn, zaxis.y * rn, zaxis.z * rn);

    // For a rotation this sum equals 4w², so s is 1 / (4w). The identity gives 4, s = 0.25 and w =
    // 1.
    const float trace = xaxis.x + yaxis.y + zaxis.z + 1.0f;
    if (trace > 1e-6f) {
        const float s = static_cast<float>(0.5 / std::sqrt(static_cast<double>(trace)));
        rotation->w = 0.25f / s;
        rotation->x = (yaxis.z - zaxis.y) * s;
        rotation->y = (zaxis.x - xaxis.z) * s;
        rotation->z = (xaxis.y - yaxis.x) * s;
    } else if (xaxis.x > yaxis.y && xaxis.x > zaxis.z) {
        // Near a half turn w approaches 0 and cannot serve as divisor. The largest diagonal
        // element then picks the component to solve for first, here x, from a sum equal to 4x².
        const float s = static_cast<float>(
            0.5 / std::sqrt(static_cast<double>(1.0f + xaxis.x - yaxis.y - zaxis.z)));
        rotation->w = (yaxis.z - zaxis.y) * s;
        rotation->x = 0.25f / s;
        rotation->y = (yaxis.x + xaxis.y) * s;
        rotation->z = (zaxis.x + xaxis.z) * s;
    } else if (yaxis.y > zaxis.z) {
        const float s = static_cast<float>(
            0.5 / std::sqrt(static_cast<double>(1.0f + yaxis.y - xaxis.x - zaxis.z)));
        rotation->w = (zaxis.x - xaxis.z) * s;
        rotation->x = (yaxis.x + xaxis.y) * s;
        rotation->y = 0.25f / s;
        rotation->z = (zaxis.y + yaxis.z) * s;
    } else {
        const float s = static_cast<float>(
            0.5 / std::sqrt(static_cast<double>(1.0f + zaxis.z - xaxis.x - yaxis.y)));
        rotation->w = (xaxis.y - yaxis.x) * s;
        rotation->x = (zaxis.x + xaxis.z) * s;
        rotation->y = (zaxis.y + yaxis.z) * s;
        rotation->z = 0.25f / s;
    }
    return true;
}

bool Mat4::getRotation(Quaternion* rotation) const { return decompose(nullptr, rotation, nullptr); }

// The camera looks down -z: z = -zNear maps to -1 and z = -zFar to 1 after the divide by w. zNear
// and zFar must differ, and aspectRatio must not be zero.
void Mat4::createPerspective(float fieldOfView, float aspectRatio, float zNear, float zFar,
                             Mat4* dst) {
    const float fn = 1.0f / (zFar - zNear);
    const double theta = static_cast<double>(fieldOfView * 0.017453292f * 0.5f);
    // A multiple of 180 degrees (zero included) has no projection.
    if (std::fabs(std::fmod(theta, 1.5707963705062866)) < static_cast<double>(1e-6f)) return;
    // Cotangent of the half angle: 60 degrees gives theta 0.5236, tangent 0.5774 and factor 1.732.
    const float factor = 1.0f / static_cast<float>(std::tan(theta));

    std::memset(dst->m, 0, sizeof(dst->m));
    dst->m[0] = (1.0f / aspectRatio) * factor;
    dst->m[5] = factor;
    dst->m[10] = -(zFar + zNear) * fn;
    // Makes the resulting w equal to -z, so the divide shrinks distant points.
    dst->m[11] = -1.0f;
    dst->m[14] = -2.0f * zFar * zNear * fn;
}

// Maps each range onto -1 to 1, so no pair of bounds may be equal. With left 0 and right 800, m[0]
// is 0.0025 and m[12] is -1, which puts x = 400 at 0.
void Mat4::createOrthographicOffCenter(float left, float right, float bottom, float top,
                                       float zNear, float zFar, Mat4* dst) {
    std::memset(dst->m, 0, sizeof(dst->m));
    dst->m[0] = 2.0f / (right - left);
    dst->m[5] = 2.0f / (top - bottom);
    dst->m[10] = 2.0f / (zNear - zFar);
    dst->m[12] = (left + right) / (left - right);
    dst->m[13] = (top + bottom) / (bottom - top);
    dst->m[14] = (zNear + zFar) / (zNear - zFar);
    dst->m[15] = 1.0f;
}

void Mat4::createLookAt(const Vec3& eye, const Vec3& target, const Vec3& up, Mat4* dst) {
    Vec3 upv(up);
    upv.normalize();

    Vec3 zaxis;
    // Points from the target back to the eye, because the view looks along -z. The eye must differ
    // from the target and up must not be parallel to this axis; otherwise normalize leaves a zero
    // vector and the matrix is singular.
    Vec3::subtract(eye, target, &zaxis);
    zaxis.normalize();

    Vec3 xaxis;
    Vec3::cross(upv, zaxis, &xaxis);
    xaxis.normalize();

    Vec3 yaxis;
    Vec3::cross(zaxis, xaxis, &yaxis);
    yaxis.normalize();

    // The axes are stored as rows, which inverts the camera's rotation, and the dot products in
    // the last column bring the eye to the origin.
    const float cols[16] = {xaxis.x, yaxis.x, zaxis.x, 0.0f,  //
                            xaxis.y, yaxis.y, zaxis.y, 0.0f,  //
                            xaxis.z, yaxis.z, zaxis.z, 0.0f,  //
                            -xaxis.dot(eye), -yaxis.dot(eye), -zaxis.dot(eye), 1.0f};
    dst->set(cols);
}

void Mat4::createLookAt(float eyeX, float eyeY, float eyeZ, float targetX, float targetY,
                        float targetZ, float upX, float upY, float upZ, Mat4* dst) {
    createLookAt(Vec3(eyeX, eyeY, eyeZ), Vec3(targetX, targetY, targetZ), Vec3(upX, upY, upZ),
                 dst);
}

// A positive angle turns +y towards +z.
void Mat4::createRotationX(float angle, Mat4* dst) {
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    *dst = IDENTITY;
    dst->m[5] = c;
    dst->m[6] = s;
    dst->m[9] = -s;
    dst->m[10] = c;
}

// A positive angle turns +z towards +x, hence the opposite signs to createRotationX.
void Mat4::createRotationY(float angle, Mat4* dst) {
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    *dst = IDENTITY;
    dst->m[0] = c;
    dst->m[2] = -s;
    dst->m[8] = s;
    dst->m[10] = c;
}

}  // namespace ge
