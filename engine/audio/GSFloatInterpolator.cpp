/*
 * Blends two stored values along a linear, smoothstep or exponential curve.
 */
#include "audio/GSFloatInterpolator.h"

#include <cmath>

namespace ge {

GSFloatInterpolator::GSFloatInterpolator(GSInterpolationType type, float startVal, float endVal)
    : start_(startVal), end_(endVal), interpolationType_(type) {}

float GSFloatInterpolator::interpolate(float t) const {
    // Written as a negation because NaN fails every comparison.
    if (!(t < 1.0f)) return end_;
    const float s = start_;
    const float e = end_;
    switch (interpolationType_) {
        case kIT_Linear: return s + (e - s) * t;
        case kIT_SCurve: return s + t * t * (3.0f - 2.0f * t) * (e - s);
        case kIT_Exponential:
            if (e > s) {
                if (t == 0.0f) return s;
                // At t = 0.5 from 0 to 1 this gives 0.03125 - 0.001 = 0.03025. At t = 0 it would
                // fall just below the start, hence the case above.
                return s + (std::pow(2.0f, 10.0f * (t - 1.0f)) - 0.001f) * (e - s);
            }
            return s + (e - s) * (1.0f - std::pow(2.0f, -10.0f * t));
        default: return 0.0f;
    }
}

}  // namespace ge
