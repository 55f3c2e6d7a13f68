#pragma once
// Where an axis-aligned box lies across a parallelogram, in the
// parallelogram's own coordinates: point = origin + s side1 + t side2.
#include <algorithm>
#include <cmath>

namespace ge {

struct ParallelogramSpan {
    float sMin = 0, sMax = 0, tMin = 0, tMax = 0;
};

// The s, t range of the box's corners [x0, x1] x [y0, y1], clipped to the
// parallelogram ([0, 1] each); false when the box misses it or the
// parallelogram is flat.
inline bool spanOfBox(const float origin[2], const float side1[2], const float side2[2], float x0, float y0, float x1,
                      float y1, ParallelogramSpan& span) {
    const float det = side1[0] * side2[1] - side2[0] * side1[1];
    if (std::fabs(det) < 1e-6f) return false;
    float sMin = 2, sMax = -1, tMin = 2, tMax = -1;
    for (float x : {x0, x1}) {
        for (float y : {y0, y1}) {
            const float dx = x - origin[0], dy = y - origin[1];
            const float s = (dx * side2[1] - dy * side2[0]) / det;
            const float t = (dy * side1[0] - dx * side1[1]) / det;
            sMin = std::min(sMin, s);
            sMax = std::max(sMax, s);
            tMin = std::min(tMin, t);
            tMax = std::max(tMax, t);
        }
    }
    span = {std::max(sMin, 0.0f), std::min(sMax, 1.0f), std::max(tMin, 0.0f), std::min(tMax, 1.0f)};
    return span.sMin <= span.sMax && span.tMin <= span.tMax;
}

}  // namespace ge
