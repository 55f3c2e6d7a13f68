#pragma once
// The 2D affine transform and the conversions between points, rectangles and
// transforms.
#include "math/Geometry.h"
#include "math/Mat4.h"
#include "math/Vec2.h"

namespace ge {

// Maps (x, y) to (a*x + c*y + tx, b*x + d*y + ty).
struct AffineTransform {
    float a, b, c, d;
    float tx, ty;
};

// Computed in double precision, rounded to float.
Vec2 PointApplyAffineTransform(const Vec2& point, const AffineTransform& t);
// The point (x, y, 0, 1) through the matrix; x and y of the result.
Vec2 PointApplyTransform(const Vec2& point, const Mat4& transform);
// The bounding box of the four transformed corners.
Rect RectApplyAffineTransform(const Rect& rect, const AffineTransform& t);
Rect RectApplyTransform(const Rect& rect, const Mat4& transform);

// t with a translation by (tx, ty) applied first.
AffineTransform AffineTransformTranslate(const AffineTransform& t, float tx, float ty);
// t with a rotation by angle (radians) applied first.
AffineTransform AffineTransformRotate(const AffineTransform& t, float angle);
// t1 followed by t2.
AffineTransform AffineTransformConcat(const AffineTransform& t1, const AffineTransform& t2);
// t1 x t2.
Mat4 TransformConcat(const Mat4& t1, const Mat4& t2);
// The inverse; a singular transform yields infinite or NaN components.
AffineTransform AffineTransformInvert(const AffineTransform& t);

// The 2D part of a column-major 4 x 4 matrix.
void GLToCGAffine(const float* m, AffineTransform* t);

}  // namespace ge
