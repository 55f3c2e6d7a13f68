#pragma once
// A rotation quaternion (x, y, z, w); the default is the identity.

namespace ge {

class Mat4;

class Quaternion {
public:
    float x;
    float y;
    float z;
    float w;

    constexpr Quaternion() : x(0.0f), y(0.0f), z(0.0f), w(1.0f) {}
    constexpr Quaternion(float xx, float yy, float zz, float ww) : x(xx), y(yy), z(zz), w(ww) {}

    // The rotation of a matrix whose upper 3 x 3 block is a rotation (with
    // scale); dst is left as it was when a scale is too small.
    static void createFromRotationMatrix(const Mat4& m, Quaternion* dst);
};

}  // namespace ge
