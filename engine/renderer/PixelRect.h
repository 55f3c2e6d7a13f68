/*
 * Integer rectangle arithmetic in which the right and top edges are exclusive, and a width or
 * height of zero or less means empty.
 */
#pragma once
#include <algorithm>

namespace ge {

// Pixels of the framebuffer, origin at the bottom left as GL counts them.
struct PixelRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    bool empty() const { return width <= 0 || height <= 0; }
    bool intersects(const PixelRect& other) const {
        return !empty() && !other.empty() && x < other.x + other.width && other.x < x + width &&
               y < other.y + other.height && other.y < y + height;
    }
    PixelRect intersection(const PixelRect& o) const {
        const int left = std::max(x, o.x), bottom = std::max(y, o.y);
        const int right = std::min(x + width, o.x + o.width), top = std::min(y + height, o.y + o.height);
        // Rectangles that only touch give the default, empty rectangle: x 0 to 10 against 10 to 20
        // has left = right = 10.
        if (right <= left || top <= bottom) return {};
        return {left, bottom, right - left, top - bottom};
    }
    PixelRect united(const PixelRect& o) const {
        // An empty operand is skipped, since its x and y would otherwise stretch the bounding box
        // to a place that covers no pixels.
        if (empty()) return o;
        if (o.empty()) return *this;
        const int left = std::min(x, o.x), bottom = std::min(y, o.y);
        const int right = std::max(x + width, o.x + o.width), top = std::max(y + height, o.y + o.height);
        return {left, bottom, right - left, top - bottom};
    }
    // Widened before multiplying, so that large sizes do not overflow int.
    long long area() const { return empty() ? 0 : static_cast<long long>(width) * height; }
    bool operator==(const PixelRect& o) const {
        return x == o.x && y == o.y && width == o.width && height == o.height;
    }
};

}  // namespace ge
