#pragma once
// A curve from a start value to an end value over a progress t in [0, 1].
#include "base/Ref.h"

namespace ge {

enum GSInterpolationType : int {
    kIT_Linear = 0,
    kIT_SCurve = 1,
    kIT_Exponential = 2,
};

class GSFloatInterpolator : public Ref {
public:
    GSFloatInterpolator(GSInterpolationType type, float startVal, float endVal);

    // The end value for t >= 1 (or not a number); else the curve's value.
    float interpolate(float t) const;

    float start() const { return start_; }
    void setStart(float start) { start_ = start; }
    float end() const { return end_; }
    void setEnd(float end) { end_ = end; }
    GSInterpolationType interpolationType() const { return interpolationType_; }
    void setInterpolationType(GSInterpolationType type) { interpolationType_ = type; }

private:
    float start_;
    float end_;
    GSInterpolationType interpolationType_;
};

}  // namespace ge
