#pragma once
// The boxes a window shown by copy copies at a present: the frame's changed
// rectangles, joined where one copy of the box around two costs less than
// two copies. Each copy pays a round trip to the window system besides its
// pixels.
#include <vector>

namespace ge {

// About what one copy's round trip costs, in pixels copied.
constexpr long long kCopyCallPixels = 64 * 1024;

// `boxes`: {x, y, width, height} each, flat; answered in the same form,
// covering every pixel they cover. Joins the pair whose joined box adds the
// fewest pixels, while that is fewer than `callPixels`.
std::vector<int> joinCopyBoxes(std::vector<int> boxes, long long callPixels = kCopyCallPixels);

}  // namespace ge
