/*
 * Applies, combines and inverts 2D affine transforms, and applies Mat4 transforms to points and
 * rectangles in the z = 0 plane. A point maps to x' = a*x + c*y + tx and y' = b*x + d*y + ty.
 * Rectangles are mapped corner by corner and come back as axis-aligned bounding boxes.
 */
#include "math/AffineTransform.h"

#include <algorithm>
#include <cmath>

namespace ge {

namespace {

Rect boundingBox(const Vec2 (&p)[4]) {
    float minX = p[0].x, maxX = p[0].x, minY = p[0].y, maxY = p[0].y;
    for (const Vec2& v : p) {
        minX = std::min(minX, v.x);
        maxX = std::max(maxX, v.x);
        minY = std::min(minY, v.y);
        maxY = std::max(maxY, v.y);
    }
    return Rect(minX, minY, maxX - minX, maxY - minY);
}

}  // namespace

Vec2 PointApplyAffineTransform(const Vec2& point, const AffineTransform& t) {
    // Computed in double and rounded to float once at the end, to lose less precision.
    const double x = point.x, y = point.y;
    return Vec2(static_cast<float>(double(t.a) * x + double(t.c) * y + t.tx),
                static_cast<float>(double(t.b) * x + double(t.d) * y + t.ty));
}

Vec2 PointApplyTransform(const Vec2& point, const Mat4& transform) {
    Vec3 out;
    // w is 1 so that the translation takes effect; the resulting z is dropped.
    transform.transformVector(point.x, point.y, 0.0f, 1.0f, &out);
    return Vec2(out.x, out.y);
}

Rect RectApplyAffineTransform(const Rect& rect, const AffineTransform& t) {
    const float l = rect.getMinX(), r = rect.getMaxX(), b = rect.getMinY(), top = rect.getMaxY();
    // All four corners are needed, as a rotation can make any of them the extreme one. A quarter
    // turn (a = 0, b = 1, c = -1, d = 0) takes the unit square at the origin to x from -1 to 0 and
    // y from 0 to 1.
    const Vec2 p[4] = {
        PointApplyAffineTransform(Vec2(l, b), t), PointApplyAffineTransform(Vec2(r, b), t),
        PointApplyAffineTransform(Vec2(l, top), t), PointApplyAffineTransform(Vec2(r, top), t)};
    return boundingBox(p);
}

Rect RectApplyTransform(const Rect& rect, const Mat4& transform) {
    const float l = rect.getMinX(), r = rect.getMaxX(), b = rect.getMinY(), top = rect.getMaxY();
    const Vec2 p[4] = {
        PointApplyTransform(Vec2(l, b), transform), PointApplyTransform(Vec2(r, b), transform),
        PointApplyTransform(Vec2(l, top), transform), PointApplyTransform(Vec2(r, top), transform)};
    return boundingBox(p);
}

// The translation acts before `t`, so it is scaled and rotated by it: under a scale of 2, moving
// by 3 adds 6 to tx.
AffineTransform AffineTransformTranslate(const AffineTransform& t, float tx, float ty) {
    return {t.a, t.b, t.c, t.d, t.a * tx + t.c * ty + t.tx, t.b * tx + t.d * ty + t.ty};
}

// The rotation, in radians, also acts before `t`, which is why tx and ty stay as they are.
AffineTransform AffineTransformRotate(const AffineTransform& t, float angle) {
    const float s = std::sin(angle);
    const float c = std::cos(angle);
    return {c * t.a + s * t.c, c * t.b + s * t.d, c * t.c - s * t.a, c * t.d - s * t.b, t.tx, t.ty};
}

// Applies t1 first, then t2. Moving by 3 and then scaling by 2 gives tx = 6; the other order gives
// 3.
AffineTransform AffineTransformConcat(const AffineTransform& t1, const AffineTransform& t2) {
    return {t1.a * t2.a + t1.b * t2.c,          t1.a * t2.b + t1.b * t2.d,
            t1.c * t2.a + t1.d * t2.c,          t1.c * t2.b + t1.d * t2.d,
            t1.tx * t2.a + t1.ty * t2.c + t2.tx, t1.tx * t2.b + t1.ty * t2.d + t2.ty};
}

Mat4 TransformConcat(const Mat4& t1, const Mat4& t2) { return t1 * t2; }

// The determinant a*d - b*c must not be zero, or the result is not finite. For a scale of 2 with
// tx = 6, k is 0.25, giving a scale of 0.5 and tx = -3.
AffineTransform AffineTransformInvert(const AffineTransform& t) {
    const float k = 1.0f / (t.a * t.d - t.b * t.c);
    return {k * t.d,  -k * t.b, -k * t.c, k * t.a, k * (t.c * t.ty - t.d * t.tx),
            k * (t.b * t.tx - t.a * t.ty)};
}

// Reads a column-major 4x4 matrix: the x and y parts of the first, second and fourth columns. The
// other elements are ignored.
void GLToCGAffine(const float* m, AffineTransform* t) {
    t->a = m[0];
    t->b = m[1];
    t->c = m[4];
    t->d = m[5];
    t->tx = m[12];
    t->ty = m[13];
}

}  // namespace ge
