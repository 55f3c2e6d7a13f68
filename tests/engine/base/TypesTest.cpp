/*
 * Checks how the colour types convert, construct and compare, and which factor pairs the BlendFunc
 * constants hold. Float channels become bytes by scaling with 255 and truncating, while the named
 * colours are compared with literal values for each of the three colour types.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "base/Types.h"

namespace ge {
namespace {

TEST(ColorTest, FloatToBytes) {
    // Truncation, not rounding, decides the bytes: 0.5 * 255 is 127.5 and gives 127, and 0.0039 *
    // 255 is 0.99 and gives 0. Out of range, 2.0 gives 510, whose low byte is 254, and -0.5 gives
    // -127, whose low byte is 129.
    struct Case {
        Color4F in;
        Color4B out;
    } cases[] = {
        {{1, 0.5f, 0, 1}, {255, 127, 0, 255}},
        {{0.2f, 0.999f, 0.0039f, 0.004f}, {51, 254, 0, 1}},
        {{0, 0, 0, 0}, {0, 0, 0, 0}},
        // Outside 0..1 the low byte of the truncated value is kept.
        {{2.0f, -0.5f, 1.5f, 4.0f}, {254, 129, 126, 252}},
        // Not a number, or beyond the integer range: 0.
        {{NAN, INFINITY, 1e30f, -1e30f}, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        const Color4B b(c.in);
        // Without the int casts the channels would be printed as characters.
        EXPECT_EQ(b, c.out) << int(b.r) << "," << int(b.g) << "," << int(b.b) << "," << int(b.a);
    }
}

TEST(ColorTest, ConstructorsAndNamedColours) {
    EXPECT_EQ(Color3B(), Color3B::BLACK);
    EXPECT_EQ(Color4B(), Color4B(0, 0, 0, 0));
    EXPECT_EQ(Color4F(), Color4F(0, 0, 0, 0));
    EXPECT_EQ(Color3B(Color4B(1, 2, 3, 4)), Color3B(1, 2, 3));
    // The default Color4B is fully transparent, whereas the named black is opaque, so the two
    // differ in alpha alone.
    EXPECT_NE(Color4B::BLACK, Color4B());

    // The byte column has no alpha; 255 is added in the check below. Gray has to be listed
    // separately as bytes and floats, because 0.65 * 255 truncates to 165 while the byte constant
    // is 166.
    struct Named {
        Color3B c3;
        Color4B c4;
        Color4F cf;
        Color3B bytes;
        Color4F floats;
    } named[] = {
        {Color3B::WHITE, Color4B::WHITE, Color4F::WHITE, {255, 255, 255}, {1, 1, 1, 1}},
        {Color3B::YELLOW, Color4B::YELLOW, Color4F::YELLOW, {255, 255, 0}, {1, 1, 0, 1}},
        {Color3B::GREEN, Color4B::GREEN, Color4F::GREEN, {0, 255, 0}, {0, 1, 0, 1}},
        {Color3B::BLUE, Color4B::BLUE, Color4F::BLUE, {0, 0, 255}, {0, 0, 1, 1}},
        {Color3B::RED, Color4B::RED, Color4F::RED, {255, 0, 0}, {1, 0, 0, 1}},
        {Color3B::MAGENTA, Color4B::MAGENTA, Color4F::MAGENTA, {255, 0, 255}, {1, 0, 1, 1}},
        {Color3B::BLACK, Color4B::BLACK, Color4F::BLACK, {0, 0, 0}, {0, 0, 0, 1}},
        {Color3B::ORANGE, Color4B::ORANGE, Color4F::ORANGE, {255, 127, 0}, {1, 0.5f, 0, 1}},
        {Color3B::GRAY, Color4B::GRAY, Color4F::GRAY, {166, 166, 166}, {0.65f, 0.65f, 0.65f, 1}},
    };
    for (const Named& n : named) {
        EXPECT_EQ(n.c3, n.bytes);
        EXPECT_EQ(n.c4, Color4B(n.bytes.r, n.bytes.g, n.bytes.b, 255));
        EXPECT_EQ(n.cf, n.floats);
    }
}

TEST(BlendFuncTest, StandardPairs) {
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(BlendFunc::DISABLE, (BlendFunc{GL_ONE, GL_ZERO}));
    EXPECT_EQ(BlendFunc::ALPHA_PREMULTIPLIED, (BlendFunc{GL_ONE, GL_ONE_MINUS_SRC_ALPHA}));
    EXPECT_EQ(BlendFunc::ALPHA_NON_PREMULTIPLIED, (BlendFunc{GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA}));
    EXPECT_EQ(BlendFunc::ADDITIVE, (BlendFunc{GL_SRC_ALPHA, GL_ONE}));
    EXPECT_NE(BlendFunc::ADDITIVE, BlendFunc::ALPHA_NON_PREMULTIPLIED);
}

}  // namespace
}  // namespace ge
