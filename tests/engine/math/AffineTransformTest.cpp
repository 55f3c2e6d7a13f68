/*
 * Checks the affine transform functions mostly by what they do to points: a combined transform
 * must move a point to the same place as its steps applied one after the other. This also fixes
 * the order of the steps, which a look at the coefficients would not make obvious. The last test
 * carries the same comparison over to Mat4 and its conversion to an AffineTransform.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "MathTestHelpers.h"
#include "math/AffineTransform.h"

namespace ge {
namespace {

constexpr float kPiF = 3.14159265f;

// The fields are a, b, c, d, tx, ty. Every entry must have a non-zero a*d - b*c, because the loop
// below also inverts each one; the shear, for example, has 1 - 0.125 = 0.875.
const AffineTransform kTransforms[] = {
    {1, 0, 0, 1, 0, 0},
    {2, 0, 0, 3, 10, -5},
    {0, 1, -1, 0, 4, 4},          // quarter turn
    {0.8f, 0.6f, -0.6f, 0.8f, -3, 2},
    {1, 0.5f, 0.25f, 1, 0, 7},    // shear
    {-1, 0, 0, 2, 1, 1},          // mirror
};
const Vec2 kPoints[] = {{0, 0}, {1, 0}, {0, 1}, {3.5f, -2}, {-100, 250}};

// The default tolerance suits a single step. Chained operations pass 1e-3, as coordinates as large
// as 250 magnify the rounding of float.
void expectNear(const Vec2& a, const Vec2& b, float tol = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
}

TEST(AffineTransformTest, PointApply) {
    const AffineTransform t{2, 3, 4, 5, 6, 7};
    const Vec2 p = PointApplyAffineTransform(Vec2(1, 10), t);
    // x is a*x + c*y + tx, here 2 + 40 + 6 = 48, and y is b*x + d*y + ty, here 3 + 50 + 7 = 60.
    // Six different coefficients make a mix-up of b and c visible.
    EXPECT_EQ(p.x, 2 * 1 + 4 * 10 + 6.0f);
    EXPECT_EQ(p.y, 3 * 1 + 5 * 10 + 7.0f);

    // The sum is formed in double: in float 2^24 + 1 - 2^24 would be 0.
    const AffineTransform big{1, 0, 1, 0, -16777216.0f, 0};
    EXPECT_EQ(PointApplyAffineTransform(Vec2(16777216.0f, 1), big).x, 1.0f);
}

TEST(AffineTransformTest, ConcatTranslateRotateInvert) {
    for (const AffineTransform& t1 : kTransforms) {
        for (const Vec2& p : kPoints) {
            // Concat: t1 first, then t2.
            for (const AffineTransform& t2 : kTransforms)
                expectNear(PointApplyAffineTransform(p, AffineTransformConcat(t1, t2)),
                           PointApplyAffineTransform(PointApplyAffineTransform(p, t1), t2), 1e-3f);
            // Translate applies the offset before t1.
            expectNear(PointApplyAffineTransform(p, AffineTransformTranslate(t1, 3, -4)),
                       PointApplyAffineTransform(p + Vec2(3, -4), t1));
            // Rotate applies a counter-clockwise turn before t1.
            const float angle = 0.7f;
            const Vec2 turned(p.x * std::cos(angle) - p.y * std::sin(angle),
                              p.x * std::sin(angle) + p.y * std::cos(angle));
            expectNear(PointApplyAffineTransform(p, AffineTransformRotate(t1, angle)),
                       PointApplyAffineTransform(turned, t1), 1e-3f);
            // Invert undoes t1.
            expectNear(PointApplyAffineTransform(PointApplyAffineTransform(p, t1), AffineTransformInvert(t1)), p,
                       1e-3f);
        }
    }
}

TEST(AffineTransformTest, InvertOfSingularTransformIsNotFinite) {
    // Here a*d - b*c is 4 - 4 = 0, and the division by it gives infinities or not-a-number values.
    // There is no error result, so a caller has to check for this case itself.
    const AffineTransform inv = AffineTransformInvert({1, 2, 2, 4, 1, 1});
    EXPECT_FALSE(std::isfinite(inv.a));
    EXPECT_FALSE(std::isfinite(inv.tx));
}

TEST(AffineTransformTest, RectUnderQuarterTurnHasPositiveSize) {
    const AffineTransform turn = AffineTransformRotate({1, 0, 0, 1, 0, 0}, kPiF / 2);
    // All four corners count: a quarter turn exchanges width and height, so 30 by 40 becomes 40 by
    // 30, and the origin is the smallest x and y after the turn.
    const Rect r = RectApplyAffineTransform(Rect(10, 20, 30, 40), turn);
    // (x, y) -> (-y, x): x spans -60..-20, y spans 10..40.
    EXPECT_NEAR(r.origin.x, -60, 1e-4f);
    EXPECT_NEAR(r.origin.y, 10, 1e-4f);
    EXPECT_NEAR(r.size.width, 40, 1e-4f);
    EXPECT_NEAR(r.size.height, 30, 1e-4f);

    // The mirrored axis maps y from 0..3 to 5..2, so the origin must move to 2 to keep the height
    // at a positive 3. In x, 0..2 becomes 5..9.
    const Rect shifted = RectApplyAffineTransform(Rect(0, 0, 2, 3), {2, 0, 0, -1, 5, 5});
    EXPECT_TRUE(shifted.equals(Rect(5, 2, 4, 3)));
}

TEST(AffineTransformTest, MatrixForms) {
    // The product acts from right to left: scale, then turn, then translate. The point (1, 0) goes
    // to (2, 0), then (0, 2), then (7, -1).
    const Mat4 m = test::translationMatrix(7, -3, 9) * test::rotationMatrix(0, 0, 1, kPiF / 2) *
                   test::scaleMatrix(2, 2, 1);
    // The translation applies (w is 1).
    expectNear(PointApplyTransform(Vec2(0, 0), m), Vec2(7, -3));
    expectNear(PointApplyTransform(Vec2(1, 0), m), Vec2(7, -1));

    // The 1 by 2 rectangle grows to 2 by 4, turns to x -4..0 and y 0..2, and is then shifted by
    // (7, -3).
    const Rect r = RectApplyTransform(Rect(0, 0, 1, 2), m);
    EXPECT_NEAR(r.origin.x, 3, 1e-4f);
    EXPECT_NEAR(r.origin.y, -3, 1e-4f);
    EXPECT_NEAR(r.size.width, 4, 1e-4f);
    EXPECT_NEAR(r.size.height, 2, 1e-4f);

    AffineTransform a;
    // Keeps the part of the matrix that acts on x and y; the z translation of 9 has no counterpart
    // in the result.
    GLToCGAffine(m.m, &a);
    EXPECT_EQ(a.a, m.m[0]);
    EXPECT_EQ(a.b, m.m[1]);
    EXPECT_EQ(a.c, m.m[4]);
    EXPECT_EQ(a.d, m.m[5]);
    EXPECT_EQ(a.tx, 7.0f);
    EXPECT_EQ(a.ty, -3.0f);
    for (const Vec2& p : kPoints) expectNear(PointApplyAffineTransform(p, a), PointApplyTransform(p, m), 1e-3f);

    const Mat4 s = test::scaleMatrix(2, 3, 4);
    // A bitwise comparison is stricter than a tolerance: the function must return exactly what m *
    // s returns, in this operand order.
    EXPECT_TRUE(test::bitwiseEqual(TransformConcat(m, s), m * s));
}

}  // namespace
}  // namespace ge
