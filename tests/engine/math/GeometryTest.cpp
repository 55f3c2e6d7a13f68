/*
 * Exercises Size and Rect on values with exactly known results. Equality is checked on both sides
 * of its tolerance, and containment at each edge and one float step beyond it. Sizes are taken as
 * given: a negative width or a division by zero goes through the arithmetic and is neither
 * rejected nor corrected. The tests share no state, so they can run in any order.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

#include "math/Geometry.h"

namespace ge {
namespace {

TEST(SizeTest, Arithmetic) {
    const Size a(4.0f, 6.0f), b(1.0f, 2.0f);
    EXPECT_TRUE((a + b).equals(Size(5.0f, 8.0f)));
    EXPECT_TRUE((a - b).equals(Size(3.0f, 4.0f)));
    EXPECT_TRUE((a * 0.5f).equals(Size(2.0f, 3.0f)));
    EXPECT_TRUE((a / 2.0f).equals(Size(2.0f, 3.0f)));
    EXPECT_TRUE(Size(Vec2(7.0f, -1.0f)).equals(Size(7.0f, -1.0f)));
    Size s;
    EXPECT_TRUE(s.equals(Size::ZERO));
    s.setSize(1.0f, 1.0f);
    // The heights differ by exactly FLT_EPSILON, which already counts as different: the gap must
    // be strictly smaller.
    EXPECT_FALSE(s.equals(Size(1.0f, 1.0f + FLT_EPSILON)));
    // Just inside the tolerance: 0.5 + FLT_EPSILON / 2 is the next float after 0.5.
    EXPECT_TRUE(Size(0.5f, 0.5f).equals(Size(0.5f + FLT_EPSILON / 2, 0.5f)));
    // Division by zero follows IEEE rules rather than failing.
    const Size inf = a / 0.0f;
    EXPECT_TRUE(std::isinf(inf.width) && inf.width > 0);
}

TEST(RectTest, ContainsPointIncludesEveryEdge) {
    const Rect r(10.0f, 20.0f, 30.0f, 40.0f);
    EXPECT_EQ(r.getMinX(), 10.0f);
    EXPECT_EQ(r.getMaxX(), 40.0f);
    EXPECT_EQ(r.getMinY(), 20.0f);
    EXPECT_EQ(r.getMaxY(), 60.0f);

    // nextafter steps one representable float towards its second argument, so the infinities serve
    // only as directions.
    const float below = -INFINITY, above = INFINITY;
    struct Case {
        Vec2 p;
        bool inside;
    } cases[] = {
        {{25.0f, 40.0f}, true},
        {{10.0f, 20.0f}, true},
        {{40.0f, 60.0f}, true},
        {{10.0f, 60.0f}, true},
        {{40.0f, 20.0f}, true},
        {{10.0f, 35.0f}, true},
        {{40.0f, 35.0f}, true},
        {{25.0f, 20.0f}, true},
        {{25.0f, 60.0f}, true},
        // One float step outside each edge.
        {{std::nextafter(10.0f, below), 35.0f}, false},
        {{std::nextafter(40.0f, above), 35.0f}, false},
        {{25.0f, std::nextafter(20.0f, below)}, false},
        {{25.0f, std::nextafter(60.0f, above)}, false},
        {{std::nextafter(40.0f, above), std::nextafter(60.0f, above)}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(r.containsPoint(c.p), c.inside) << c.p.x << "," << c.p.y;
}

TEST(RectTest, NegativeSizeIsKept) {
    Rect r;
    EXPECT_TRUE(r.equals(Rect::ZERO));
    r.setRect(10.0f, 10.0f, -5.0f, 5.0f);
    EXPECT_EQ(r.size.width, -5.0f);
    // The right edge is x plus width, 10 + (-5) = 5, so it ends up left of minX.
    EXPECT_EQ(r.getMaxX(), 5.0f);
    // Not normalised, so no x lies between minX (10) and maxX (5).
    EXPECT_FALSE(r.containsPoint(Vec2(7.0f, 12.0f)));
}

TEST(RectTest, Equals) {
    const Rect r(1.0f, 2.0f, 3.0f, 4.0f);
    EXPECT_TRUE(r.equals(Rect(1.0f, 2.0f, 3.0f, 4.0f)));
    // The x values differ by exactly FLT_EPSILON, which is too much. The next three checks change
    // height, y and width in turn, so a comparison that skipped one of them would fail.
    EXPECT_FALSE(r.equals(Rect(1.0f + FLT_EPSILON, 2.0f, 3.0f, 4.0f)));
    EXPECT_FALSE(r.equals(Rect(1.0f, 2.0f, 3.0f, 4.5f)));
    EXPECT_FALSE(r.equals(Rect(1.0f, 2.5f, 3.0f, 4.0f)));
    EXPECT_FALSE(r.equals(Rect(1.0f, 2.0f, 2.0f, 4.0f)));
}

}  // namespace
}  // namespace ge
