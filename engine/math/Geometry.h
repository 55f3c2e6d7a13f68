#pragma once
// Sizes and axis-aligned rectangles.
#include "math/Vec2.h"

namespace ge {

class Size {
public:
    float width;
    float height;

    constexpr Size() : width(0.0f), height(0.0f) {}
    constexpr Size(float w, float h) : width(w), height(h) {}
    constexpr explicit Size(const Vec2& v) : width(v.x), height(v.y) {}

    void setSize(float w, float h) { width = w; height = h; }

    Size operator+(const Size& s) const { return Size(width + s.width, height + s.height); }
    Size operator-(const Size& s) const { return Size(width - s.width, height - s.height); }
    Size operator*(float a) const { return Size(width * a, height * a); }
    // A zero divisor follows IEEE rules.
    Size operator/(float a) const { return Size(width / a, height / a); }

    // Both components within FLT_EPSILON.
    bool equals(const Size& s) const;

    static const Size ZERO;
};

// origin is the lower-left corner; a negative width or height stays as given.
class Rect {
public:
    Vec2 origin;
    Size size;

    constexpr Rect() = default;
    constexpr Rect(float x, float y, float w, float h) : origin(x, y), size(w, h) {}

    void setRect(float x, float y, float w, float h) {
        origin.set(x, y);
        size.setSize(w, h);
    }

    float getMinX() const { return origin.x; }
    float getMaxX() const { return origin.x + size.width; }
    float getMinY() const { return origin.y; }
    float getMaxY() const { return origin.y + size.height; }

    // Edges and corners belong to the rectangle.
    bool containsPoint(const Vec2& p) const;
    bool equals(const Rect& r) const;

    static const Rect ZERO;
};

}  // namespace ge
