// The easing curves against an independent long-double evaluation of their
// formulas, their notable points, and the ease actions built on them.
#include <gtest/gtest.h>

#include <cmath>

#include "ActionTestSupport.h"
#include "actions/ActionEase.h"
#include "actions/EaseElastic.h"
#include "actions/MoveBy.h"
#include "actions/TweenFunction.h"

namespace ge {
namespace test {
namespace {

using LD = long double;
using tweenfunc::TweenType;

// The L suffix keeps the digits at long double precision; without it the literal would be rounded
// to double first.
const LD kPi = 3.14159265358979323846264338327950288L;

// Four parabolas that share the factor 7.5625, which is 2.75 squared, so neighbouring arcs meet at
// 1. At t = 1/2.75 the first gives 1, and the second gives 0.5 * 0.5 + 0.75 = 1.
LD bounceRef(LD t) {
    if (t < 1 / 2.75L) return 7.5625L * t * t;
    if (t < 2 / 2.75L) return 7.5625L * (t - 1.5L / 2.75L) * (t - 1.5L / 2.75L) + 0.75L;
    if (t < 2.5L / 2.75L) return 7.5625L * (t - 2.25L / 2.75L) * (t - 2.25L / 2.75L) + 0.9375L;
    return 7.5625L * (t - 2.625L / 2.75L) * (t - 2.625L / 2.75L) + 0.984375L;
}

// The curves as written, in long double; p is the parameter array or null.
LD reference(int type, LD t, const float* p) {
    // p[0] is the elastic period. The same array also feeds case -1, which reads the odd indices
    // only.
    const LD period = p ? p[0] : 0.3L;
    // A quarter period of phase shift puts the sine at -1 where its argument is only -s, so
    // elastic out starts at -1 + 1 = 0.
    const LD s = period / 4;
    const LD back = 1.70158L;
    const LD back2 = back * 1.525L;
    // u runs from 0 to 2: below 1 the first half of an in-out curve applies, from 1 on the second.
    const LD u = 2 * t;  // for the in-out curves
    switch (type) {
        case -1:
            // A cubic Bezier in one dimension with control values p[1], p[3], p[5] and p[7]. With
            // the parameters of the test below, t = 0.5 gives (0.1 + 3 * 0.7 - 3 * 0.2 + 1.3) / 8
            // = 0.3625. Without parameters the curve is linear.
            return p ? p[1] * std::pow(1 - t, 3) + 3 * p[3] * t * (1 - t) * (1 - t) +
                           3 * p[5] * t * t * (1 - t) + p[7] * t * t * t
                     : t;
        case 0: return t;
        case 1: return 1 - std::cos(t * kPi / 2);
        case 2: return std::sin(t * kPi / 2);
        case 4: return t * t;
        case 5: return -t * (t - 2);
        case 6: return u < 1 ? 0.5L * u * u : -0.5L * ((u - 1) * (u - 3) - 1);
        case 7: return t * t * t;
        case 8: return std::pow(t - 1, 3) + 1;
        case 9: return u < 1 ? 0.5L * u * u * u : 0.5L * (std::pow(u - 2, 3) + 2);
        case 10: return std::pow(t, 4);
        case 11: return -(std::pow(t - 1, 4) - 1);
        case 12: return u < 1 ? 0.5L * std::pow(u, 4) : -0.5L * (std::pow(u - 2, 4) - 2);
        case 13: return std::pow(t, 5);
        case 14: return std::pow(t - 1, 5) + 1;
        case 15: return u < 1 ? 0.5L * std::pow(u, 5) : 0.5L * (std::pow(u - 2, 5) + 2);
        // Without the test for 0 the start would be 2^-10 - 0.001, about -0.0000234, which is
        // outside the 1e-6 tolerance. The end has no such case and stays at 0.999.
        case 16: return t == 0 ? 0 : std::pow(2.0L, 10 * (t - 1)) - 0.001L;
        case 17: return t == 1 ? 1 : 1 - std::pow(2.0L, -10 * t);
        case 18:
            // Neither end is special here, so the curve runs from 2^-11 to 1 - 2^-11.
            return u < 1 ? 0.5L * std::pow(2.0L, 10 * (u - 1))
                         : 0.5L * (2 - std::pow(2.0L, -10 * (u - 1)));
        case 19: return -(std::sqrt(1 - t * t) - 1);
        case 20: return std::sqrt(1 - (t - 1) * (t - 1));
        case 21:
            return u < 1 ? -0.5L * (std::sqrt(1 - u * u) - 1)
                         : 0.5L * (std::sqrt(1 - (u - 2) * (u - 2)) + 1);
        case 22:
            if (t == 0 || t == 1) return t;
            return -std::pow(2.0L, 10 * (t - 1)) * std::sin((t - 1 - s) * 2 * kPi / period);
        case 23:
            if (t == 0 || t == 1) return t;
            return std::pow(2.0L, -10 * t) * std::sin((t - s) * 2 * kPi / period) + 1;
        case 24: {
            if (t == 0 || t == 1) return t;
            // v runs from -1 to 1. The halves join at v = 0, where the sine is -1 and both
            // expressions give 0.5.
            const LD v = 2 * t - 1;
            return v < 0
                       ? -0.5L * std::pow(2.0L, 10 * v) * std::sin((v - s) * 2 * kPi / period)
                       : 0.5L * std::pow(2.0L, -10 * v) * std::sin((v - s) * 2 * kPi / period) + 1;
        }
        case 25: return t * t * ((back + 1) * t - back);
        case 26: return (t - 1) * (t - 1) * ((back + 1) * (t - 1) + back) + 1;
        case 27:
            return u < 1 ? u * u * ((back2 + 1) * u - back2) / 2
                         : (u - 2) * (u - 2) * ((back2 + 1) * (u - 2) + back2) / 2 + 1;
        // Bounce out mirrored in both time and value; case 30 joins a half-size copy of each at t
        // = 0.5.
        case 28: return 1 - bounceRef(1 - t);
        case 29: return bounceRef(t);
        case 30: return t < 0.5L ? (1 - bounceRef(1 - 2 * t)) / 2 : bounceRef(2 * t - 1) / 2 + 0.5L;
        default: return -0.5L * (std::cos(kPi * t) - 1);  // sine in-out, 3 and the rest
    }
}

// Types -2 and 31 lie just outside the numbered curves and must land in the default, sine in-out.
// The sample times are exact in binary, so the float and long double evaluations start from equal
// inputs.
TEST(TweenFunctionTest, EveryCurveMatchesItsFormula) {
    const float params[8] = {0.4f, 0.1f, 0, 0.7f, 0, -0.2f, 0, 1.3f};
    for (int type = -2; type <= 31; ++type) {
        // The cast gives both list elements the type const float*; a bare nullptr would leave the
        // element type undeducible.
        for (const float* p : {static_cast<const float*>(nullptr), params}) {
            for (float t : {0.0f, 0.25f, 0.5f, 0.75f, 1.0f}) {
                const float got = tweenfunc::tweenTo(t, static_cast<TweenType>(type), p);
                EXPECT_NEAR(got, static_cast<double>(reference(type, t, p)), 1e-6)
                    << "type " << type << " at " << t << (p ? " with parameters" : "");
            }
        }
    }
}

TEST(TweenFunctionTest, NotablePoints) {
    using namespace tweenfunc;
    const struct {
        TweenType type;
        float t;
        double expected;
    } points[] = {
        {EXPO_EASE_IN, 1.0f, 0.999},
        {EXPO_EASE_IN_OUT, 0.0f, 0.00048828125},
        {EXPO_EASE_IN_OUT, 1.0f, 0.99951171875},
        {BACK_EASE_IN, 0.5f, -0.0876975},
        {BACK_EASE_OUT, 0.5f, 1.0876975},
        {BOUNCE_EASE_OUT, 1 / 2.75f, 1.0},
        {BOUNCE_EASE_OUT, 1.5f / 2.75f, 0.75},
        {BOUNCE_EASE_OUT, 0.25f, 7.5625 * 0.0625},
        {static_cast<TweenType>(31), 0.25f, 0.5 * (1 - std::cos(M_PI / 4))},
        {static_cast<TweenType>(-2), 0.25f, 0.5 * (1 - std::cos(M_PI / 4))},
        {CUSTOM_EASING, 0.3f, 0.3},
    };
    for (const auto& point : points) {
        EXPECT_NEAR(tweenTo(point.t, point.type, nullptr), point.expected, 1e-6)
            << "type " << point.type << " at " << point.t;
    }
    // Every curve but the custom one starts at 0 and ends at 1, save expo.
    for (int type = 0; type <= 30; ++type) {
        // Expo in ends at 0.999 and expo in-out misses both ends by about 0.0005, far more than
        // the tolerance. Expo out stays in the loop, as it meets both ends.
        if (type == EXPO_EASE_IN || type == EXPO_EASE_IN_OUT) continue;
        EXPECT_NEAR(tweenTo(0, static_cast<TweenType>(type), nullptr), 0.0, 1e-6) << type;
        EXPECT_NEAR(tweenTo(1, static_cast<TweenType>(type), nullptr), 1.0, 1e-6) << type;
    }
}

TEST(TweenFunctionTest, RatesAndPeriods) {
    using namespace tweenfunc;
    // easeIn raises t to the rate and easeOut to its reciprocal: 0.25^2 = 0.0625, but 0.25^(1/2) =
    // 0.5.
    EXPECT_FLOAT_EQ(easeIn(0.25f, 2.0f), 0.0625f);
    EXPECT_FLOAT_EQ(easeOut(0.25f, 2.0f), 0.5f);
    EXPECT_FLOAT_EQ(easeIn(0.5f, 3.0f), 0.125f);

    // A period of 0 would divide by zero: in and out take 0.3, in-out 0.45.
    const float zero[1] = {0.0f};
    // Kept as the product 0.3f * 1.5f because the comparisons below are exact, and the literal
    // 0.45f could be a different float.
    const float p45[1] = {0.3f * 1.5f};
    // The ends are left out: in the reference formulas elastic curves return t there whatever the
    // period, so they would show nothing about the fallback.
    for (float t : {0.1f, 0.25f, 0.5f, 0.75f, 0.9f}) {
        EXPECT_EQ(elasticEaseIn(t, 0.0f), elasticEaseIn(t, 0.3f)) << t;
        EXPECT_EQ(elasticEaseOut(t, 0.0f), elasticEaseOut(t, 0.3f)) << t;
        EXPECT_EQ(elasticEaseInOut(t, 0.0f), elasticEaseInOut(t, 0.3f * 1.5f)) << t;
        // The fallback must also apply when the zero period arrives through the parameter array.
        EXPECT_EQ(tweenTo(t, ELASTIC_EASE_OUT, zero), elasticEaseOut(t, 0.3f)) << t;
        EXPECT_EQ(tweenTo(t, ELASTIC_EASE_IN_OUT, zero), tweenTo(t, ELASTIC_EASE_IN_OUT, p45)) << t;
    }
}

class EaseActionTest : public ActionFixture {
protected:
    // The x after five quarter-second frames of a 1 s move by 64 eased by e.
    std::vector<float> quarters(ActionInterval* eased) {
        Node* node = makeNode();
        run(node, eased);
        // The first frame only starts the action, so the five values belong to t = 0, 0.25, 0.5,
        // 0.75 and 1.
        return traceX(node, 5, 0.25f);
    }
};

TEST_F(EaseActionTest, EasesFeedTheirCurveToTheInnerAction) {
    // Each ease gets a move of its own, so no two of them share an inner action.
    auto move = [] { return MoveBy::create(1.0f, Vec2(64, 0)); };
    // 64 * t^2 gives 4, 16, 36 and 64. EaseOut with rate 0.5 has the exponent 1 / 0.5 = 2 and so
    // must trace the same path.
    EXPECT_EQ(quarters(EaseIn::create(move(), 2.0f)), (std::vector<float>{0, 4, 16, 36, 64}));
    EXPECT_EQ(quarters(EaseOut::create(move(), 0.5f)), (std::vector<float>{0, 4, 16, 36, 64}));

    // Back-out overshoots the end and settles exactly on it.
    std::vector<float> back = quarters(EaseBackOut::create(move()));
    EXPECT_NEAR(back[2], 64 * 1.0876975, 1e-4);
    EXPECT_GT(back[3], 64.0f);
    EXPECT_EQ(back[4], 64.0f);
    std::vector<float> backIn = quarters(EaseBackIn::create(move()));
    // Back-in first pulls away from the goal: at t = 0.25 the curve is about -0.064, or x = -4.1.
    EXPECT_LT(backIn[1], 0.0f);
    EXPECT_EQ(backIn[4], 64.0f);

    std::vector<float> elastic = quarters(EaseElasticOut::create(move()));
    // Only the inner samples are compared with the curve; the last must be exactly 64, without
    // tolerance.
    for (int i = 1; i < 4; ++i) {
        EXPECT_NEAR(elastic[i], 64 * tweenfunc::elasticEaseOut(i * 0.25f, 0.3f), 1e-4);
    }
    EXPECT_EQ(elastic[4], 64.0f);
    EXPECT_EQ(EaseIn::create(nullptr, 2.0f), nullptr);
    EXPECT_EQ(EaseBackOut::create(nullptr), nullptr);
}

TEST_F(EaseActionTest, ReversesSwapTheCurveAroundTheReversedInnerAction) {
    EaseIn* in = EaseIn::create(MoveBy::create(1.0f, Vec2(64, 0)), 2.0f);
    auto* reversed = dynamic_cast<EaseIn*>(in->reverse());
    ASSERT_NE(reversed, nullptr);
    // The reverse remains an EaseIn but takes the reciprocal rate, 1 / 2, over a move by -64. At t
    // = 0.25 that is -64 * 0.25^0.5 = -32.
    EXPECT_EQ(reversed->getRate(), 0.5f);
    EXPECT_EQ(quarters(reversed), (std::vector<float>{0, -32, -45.254833f, -55.425626f, -64}));

    // Back and elastic eases change class when reversed, out to in or in to out, and the elastic
    // one must carry its period along.
    EXPECT_NE(dynamic_cast<EaseBackIn*>(EaseBackOut::create(MoveBy::create(1, Vec2()))->reverse()),
              nullptr);
    auto* elastic = dynamic_cast<EaseElasticOut*>(
        EaseElasticIn::create(MoveBy::create(1, Vec2()), 0.5f)->reverse());
    ASSERT_NE(elastic, nullptr);
    EXPECT_EQ(elastic->getPeriod(), 0.5f);
    // A clone keeps the rate: 64 * t^(1/2) gives 32 at t = 0.25, where a lost rate would show.
    EXPECT_EQ(quarters(EaseOut::create(MoveBy::create(1.0f, Vec2(64, 0)), 2.0f)->clone()),
              (std::vector<float>{0, 32, 45.254833f, 55.425626f, 64}));
}

TEST_F(EaseActionTest, ElasticPeriodsDefaultToPointThree) {
    EXPECT_EQ(EaseElasticOut::create(MoveBy::create(1, Vec2()))->getPeriod(), 0.3f);
    EaseElasticIn* zero = EaseElasticIn::create(MoveBy::create(1.0f, Vec2(64, 0)), 0.0f);
    // The action already reports the replacement period, not the 0 it was created with.
    EXPECT_EQ(zero->getPeriod(), 0.3f);
    std::vector<float> xs = quarters(zero);
    for (int i = 0; i < 5; ++i) {
        EXPECT_FLOAT_EQ(xs[i], 64 * tweenfunc::elasticEaseIn(i * 0.25f, 0.3f)) << i;
    }
}

}  // namespace
}  // namespace test
}  // namespace ge
