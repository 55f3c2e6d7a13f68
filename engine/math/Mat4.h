#pragma once
// A 4 x 4 matrix of floats in column-major order: the element in row r and
// column c is m[4c + r]; the translation is m[12], m[13], m[14].
#include "math/Vec3.h"
#include "math/Vec4.h"

namespace ge {

class Quaternion;

class Mat4 {
public:
    float m[16];

    // The identity.
    constexpr Mat4() : m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1} {}
    // Reads 16 floats in column-major order.
    explicit Mat4(const float* values) { set(values); }

    void set(const float* values);

    // this = this x n.
    void multiply(const Mat4& n);
    // dst = m1 x m2; dst may be m1 or m2.
    static void multiply(const Mat4& m1, const Mat4& m2, Mat4* dst);

    // this = this x T(x, y, z).
    void translate(float x, float y, float z);
    void transpose();

    // dst = the first three components of this x (x, y, z, w).
    void transformVector(float x, float y, float z, float w, Vec3* dst) const;
    // v = this x v.
    void transformVector(Vec4* v) const;
    // dst = this x v; dst may be &v.
    void transformVector(const Vec4& v, Vec4* dst) const;

    float determinant() const;
    // Inverts in place. A matrix whose absolute determinant is 2e-37 or less
    // stays unchanged and the answer is false.
    bool inverse();
    // The inverse, or an unchanged copy when the matrix is singular.
    Mat4 getInversed() const;

    // Splits into scale, rotation and translation; any output may be null.
    // False only when a rotation is asked for and a scale is too small (the
    // rotation is then left unwritten).
    bool decompose(Vec3* scale, Quaternion* rotation, Vec3* translation) const;
    bool getRotation(Quaternion* rotation) const;

    // Perspective projection with a vertical field of view in degrees. A field
    // of view that is a multiple of 180 degrees leaves dst untouched.
    static void createPerspective(float fieldOfView, float aspectRatio, float zNear, float zFar,
                                  Mat4* dst);
    static void createOrthographicOffCenter(float left, float right, float bottom, float top,
                                            float zNear, float zFar, Mat4* dst);
    static void createLookAt(const Vec3& eye, const Vec3& target, const Vec3& up, Mat4* dst);
    static void createLookAt(float eyeX, float eyeY, float eyeZ, float targetX, float targetY,
                             float targetZ, float upX, float upY, float upZ, Mat4* dst);
    // Angles in radians.
    static void createRotationX(float angle, Mat4* dst);
    static void createRotationY(float angle, Mat4* dst);

    Mat4 operator*(const Mat4& n) const {
        Mat4 r;
        multiply(*this, n, &r);
        return r;
    }

    static const Mat4 IDENTITY;
};

}  // namespace ge
