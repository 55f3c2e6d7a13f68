#pragma once
// Easing curves: pure functions that map a linear progress t in 0..1 to an
// eased progress (which may leave 0..1 where a curve overshoots). The ease
// actions and the skeletal animation's key-frame tweening use them; tweenTo
// picks a curve by its number.
namespace ge {
namespace tweenfunc {

// Curve numbers of tweenTo; any other value selects SINE_EASE_IN_OUT.
enum TweenType : int {
    CUSTOM_EASING = -1,
    LINEAR = 0,
    SINE_EASE_IN = 1,
    SINE_EASE_OUT = 2,
    SINE_EASE_IN_OUT = 3,
    QUAD_EASE_IN = 4,
    QUAD_EASE_OUT = 5,
    QUAD_EASE_IN_OUT = 6,
    CUBIC_EASE_IN = 7,
    CUBIC_EASE_OUT = 8,
    CUBIC_EASE_IN_OUT = 9,
    QUART_EASE_IN = 10,
    QUART_EASE_OUT = 11,
    QUART_EASE_IN_OUT = 12,
    QUINT_EASE_IN = 13,
    QUINT_EASE_OUT = 14,
    QUINT_EASE_IN_OUT = 15,
    EXPO_EASE_IN = 16,
    EXPO_EASE_OUT = 17,
    EXPO_EASE_IN_OUT = 18,
    CIRC_EASE_IN = 19,
    CIRC_EASE_OUT = 20,
    CIRC_EASE_IN_OUT = 21,
    ELASTIC_EASE_IN = 22,
    ELASTIC_EASE_OUT = 23,
    ELASTIC_EASE_IN_OUT = 24,
    BACK_EASE_IN = 25,
    BACK_EASE_OUT = 26,
    BACK_EASE_IN_OUT = 27,
    BOUNCE_EASE_IN = 28,
    BOUNCE_EASE_OUT = 29,
    BOUNCE_EASE_IN_OUT = 30,
};

// The curve of that type at time. easingParam is the caller's array or
// null: the elastic curves read their period from element 0 (0.3 when
// null), the custom curve reads elements 1, 3, 5 and 7 (linear when null).
float tweenTo(float time, TweenType type, const float* easingParam);

// The cubic through p[1], p[3], p[5], p[7]; t itself when p is null.
float customEase(float time, const float* easingParam);
// t^rate and t^(1/rate).
float easeIn(float time, float rate);
float easeOut(float time, float rate);
// Period 0 is taken as 0.3 (in-out: 0.45).
float elasticEaseIn(float time, float period);
float elasticEaseOut(float time, float period);
float elasticEaseInOut(float time, float period);
// Overshoot 1.70158.
float backEaseIn(float time);
float backEaseOut(float time);
float circEaseInOut(float time);
// The bounce-out curve.
float bounceTime(float time);
float bounceEaseInOut(float time);

}  // namespace tweenfunc
}  // namespace ge
