#pragma once
// Conversions between pixels and points with the director's content scale
// factor (1 when there is no director yet).
#include "math/Geometry.h"
#include "math/Vec2.h"

namespace ge {

float spriteContentScale();

inline Rect rectPixelsToPoints(const Rect& r) {
    const float s = spriteContentScale();
    return Rect(r.origin.x / s, r.origin.y / s, r.size.width / s, r.size.height / s);
}
inline Rect rectPointsToPixels(const Rect& r) {
    const float s = spriteContentScale();
    return Rect(r.origin.x * s, r.origin.y * s, r.size.width * s, r.size.height * s);
}
inline Vec2 pointPixelsToPoints(const Vec2& p) { return p * (1.0f / spriteContentScale()); }
inline Vec2 pointPointsToPixels(const Vec2& p) { return p * spriteContentScale(); }
inline Size sizePixelsToPoints(const Size& s) {
    const float f = spriteContentScale();
    return Size(s.width / f, s.height / f);
}
inline Size sizePointsToPixels(const Size& s) {
    const float f = spriteContentScale();
    return Size(s.width * f, s.height * f);
}

}  // namespace ge
