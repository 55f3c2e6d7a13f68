/*
 * Exercises the two-, three- and four-component vectors: arithmetic in place and through
 * operators, tolerant equality, products and normalisation. Most inputs are small integers or
 * binary fractions, so results can be compared exactly. Normalisation is also tried on vectors it
 * must hand back untouched, namely those too short to divide by their length and those already of
 * unit length.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>

#include "math/Vec2.h"
#include "math/Vec3.h"
#include "math/Vec4.h"

namespace ge {
namespace {

TEST(Vec2Test, InPlaceArithmeticAndOperators) {
    Vec2 v(1.0f, 2.0f);
    v.add(Vec2(3.0f, -5.0f));
    EXPECT_EQ(v.x, 4.0f);
    EXPECT_EQ(v.y, -3.0f);
    v.subtract(Vec2(1.0f, 1.0f));
    v.scale(2.0f);
    // (4, -3) minus (1, 1) is (3, -4), which is then doubled.
    EXPECT_EQ(v.x, 6.0f);
    EXPECT_EQ(v.y, -8.0f);
    v.negate();
    EXPECT_EQ(v.x, -6.0f);
    EXPECT_EQ(v.y, 8.0f);
    // The square root of 36 + 64.
    EXPECT_FLOAT_EQ(v.length(), 10.0f);

    const Vec2 a(1.0f, 2.0f), b(0.5f, 4.0f);
    const Vec2 sum = a + b, diff = a - b, scaled = (a - b) * 2.0f;
    EXPECT_EQ(sum.x, 1.5f);
    EXPECT_EQ(sum.y, 6.0f);
    EXPECT_EQ(diff.x, 0.5f);
    EXPECT_EQ(diff.y, -2.0f);
    EXPECT_EQ(scaled.x, 1.0f);
    EXPECT_EQ(scaled.y, -4.0f);
    Vec2 c = a;
    c += b;
    c -= Vec2(0.5f, 0.0f);
    EXPECT_TRUE(c.equals(Vec2(1.0f, 6.0f)));
    EXPECT_TRUE(Vec2::ZERO.equals(Vec2()));
}

TEST(Vec2Test, EqualsUsesStrictEpsilon) {
    struct Case {
        Vec2 a, b;
        bool equal;
    } cases[] = {
        {{1.0f, 2.0f}, {1.0f, 2.0f}, true},
        {{0.0f, 0.0f}, {FLT_EPSILON * 0.5f, 0.0f}, true},
        // A difference of exactly FLT_EPSILON is not within the tolerance.
        {{0.0f, 0.0f}, {FLT_EPSILON, 0.0f}, false},
        {{0.0f, 0.0f}, {0.0f, -FLT_EPSILON}, false},
        {{1.0f, 1.0f}, {1.0f + FLT_EPSILON, 1.0f}, false},
        {{3.0f, 4.0f}, {3.0f, 4.001f}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.a.equals(c.b), c.equal) << c.a.x << "," << c.a.y << " vs " << c.b.x << "," << c.b.y;
        // Checked both ways round, so a comparison that forgot the absolute value would fail in
        // one direction.
        EXPECT_EQ(c.b.equals(c.a), c.equal);
    }
}

TEST(Vec2Test, Normalization) {
    // The length is 5, so the components are divided by 5 and keep their signs.
    const Vec2 n = Vec2(3.0f, -4.0f).getNormalized();
    EXPECT_FLOAT_EQ(n.x, 0.6f);
    EXPECT_FLOAT_EQ(n.y, -0.8f);
    EXPECT_FLOAT_EQ(n.length(), 1.0f);

    // Too short to normalise: unchanged.
    for (const Vec2& v : {Vec2(0.0f, 0.0f), Vec2(1e-38f, 0.0f), Vec2(0.0f, -1e-37f)}) {
        // In float the squares of 1e-38 and 1e-37 underflow to 0, so dividing by such a length
        // would give infinities or NaN instead of a direction.
        const Vec2 r = v.getNormalized();
        EXPECT_EQ(r.x, v.x);
        EXPECT_EQ(r.y, v.y);
    }

    // A squared length of exactly 1 comes back bit for bit.
    const Vec2 unit(0.6f, 0.8f);
    // Guards the premise: unless the rounded squares add up to exactly 1, the comparison below
    // would not test the unit-length case.
    ASSERT_EQ(unit.x * unit.x + unit.y * unit.y, 1.0f);
    const Vec2 same = unit.getNormalized();
    EXPECT_EQ(std::memcmp(&same, &unit, sizeof(Vec2)), 0);
}

TEST(Vec3Test, DotCrossSubtract) {
    // The first two rows swap their operands, which must flip the sign of the cross product. The
    // last has parallel vectors, whose cross product is zero.
    struct Case {
        Vec3 a, b, cross;
        float dot;
    } cases[] = {
        {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, 0},
        {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}, 0},
        {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}, 0},
        {{1, 2, 3}, {4, 5, 6}, {-3, 6, -3}, 32},
        {{2, 2, 2}, {3, 3, 3}, {0, 0, 0}, 18},
    };
    for (const Case& c : cases) {
        Vec3 r;
        Vec3::cross(c.a, c.b, &r);
        EXPECT_EQ(r.x, c.cross.x);
        EXPECT_EQ(r.y, c.cross.y);
        EXPECT_EQ(r.z, c.cross.z);
        EXPECT_EQ(c.a.dot(c.b), c.dot);
        EXPECT_EQ(Vec3::dot(c.a, c.b), c.dot);
    }
    // The output may be one of the inputs.
    Vec3 a(1, 2, 3);
    // The output replaces the left operand, so the inputs must be read completely before the first
    // component is stored.
    Vec3::cross(a, Vec3(4, 5, 6), &a);
    EXPECT_EQ(a.x, -3.0f);
    EXPECT_EQ(a.y, 6.0f);
    EXPECT_EQ(a.z, -3.0f);

    Vec3 d;
    Vec3::subtract(Vec3(5, 7, 9), Vec3(1, 2, 3), &d);
    EXPECT_EQ(d.x, 4.0f);
    EXPECT_EQ(d.y, 5.0f);
    EXPECT_EQ(d.z, 6.0f);
    d.add(Vec3(1, 1, 1));
    d.subtract(Vec3(0, 0, 7));
    // 6 + 1 - 7.
    EXPECT_EQ(d.z, 0.0f);
    const Vec3 s = Vec3(1, 2, 3) + Vec3(1, 1, 1) - Vec3(2, 0, 0);
    EXPECT_EQ(s.x, 0.0f);
    EXPECT_EQ(s.y, 3.0f);
    EXPECT_EQ(s.z, 4.0f);
}

TEST(Vec3Test, Normalize) {
    Vec3 v(2.0f, 3.0f, 6.0f);
    // The square root of 4 + 9 + 36.
    EXPECT_FLOAT_EQ(v.length(), 7.0f);
    v.normalize();
    EXPECT_FLOAT_EQ(v.x, 2.0f / 7.0f);
    EXPECT_FLOAT_EQ(v.y, 3.0f / 7.0f);
    EXPECT_FLOAT_EQ(v.z, 6.0f / 7.0f);

    // The zero vector, one too short to normalise and one already of unit length must all come
    // back unchanged.
    for (const Vec3& in : {Vec3(), Vec3(1e-38f, 0.0f, 0.0f), Vec3(0.0f, 0.0f, 1.0f)}) {
        Vec3 r = in;
        r.normalize();
        // Comparing bytes also catches a 0 that turned into -0, which == would accept.
        EXPECT_EQ(std::memcmp(&r, &in, sizeof(Vec3)), 0) << in.x << "," << in.y << "," << in.z;
    }
}

TEST(Vec4Test, ConstructAndSet) {
    Vec4 v;
    EXPECT_EQ(v.x + v.y + v.z + v.w, 0.0f);
    v.set(1, 2, 3, 4);
    const Vec4 w(1, 2, 3, 4);
    // Shows that set and the constructor take the components in the same order.
    EXPECT_EQ(std::memcmp(&v, &w, sizeof(Vec4)), 0);
}

}  // namespace
}  // namespace ge
