/*
 * Computes eased progress from linear progress without keeping any state. tweenTo dispatches on
 * the curve number, passing the parameter array on only for the custom and elastic curves. The
 * in-out curves double the time and handle each half with its own formula, shifted so that the
 * halves meet around 0.5. The bounce variants are all derived from bounceTime by mirroring and
 * scaling.
 */
#include "actions/TweenFunction.h"

#include <cmath>

namespace ge {
namespace tweenfunc {

namespace {

constexpr float kPi = 3.1415927f;
constexpr float kHalfPi = 1.5707964f;
constexpr float kTwoPi = kPi * 2.0f;
constexpr float kDefaultPeriod = 0.3f;
constexpr float kBackOvershoot = 1.70158f;
// About 2.595.
constexpr float kBackInOutOvershoot = kBackOvershoot * 1.525f;

float sineEaseIn(float t) { return 1.0f - std::cos(t * kHalfPi); }
float sineEaseOut(float t) { return std::sin(t * kHalfPi); }
float sineEaseInOut(float t) { return -0.5f * (std::cos(kPi * t) - 1.0f); }

float quadEaseIn(float t) { return t * t; }
float quadEaseOut(float t) { return -t * (t - 2.0f); }
// For t = 0.75, u becomes 1.5 and then 0.5, giving 0.875. Both branches tend to 0.5 at the middle.
float quadEaseInOut(float t) {
    float u = t * 2.0f;
    if (u < 1.0f) return 0.5f * u * u;
    u -= 1.0f;
    return -0.5f * (u * (u - 2.0f) - 1.0f);
}

float cubicEaseIn(float t) { return t * t * t; }
float cubicEaseOut(float t) {
    const float u = t - 1.0f;
    return u * u * u + 1.0f;
}
// The second half shifts u to -1..0, so the cube is negative and climbs to 0: t = 0.75 gives u =
// -0.5 and 0.9375.
float cubicEaseInOut(float t) {
    float u = t * 2.0f;
    if (u < 1.0f) return 0.5f * u * u * u;
    u -= 2.0f;
    return 0.5f * (u * u * u + 2.0f);
}

float quartEaseIn(float t) { return t * t * t * t; }
// An even power loses the sign of u, so the result is negated here, unlike in the cubic and
// quintic versions: t = 0.5 gives 1 - 0.0625 = 0.9375.
float quartEaseOut(float t) {
    const float u = t - 1.0f;
    return -(u * u * u * u - 1.0f);
}
float quartEaseInOut(float t) {
    float u = t * 2.0f;
    if (u < 1.0f) return 0.5f * u * u * u * u;
    u -= 2.0f;
    return -0.5f * (u * u * u * u - 2.0f);
}

float quintEaseIn(float t) { return t * t * t * t * t; }
float quintEaseOut(float t) {
    const float u = t - 1.0f;
    return u * u * u * u * u + 1.0f;
}
float quintEaseInOut(float t) {
    float u = t * 2.0f;
    if (u < 1.0f) return 0.5f * u * u * u * u * u;
    u -= 2.0f;
    return 0.5f * (u * u * u * u * u + 2.0f);
}

float expoEaseIn(float t) { return t == 0.0f ? 0.0f : std::pow(2.0f, 10.0f * (t - 1.0f)) - 0.001f; }
// The power never reaches 0: at t = 1 the formula would stop at about 0.99902, so the end is
// answered exactly.
float expoEaseOut(float t) { return t == 1.0f ? 1.0f : 1.0f - std::pow(2.0f, -10.0f * t); }
float expoEaseInOut(float t) {
    const float u = t * 2.0f;
    if (u < 1.0f) return 0.5f * std::pow(2.0f, 10.0f * (u - 1.0f));
    return 0.5f * (2.0f - std::pow(2.0f, -10.0f * (u - 1.0f)));
}

// The double literals make the square root run in double precision. t must not exceed 1, or the
// root of a negative number gives NaN.
float circEaseIn(float t) { return static_cast<float>(-(std::sqrt(1.0 - t * t) - 1.0)); }
float circEaseOut(float t) {
    const float u = t - 1.0f;
    return static_cast<float>(std::sqrt(1.0 - u * u));
}

// Dips below 0 early and rises above 1 late: t = 0.25 gives about -0.0997.
float backEaseInOut(float t) {
    float u = t * 2.0f;
    if (u < 1.0f) return u * u * ((kBackInOutOvershoot + 1.0f) * u - kBackInOutOvershoot) / 2.0f;
    u -= 2.0f;
    return u * u * ((kBackInOutOvershoot + 1.0f) * u + kBackInOutOvershoot) / 2.0f + 1.0f;
}

// Plays the bounce-out curve backwards and upside down, so the small bounces come first.
float bounceEaseIn(float t) { return 1.0f - bounceTime(1.0f - t); }

// A period of 0 would divide by zero.
float elasticPeriod(float period) { return period == 0.0f ? kDefaultPeriod : period; }

// Only a null array is replaced here. A period of 0 in the array is passed on, so for the in-out
// curve null means 0.3 but an explicit 0 becomes 0.45.
float periodFrom(const float* easingParam) { return easingParam ? easingParam[0] : kDefaultPeriod; }

}  // namespace

float tweenTo(float time, TweenType type, const float* easingParam) {
    switch (type) {
        case CUSTOM_EASING: return customEase(time, easingParam);
        case LINEAR: return time;
        case SINE_EASE_IN: return sineEaseIn(time);
        case SINE_EASE_OUT: return sineEaseOut(time);
        case SINE_EASE_IN_OUT: return sineEaseInOut(time);
        case QUAD_EASE_IN: return quadEaseIn(time);
        case QUAD_EASE_OUT: return quadEaseOut(time);
        case QUAD_EASE_IN_OUT: return quadEaseInOut(time);
        case CUBIC_EASE_IN: return cubicEaseIn(time);
        case CUBIC_EASE_OUT: return cubicEaseOut(time);
        case CUBIC_EASE_IN_OUT: return cubicEaseInOut(time);
        case QUART_EASE_IN: return quartEaseIn(time);
        case QUART_EASE_OUT: return quartEaseOut(time);
        case QUART_EASE_IN_OUT: return quartEaseInOut(time);
        case QUINT_EASE_IN: return quintEaseIn(time);
        case QUINT_EASE_OUT: return quintEaseOut(time);
        case QUINT_EASE_IN_OUT: return quintEaseInOut(time);
        case EXPO_EASE_IN: return expoEaseIn(time);
        case EXPO_EASE_OUT: return expoEaseOut(time);
        case EXPO_EASE_IN_OUT: return expoEaseInOut(time);
        case CIRC_EASE_IN: return circEaseIn(time);
        case CIRC_EASE_OUT: return circEaseOut(time);
        case CIRC_EASE_IN_OUT: return circEaseInOut(time);
        case ELASTIC_EASE_IN: return elasticEaseIn(time, periodFrom(easingParam));
        case ELASTIC_EASE_OUT: return elasticEaseOut(time, periodFrom(easingParam));
        case ELASTIC_EASE_IN_OUT: return elasticEaseInOut(time, periodFrom(easingParam));
        case BACK_EASE_IN: return backEaseIn(time);
        case BACK_EASE_OUT: return backEaseOut(time);
        case BACK_EASE_IN_OUT: return backEaseInOut(time);
        case BOUNCE_EASE_IN: return bounceEaseIn(time);
        case BOUNCE_EASE_OUT: return bounceTime(time);
        case BOUNCE_EASE_IN_OUT: return bounceEaseInOut(time);
    }
    // Reached only by numbers outside the enumerators, since each case above returns.
    return sineEaseInOut(time);
}

float customEase(float time, const float* easingParam) {
    if (!easingParam) return time;
    const float u = 1.0f - time;
    return easingParam[1] * u * u * u + 3.0f * easingParam[3] * time * u * u +
           3.0f * easingParam[5] * time * time * u + easingParam[7] * time * time * time;
}

float easeIn(float time, float rate) { return std::pow(time, rate); }

float easeOut(float time, float rate) { return std::pow(time, 1.0f / rate); }

float elasticEaseIn(float time, float period) {
    if (time == 0.0f || time == 1.0f) return time;
    period = elasticPeriod(period);
    // A quarter period of phase shift makes the sine -1 at u = 0, so the curve arrives at 1 there.
    const float s = period / 4.0f;
    const float u = time - 1.0f;
    return -std::pow(2.0f, 10.0f * u) * std::sin((u - s) * kTwoPi / period);
}

float elasticEaseOut(float time, float period) {
    if (time == 0.0f || time == 1.0f) return time;
    period = elasticPeriod(period);
    // The same quarter shift makes the sine -1 at time 0, which cancels the added 1 and starts the
    // curve at 0.
    const float s = period / 4.0f;
    return std::pow(2.0f, -10.0f * time) * std::sin((time - s) * kTwoPi / period) + 1.0f;
}

float elasticEaseInOut(float time, float period) {
    if (time == 0.0f || time == 1.0f) return time;
    // u runs from -1 to 1, and both halves give 0.5 at u = 0, where the swing is widest.
    const float u = time * 2.0f - 1.0f;
    if (period == 0.0f) period = kDefaultPeriod * 1.5f;
    const float s = period / 4.0f;
    if (u < 0.0f) return -0.5f * std::pow(2.0f, 10.0f * u) * std::sin((u - s) * kTwoPi / period);
    return 0.5f * std::pow(2.0f, -10.0f * u) * std::sin((u - s) * kTwoPi / period) + 1.0f;
}

// Negative until time reaches about 0.63: time 0.5 gives about -0.088. backEaseOut is its mirror
// image, with about 1.088 at 0.5.
float backEaseIn(float time) {
    return time * time * ((kBackOvershoot + 1.0f) * time - kBackOvershoot);
}

float backEaseOut(float time) {
    const float u = time - 1.0f;
    return u * u * ((kBackOvershoot + 1.0f) * u + kBackOvershoot) + 1.0f;
}

float circEaseInOut(float time) {
    float u = time * 2.0f;
    if (u < 1.0f) return static_cast<float>(-0.5 * (std::sqrt(1.0 - u * u) - 1.0));
    u -= 2.0f;
    return static_cast<float>(0.5 * (std::sqrt(1.0 - u * u) + 1.0));
}

// Thresholds compared in double precision; offsets in single precision.
float bounceTime(float time) {
    // Four parabolas of equal steepness, 7.5625 being 2.75 squared, so the first reaches 1 exactly
    // at 1 / 2.75. Each later one is centred on its own offset and its constant is the lowest
    // point of that bounce. Time 0.5 falls in the second: u is about -0.0455 and the result about
    // 0.7656. At time 1 the last gives 0.015625 + 0.984375 = 1.
    if (time < 1 / 2.75) return 7.5625f * time * time;
    if (time < 2 / 2.75) {
        const float u = time - 1.5f / 2.75f;
        return 7.5625f * u * u + 0.75f;
    }
    if (time < 2.5 / 2.75) {
        const float u = time - 2.25f / 2.75f;
        return 7.5625f * u * u + 0.9375f;
    }
    const float u = time - 2.625f / 2.75f;
    return 7.5625f * u * u + 0.984375f;
}

float bounceEaseInOut(float time) {
    // The first half is the mirrored curve squeezed into 0..0.5: time 0.25 gives (1 - 0.7656) / 2,
    // about 0.117.
    if (time < 0.5f) return (1.0f - bounceTime(1.0f - time * 2.0f)) * 0.5f;
    return bounceTime(time * 2.0f - 1.0f) * 0.5f + 0.5f;
}

}  // namespace tweenfunc
}  // namespace ge
