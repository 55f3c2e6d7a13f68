/*
 * Checks Mat4 against independently computed results: products, inverses, decomposition,
 * projections, view matrices and axis rotations. Matrices are column-major, so element 4 * c + r
 * is row r of column c, and vectors are multiplied on the right. Results compared with a
 * double-precision reference get a tolerance, while different entry points to the same operation,
 * and calls whose output is also an input, must agree bit for bit. The last test runs the raw
 * float-array kernels of MathUtil on overlapping arguments.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "MathTestHelpers.h"
#include "math/Mat4.h"
#include "math/MathUtil.h"
#include "math/Quaternion.h"

namespace ge {
namespace {

using test::bitwiseEqual;
using test::matNear;
using test::refMultiply;

// Kept in double so that an angle is rounded to float only where a float parameter takes it.
constexpr double kPi = 3.14159265358979323846;

// A handful of matrices with different structure, all invertible.
const float kGeneral[16] = {2, -1, 0, 3, 1, 4, -2, 0, 0.5f, 0, 3, 1, 7, -3, 2, 1};
// Mixes x and y only. Its determinant is 1 - 0.5 * 0.25 = 0.875.
const float kShear[16] = {1, 0.5f, 0, 0, 0.25f, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
// The bottom row is (0, 0, -1, 0), so w becomes -z. The determinant is 1.5 * 2 * -22 = -66.
const float kProjective[16] = {1.5f, 0, 0, 0, 0, 2, 0, 0, 0, 0, -1.2f, -1, 0, 0, -22, 0};

TEST(Mat4Test, ConstructionIsColumnMajor) {
    EXPECT_TRUE(bitwiseEqual(Mat4(), Mat4::IDENTITY));
    // The diagonal sits at indices 0, 5, 10 and 15, the multiples of 5.
    for (int i = 0; i < 16; ++i) EXPECT_EQ(Mat4::IDENTITY.m[i], (i % 5 == 0) ? 1.0f : 0.0f);

    const Mat4 t = test::translationMatrix(1, 2, 3);
    // The fourth column starts at index 12 and holds the translation.
    EXPECT_EQ(t.m[12], 1.0f);
    EXPECT_EQ(t.m[13], 2.0f);
    EXPECT_EQ(t.m[14], 3.0f);
    Mat4 copy;
    copy.set(kGeneral);
    EXPECT_EQ(std::memcmp(copy.m, kGeneral, sizeof(kGeneral)), 0);
    EXPECT_TRUE(bitwiseEqual(Mat4(copy), copy));
}

TEST(Mat4Test, MultiplyMatchesReference) {
    // Seven matrices give 49 ordered pairs, including each one multiplied by itself and both
    // orders of every unequal pair.
    const Mat4 mats[] = {Mat4::IDENTITY, Mat4(kGeneral), Mat4(kShear), Mat4(kProjective),
                         test::translationMatrix(5, -6, 7), test::scaleMatrix(2, 3, -4),
                         test::rotationMatrix(0, 0, 1, 0.7)};
    for (const Mat4& a : mats) {
        for (const Mat4& b : mats) {
            const Mat4 expected = refMultiply(a, b);
            Mat4 dst;
            Mat4::multiply(a, b, &dst);
            // The reference sums in double, so float rounding needs a tolerance here. The member
            // and operator forms below are compared with dst instead and must match it exactly.
            EXPECT_TRUE(matNear(dst, expected, 1e-4f));
            // The member form puts its argument on the right: member becomes a x b, not b x a.
            Mat4 member = a;
            member.multiply(b);
            EXPECT_TRUE(bitwiseEqual(member, dst));
            EXPECT_TRUE(bitwiseEqual(a * b, dst));
        }
    }
}

TEST(Mat4Test, MultiplyOrderAndAliasing) {
    const Mat4 t = test::translationMatrix(10, 0, 0), s = test::scaleMatrix(2, 2, 2);
    Vec3 p;
    // T x S scales first, then translates.
    (t * s).transformVector(1, 0, 0, 1, &p);
    // 1 is scaled to 2, then moved by 10.
    EXPECT_EQ(p.x, 12.0f);
    (s * t).transformVector(1, 0, 0, 1, &p);
    // In the other order 1 is moved to 11, then doubled.
    EXPECT_EQ(p.x, 22.0f);

    const Mat4 a(kGeneral), b(kShear);
    const Mat4 expected = a * b;
    // The output is in turn the left input, the right input and both. A product written straight
    // into dst would overwrite elements that later sums still read.
    Mat4 x = a;
    Mat4::multiply(x, b, &x);
    EXPECT_TRUE(bitwiseEqual(x, expected));
    Mat4 y = b;
    Mat4::multiply(a, y, &y);
    EXPECT_TRUE(bitwiseEqual(y, expected));
    Mat4 z = a;
    Mat4::multiply(z, z, &z);
    EXPECT_TRUE(bitwiseEqual(z, a * a));
}

TEST(Mat4Test, TranslateAndTranspose) {
    Mat4 m(kGeneral);
    // The translation is multiplied on the right, so the offset passes through the existing matrix
    // instead of simply being added to its last column.
    m.translate(3, -2, 5);
    EXPECT_TRUE(matNear(m, refMultiply(Mat4(kGeneral), test::translationMatrix(3, -2, 5)), 1e-5f));

    Mat4 t(kGeneral);
    t.transpose();
    // Compared with the source array and not with a second transpose, since transposing twice
    // would hide a transpose that does nothing.
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) EXPECT_EQ(t.m[4 * c + r], kGeneral[4 * r + c]);
}

TEST(Mat4Test, TransformVector) {
    const Mat4 m = test::translationMatrix(1, 2, 3) * test::scaleMatrix(2, 2, 2);
    Vec3 p;
    m.transformVector(1, 1, 1, 1, &p);  // a point picks up the translation
    // x is scaled to 2, then moved by 1.
    EXPECT_EQ(p.x, 3.0f);
    EXPECT_EQ(p.y, 4.0f);
    EXPECT_EQ(p.z, 5.0f);
    m.transformVector(1, 1, 1, 0, &p);  // a direction does not
    EXPECT_EQ(p.x, 2.0f);
    EXPECT_EQ(p.z, 2.0f);

    const Mat4 g(kGeneral);
    // With w = 0.5 half of the translation column is added, which neither a point nor a direction
    // would show.
    const Vec4 v(1, -2, 3, 0.5f);
    Vec4 out;
    g.transformVector(v, &out);
    // Row r takes elements r, 4 + r, 8 + r and 12 + r. For x that is 2 * 1 - 1 * 2 + 0.5 * 3 + 7 *
    // 0.5 = 5.
    const float expected[4] = {
        kGeneral[0] * 1 - kGeneral[4] * 2 + kGeneral[8] * 3 + kGeneral[12] * 0.5f,
        kGeneral[1] * 1 - kGeneral[5] * 2 + kGeneral[9] * 3 + kGeneral[13] * 0.5f,
        kGeneral[2] * 1 - kGeneral[6] * 2 + kGeneral[10] * 3 + kGeneral[14] * 0.5f,
        kGeneral[3] * 1 - kGeneral[7] * 2 + kGeneral[11] * 3 + kGeneral[15] * 0.5f};
    EXPECT_FLOAT_EQ(out.x, expected[0]);
    EXPECT_FLOAT_EQ(out.y, expected[1]);
    EXPECT_FLOAT_EQ(out.z, expected[2]);
    EXPECT_FLOAT_EQ(out.w, expected[3]);
    // The one-argument form overwrites its input and must still give the same bits.
    Vec4 inPlace = v;
    g.transformVector(&inPlace);
    EXPECT_EQ(std::memcmp(&inPlace, &out, sizeof(Vec4)), 0);
}

TEST(Mat4Test, DeterminantMatchesReference) {
    // Exchanging two axes reverses handedness, so the determinant is -1. This catches a sign lost
    // in the expansion.
    const Mat4 swapXY = []() {
        const float v[16] = {0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        return Mat4(v);
    }();
    struct Case {
        Mat4 m;
        double det;
    } cases[] = {
        {Mat4::IDENTITY, 1},
        {test::scaleMatrix(2, 3, 4), 24},
        {swapXY, -1},
        {test::rotationMatrix(0.6, 0, 0.8, 1.1), 1},
        {Mat4(kGeneral), test::refDeterminant(Mat4(kGeneral))},
        {Mat4(kProjective), test::refDeterminant(Mat4(kProjective))},
    };
    // The tolerance scales with the expected value, so an expected determinant of 0 would demand
    // an exact 0.
    for (const Case& c : cases) EXPECT_NEAR(c.m.determinant(), c.det, 1e-4 * std::fabs(c.det));
}

TEST(Mat4Test, InverseOfInvertibleMatrices) {
    const Mat4 mats[] = {Mat4::IDENTITY,
                         Mat4(kGeneral),
                         Mat4(kShear),
                         Mat4(kProjective),
                         test::translationMatrix(5, -6, 7),
                         test::rotationMatrix(0, 1, 0, 2.5),
                         test::translationMatrix(1, 2, 3) * test::rotationMatrix(1, 0, 0, 0.3) *
                             test::scaleMatrix(0.5f, 4, -2),
                         // Determinant 1e-36, just above the singular limit.
                         test::scaleMatrix(1e-12f, 1e-12f, 1e-12f)};
    for (const Mat4& m : mats) {
        Mat4 inv = m;
        // inverse() works in place and reports success. A false here ends the test, since the
        // products below would mean nothing.
        ASSERT_TRUE(inv.inverse());
        // Both orders are checked, with the reference product, so that an error in Mat4::multiply
        // cannot cancel one in the inverse.
        EXPECT_TRUE(matNear(refMultiply(m, inv), Mat4::IDENTITY, 1e-4f));
        EXPECT_TRUE(matNear(refMultiply(inv, m), Mat4::IDENTITY, 1e-4f));
        EXPECT_TRUE(bitwiseEqual(m.getInversed(), inv));
    }

    // Closed forms.
    Mat4 t = test::translationMatrix(5, -6, 7);
    ASSERT_TRUE(t.inverse());
    // A tolerance of 0 demands equal values but still accepts -0 for 0, which a bitwise comparison
    // would reject.
    EXPECT_TRUE(matNear(t, test::translationMatrix(-5, 6, -7), 0));
    Mat4 s = test::scaleMatrix(2, 4, -8);
    ASSERT_TRUE(s.inverse());
    // Powers of two have exact reciprocals in binary, so no rounding is allowed for.
    EXPECT_TRUE(matNear(s, test::scaleMatrix(0.5f, 0.25f, -0.125f), 0));
    Mat4 id = Mat4::IDENTITY;
    ASSERT_TRUE(id.inverse());
    EXPECT_TRUE(bitwiseEqual(id, Mat4::IDENTITY));
}

TEST(Mat4Test, InverseOfSingularMatricesLeavesThemUnchanged) {
    const float zero[16] = {};
    // Columns 0 and 1 are both (1, 2, 3, 4), which makes the determinant 0 although no row or
    // column is zero.
    const float twoEqualColumns[16] = {1, 2, 3, 4, 1, 2, 3, 4, 0, 1, 0, 0, 5, 6, 7, 1};
    const Mat4 mats[] = {Mat4(zero), Mat4(twoEqualColumns), test::scaleMatrix(0, 1, 1),
                         // Determinant 1e-39, below the limit of 2e-37.
                         test::scaleMatrix(1e-13f, 1e-13f, 1e-13f)};
    for (const Mat4& m : mats) {
        Mat4 inv = m;
        // Failure must come before the first write, because inverse() overwrites its own object.
        EXPECT_FALSE(inv.inverse());
        EXPECT_TRUE(bitwiseEqual(inv, m));
        // getInversed has no way to report failure: for a singular matrix the caller gets back an
        // unchanged copy.
        EXPECT_TRUE(bitwiseEqual(m.getInversed(), m));
    }
}

// Compares component by component after flipping q onto the side of e. For q = (0, 0, 0, -1) and e
// = (0, 0, 0, 1) the dot product is -1, so q is negated and matches. A NaN component fails its
// comparison and gives false.
bool sameRotation(const Quaternion& q, const Quaternion& e, float tol) {
    // q and -q are the same rotation.
    const float sign = (q.x * e.x + q.y * e.y + q.z * e.z + q.w * e.w) < 0 ? -1.0f : 1.0f;
    return std::fabs(q.x * sign - e.x) <= tol && std::fabs(q.y * sign - e.y) <= tol &&
           std::fabs(q.z * sign - e.z) <= tol && std::fabs(q.w * sign - e.w) <= tol;
}

// Builds each matrix from known parts as translation x rotation x scale, takes it apart again, and
// compares both the parts and the matrix rebuilt from them.
TEST(Mat4Test, DecomposeRecoversScaleRotationTranslation) {
    // These make the axes (r2, r2, 0) and (r3, r3, r3) unit length, which rotationMatrix requires.
    const double r2 = 1 / std::sqrt(2.0), r3 = 1 / std::sqrt(3.0);
    struct Case {
        Vec3 scale;
        double ax, ay, az, angle;
        Vec3 translation;
    } cases[] = {
        {{1, 1, 1}, 0, 0, 1, 0, {0, 0, 0}},
        {{2, 3, 4}, 0, 0, 1, kPi / 6, {5, -6, 7}},
        {{1, 1, 1}, 1, 0, 0, kPi / 2, {0, 0, 0}},
        {{0.5f, 2, 1}, r3, r3, r3, 2 * kPi / 3, {1, 1, 1}},
        // Half turns take the three branches that avoid a near-zero trace.
        {{1, 2, 3}, 1, 0, 0, kPi, {0, 0, 0}},
        {{1, 2, 3}, 0, 1, 0, kPi, {0, 0, 0}},
        {{1, 2, 3}, 0, 0, 1, kPi, {0, 0, 0}},
        {{3, 1, 2}, r2, r2, 0, kPi, {-1, 0, 9}},
        {{1, 1, 1}, 0.8, 0.36, 0.48, kPi, {0, 0, 0}},
        {{2, 1, 1}, 0.36, 0.8, 0.48, kPi, {0, 0, 0}},
        {{1, 1, 3}, 0, 0.6, 0.8, kPi, {0, 0, 0}},
        {{1, 2, 1}, 0.48, 0.6, 0.64, kPi, {0, 0, 0}},
        // A mirror shows as a negative z scale.
        {{2, 3, -4}, 0, 1, 0, 0.4, {0, 0, 0}},
        {{-2, 3, 4}, 0, 0, 1, 0, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "axis " << c.ax << "," << c.ay << "," << c.az << " angle " << c.angle
                                          << " scale " << c.scale.x << "," << c.scale.y << "," << c.scale.z);
        const Mat4 m = test::translationMatrix(c.translation.x, c.translation.y, c.translation.z) *
                       test::rotationMatrix(c.ax, c.ay, c.az, c.angle) *
                       test::scaleMatrix(c.scale.x, c.scale.y, c.scale.z);
        Vec3 s, t;
        Quaternion q;
        ASSERT_TRUE(m.decompose(&s, &q, &t));
        // The translation is the last column, which these products combine only with zeros and
        // ones, so it must come back exactly.
        EXPECT_EQ(t.x, c.translation.x);
        EXPECT_EQ(t.y, c.translation.y);
        EXPECT_EQ(t.z, c.translation.z);

        // A negative x scale reads as a half turn about z with a negative z
        // scale; compare through the rebuilt matrix instead.
        const Mat4 rebuilt = [&]() {
            // Expands the unit quaternion into a column-major rotation matrix by hand, so that the
            // check does not depend on a conversion in the engine. For a half turn about z, (0, 0,
            // 1, 0), the diagonal becomes -1, -1, 1.
            const float x = q.x, y = q.y, z = q.z, w = q.w;
            const float r[16] = {1 - 2 * (y * y + z * z), 2 * (x * y + z * w), 2 * (x * z - y * w), 0,
                                 2 * (x * y - z * w), 1 - 2 * (x * x + z * z), 2 * (y * z + x * w), 0,
                                 2 * (x * z + y * w), 2 * (y * z - x * w), 1 - 2 * (x * x + y * y), 0,
                                 0, 0, 0, 1};
            return test::translationMatrix(t.x, t.y, t.z) * Mat4(r) * test::scaleMatrix(s.x, s.y, s.z);
        }();
        EXPECT_TRUE(matNear(rebuilt, m, 1e-5f));
        // With a positive x scale the parts are expected back as they went in, including a
        // negative z scale. A mirror along x is not: diag(-2, 3, 4) equals diag(-1, 1, -1) x
        // diag(2, 3, -4), so the rotation and the signs both change.
        if (c.scale.x > 0) {
            EXPECT_NEAR(s.x, c.scale.x, 1e-5f);
            EXPECT_NEAR(s.y, c.scale.y, 1e-5f);
            EXPECT_NEAR(s.z, c.scale.z, 1e-5f);
            // A quaternion stores half the angle: the axis times sin(angle / 2), then cos(angle /
            // 2). A quarter turn about x gives about (0.7071, 0, 0, 0.7071).
            const double h = std::sin(c.angle / 2);
            const Quaternion expected(float(c.ax * h), float(c.ay * h), float(c.az * h), float(std::cos(c.angle / 2)));
            EXPECT_TRUE(sameRotation(q, expected, 1e-5f))
                << q.x << "," << q.y << "," << q.z << "," << q.w;
        } else {
            EXPECT_LT(s.z, 0.0f);
        }

        Quaternion only, fromMatrix;
        // Both shortcuts get the full matrix with its scale and translation, and must give exactly
        // the rotation decompose found.
        ASSERT_TRUE(m.getRotation(&only));
        Quaternion::createFromRotationMatrix(m, &fromMatrix);
        EXPECT_EQ(std::memcmp(&only, &q, sizeof(q)), 0);
        EXPECT_EQ(std::memcmp(&fromMatrix, &q, sizeof(q)), 0);
    }
}

TEST(Mat4Test, DecomposeWithOptionalOutputsAndTooSmallScale) {
    // The x column is zero, so its direction, and with it the rotation, cannot be recovered.
    const Mat4 flat = test::translationMatrix(4, 5, 6) * test::scaleMatrix(0, 1, 1);
    // Starting at -1 shows that the scale is really written, even when decompose fails.
    Vec3 s(-1, -1, -1), t;
    const Quaternion untouched(9, 9, 9, 9);
    Quaternion q = untouched;
    EXPECT_FALSE(flat.decompose(&s, &q, &t));
    EXPECT_EQ(t.x, 4.0f);  // written before the failure
    EXPECT_EQ(t.z, 6.0f);
    EXPECT_EQ(s.x, 0.0f);
    EXPECT_EQ(s.y, 1.0f);
    // The rotation is written only on success, so the marker value survives.
    EXPECT_EQ(std::memcmp(&q, &untouched, sizeof(q)), 0);
    EXPECT_FALSE(flat.getRotation(&q));

    // Without a rotation asked for nothing can fail.
    EXPECT_TRUE(flat.decompose(&s, nullptr, &t));
    EXPECT_TRUE(flat.decompose(nullptr, nullptr, &t));
    EXPECT_TRUE(flat.decompose(nullptr, nullptr, nullptr));
    // The magnitude of the z scale is what counts: 1e-38 is too small to divide by, whatever its
    // sign.
    const Mat4 zScaleTiny = test::scaleMatrix(1, 1, -1e-38f);
    EXPECT_FALSE(zScaleTiny.decompose(nullptr, &q, nullptr));
}

TEST(Mat4Test, Perspective) {
    struct Case {
        float fov, aspect, zNear, zFar;
    } cases[] = {{60, 4.0f / 3.0f, 10, 1000}, {90, 2, 1, 3}, {45, 1, 0.1f, 100}, {120, 0.75f, 1, 50}};
    for (const Case& c : cases) {
        Mat4 p;
        Mat4::createPerspective(c.fov, c.aspect, c.zNear, c.zFar, &p);
        // The field of view is the full vertical angle in degrees, so fov * pi / 360 is half of it
        // in radians. For 90 degrees f is 1.
        const double f = 1 / std::tan(c.fov * kPi / 360);
        const float expectedValues[16] = {float(f / c.aspect), 0, 0, 0, 0, float(f), 0, 0, 0, 0,
                                          float(-(c.zFar + c.zNear) / double(c.zFar - c.zNear)), -1,
                                          0, 0, float(-2.0 * c.zFar * c.zNear / (c.zFar - c.zNear)), 0};
        const Mat4 expected(expectedValues);
        // The tolerance is relative for elements above 1 in magnitude and absolute below, so the
        // zeros can be checked too.
        for (int i = 0; i < 16; ++i)
            EXPECT_NEAR(p.m[i], expected.m[i], 1e-5 * std::max(1.0f, std::fabs(expected.m[i]))) << i;

        // The near plane maps to depth -1, the far plane to +1.
        Vec4 nearPt(0, 0, -c.zNear, 1), farPt(0, 0, -c.zFar, 1);
        // After the transform w is the distance in front of the eye. With near 1 and far 3, the
        // near point gives z = 2 - 3 = -1 over w = 1, the far point z = 6 - 3 = 3 over w = 3.
        p.transformVector(&nearPt);
        p.transformVector(&farPt);
        EXPECT_NEAR(nearPt.z / nearPt.w, -1.0f, 1e-4f);
        EXPECT_NEAR(farPt.z / farPt.w, 1.0f, 1e-4f);
    }

    Mat4 exact;
    Mat4::createPerspective(90, 2, 1, 3, &exact);
    // Here f is 1, so m[0] = 1 / 2, m[10] = -(3 + 1) / (3 - 1) = -2 and m[14] = -2 * 3 * 1 / (3 -
    // 1) = -3.
    EXPECT_FLOAT_EQ(exact.m[0], 0.5f);
    EXPECT_FLOAT_EQ(exact.m[5], 1.0f);
    EXPECT_FLOAT_EQ(exact.m[10], -2.0f);
    EXPECT_FLOAT_EQ(exact.m[14], -3.0f);
}

TEST(Mat4Test, PerspectiveWithDegenerateFieldOfViewLeavesOutputAlone) {
    // Half of each angle is a multiple of 90 degrees, where the tangent is zero or unbounded and
    // no usable scale exists.
    for (float fov : {0.0f, 180.0f, -180.0f, 360.0f}) {
        Mat4 p(test::translationMatrix(1, 2, 3));
        Mat4::createPerspective(fov, 1.5f, 1, 100, &p);
        EXPECT_TRUE(bitwiseEqual(p, test::translationMatrix(1, 2, 3))) << fov;
    }
    Mat4 p(test::translationMatrix(1, 2, 3));
    Mat4::createPerspective(179, 1, 1, 100, &p);
    // 179 degrees is extreme but valid. A translation matrix has 0 at this index, so -1 proves
    // that p was written.
    EXPECT_EQ(p.m[11], -1.0f);
}

TEST(Mat4Test, OrthographicOffCenter) {
    struct Case {
        float l, r, b, t, n, f;
    } cases[] = {{0, 1022, 0, 1363, -1024, 1024}, {-1, 1, -1, 1, -1, 1}, {10, 20, 5, -5, 0.5f, 100}};
    for (const Case& c : cases) {
        Mat4 o;
        Mat4::createOrthographicOffCenter(c.l, c.r, c.b, c.t, c.n, c.f, &o);
        // The view looks along -z, so a plane at distance n lies at z = -n, and a negative n lies
        // behind the eye. The third case has bottom above top, which must simply flip y. The z of
        // mid is not checked, because z = 0 is halfway only when n = -f.
        Vec4 lo(c.l, c.b, -c.n, 1), hi(c.r, c.t, -c.f, 1), mid((c.l + c.r) / 2, (c.b + c.t) / 2, 0, 1);
        o.transformVector(&lo);
        o.transformVector(&hi);
        o.transformVector(&mid);
        EXPECT_NEAR(lo.x, -1, 1e-5f);
        EXPECT_NEAR(lo.y, -1, 1e-5f);
        EXPECT_NEAR(lo.z, -1, 1e-5f);
        EXPECT_NEAR(hi.x, 1, 1e-5f);
        EXPECT_NEAR(hi.y, 1, 1e-5f);
        EXPECT_NEAR(hi.z, 1, 1e-5f);
        EXPECT_NEAR(mid.x, 0, 1e-5f);
        EXPECT_NEAR(mid.y, 0, 1e-5f);
        EXPECT_EQ(lo.w, 1.0f);
    }
    Mat4 o;
    Mat4::createOrthographicOffCenter(0, 200, 0, 100, -1024, 1024, &o);
    // The scales are 2 / 200, 2 / 100 and -2 / 2048. The depth offset is 0 because near and far
    // lie symmetrically about the eye.
    const float expected[16] = {0.01f, 0, 0, 0, 0, 0.02f, 0, 0, 0, 0, -1.0f / 1024, 0, -1, -1, 0, 1};
    EXPECT_TRUE(matNear(o, Mat4(expected), 1e-7f));
}

TEST(Mat4Test, LookAt) {
    Mat4 v;
    // The up vector has length 3, so the result is a pure translation only if the length of up is
    // divided out.
    Mat4::createLookAt(Vec3(0, 0, 5), Vec3(0, 0, 0), Vec3(0, 3, 0), &v);
    EXPECT_TRUE(matNear(v, test::translationMatrix(0, 0, -5), 1e-6f));

    struct Case {
        Vec3 eye, target, up;
    } cases[] = {
        {{511, 681.5f, 1180}, {511, 681.5f, 0}, {0, 1, 0}},
        {{5, 0, 0}, {0, 0, 0}, {0, 1, 0}},
        {{1, 2, 3}, {-4, 0, 2}, {0, 0, 1}},
        {{-3, 7, 1}, {2, 2, 2}, {1, 1, 0}},
    };
    for (const Case& c : cases) {
        Mat4 m;
        Mat4::createLookAt(c.eye.x, c.eye.y, c.eye.z, c.target.x, c.target.y, c.target.z, c.up.x, c.up.y,
                           c.up.z, &m);
        Mat4 viaVectors;
        Mat4::createLookAt(c.eye, c.target, c.up, &viaVectors);
        EXPECT_TRUE(bitwiseEqual(m, viaVectors));

        // The eye goes to the origin and the target straight ahead on -z.
        Vec3 eye, target, up;
        m.transformVector(c.eye.x, c.eye.y, c.eye.z, 1, &eye);
        m.transformVector(c.target.x, c.target.y, c.target.z, 1, &target);
        const float dist = (c.eye - c.target).length();
        // Rounding error grows with the size of the coordinates. In the first case the distance is
        // 1180 and the eye length about 1455, giving a tolerance near 0.026.
        const float tol = 1e-5f * std::max(1.0f, dist + c.eye.length());
        EXPECT_NEAR(eye.x, 0, tol);
        EXPECT_NEAR(eye.y, 0, tol);
        EXPECT_NEAR(eye.z, 0, tol);
        EXPECT_NEAR(target.x, 0, tol);
        EXPECT_NEAR(target.y, 0, tol);
        EXPECT_NEAR(target.z, -dist, tol);
        // The up direction keeps pointing up (x 0, y positive).
        m.transformVector(c.up.x, c.up.y, c.up.z, 0, &up);
        EXPECT_NEAR(up.x, 0, 1e-5f);
        // Up need not be perpendicular to the view direction, as in the third case, so part of it
        // may land on z and its exact y is left open.
        EXPECT_GT(up.y, 0);
        // A determinant of 1 rules out any scaling or mirroring in the view matrix.
        EXPECT_NEAR(m.determinant(), 1.0f, 1e-5f);
    }
}

TEST(Mat4Test, Rotations) {
    Mat4 rx, ry;
    Mat4::createRotationX(float(kPi / 2), &rx);
    Mat4::createRotationY(float(kPi / 2), &ry);
    Vec3 p;
    rx.transformVector(0, 1, 0, 1, &p);  // y turns into z
    EXPECT_NEAR(p.x, 0, 1e-6f);
    EXPECT_NEAR(p.y, 0, 1e-6f);
    EXPECT_NEAR(p.z, 1, 1e-6f);
    ry.transformVector(0, 0, 1, 1, &p);  // z turns into x
    EXPECT_NEAR(p.x, 1, 1e-6f);
    EXPECT_NEAR(p.y, 0, 1e-6f);
    EXPECT_NEAR(p.z, 0, 1e-6f);

    // The quarter turns above fix the direction of rotation. These angles, one of them negative,
    // are compared with the general axis formula.
    for (double angle : {-2.0, 0.3, 1.0, 3.0}) {
        Mat4::createRotationX(float(angle), &rx);
        Mat4::createRotationY(float(angle), &ry);
        EXPECT_TRUE(matNear(rx, test::rotationMatrix(1, 0, 0, angle), 1e-6f));
        EXPECT_TRUE(matNear(ry, test::rotationMatrix(0, 1, 0, angle), 1e-6f));
    }
}

TEST(MathUtilTest, KernelsAllowAliasing) {
    float m[16];
    std::memcpy(m, kGeneral, sizeof(m));
    MathUtil::multiplyMatrix(m, 2.0f, m);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(m[i], kGeneral[i] * 2.0f);

    float v[4] = {1, 2, 3, 4};
    float expected[4];
    // The expected result goes to a separate array first, because the next call overwrites v.
    MathUtil::transformVec4(kGeneral, v, expected);
    MathUtil::transformVec4(kGeneral, v, v);
    EXPECT_EQ(std::memcmp(v, expected, sizeof(v)), 0);
    float three[3];
    // This form has room for x, y and z only, so the kernel must not write a fourth value.
    MathUtil::transformVec4(kGeneral, 1, 2, 3, 4, three);
    EXPECT_EQ(std::memcmp(three, expected, sizeof(three)), 0);

    float a[3] = {1, 2, 3};
    const float b[3] = {4, 5, 6};
    // Each component needs elements of a that the others replace. If a[0] = -3 were stored early,
    // y would come out as 3 * 4 + 3 * 6 = 30 instead of 6.
    MathUtil::crossVec3(a, b, a);
    EXPECT_EQ(a[0], -3.0f);
    EXPECT_EQ(a[1], 6.0f);
    EXPECT_EQ(a[2], -3.0f);
}

}  // namespace
}  // namespace ge
