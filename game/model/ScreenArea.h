#pragma once
// Pictures of a part of the screen (the board's picture, the shared score
// card).
#include "math/Geometry.h"

namespace ge {
class RenderTexture;
}  // namespace ge

// A render texture of the size (sides truncated to whole points) that takes,
// between its begin and end, what lies on the screen from `bottomLeft` (design
// points) up and to the right: it keeps the screen's projection and moves its
// viewport. RGBA8888 with a depth-stencil buffer; null when it cannot be made.
ge::RenderTexture* createScreenAreaTexture(const ge::Vec2& bottomLeft, const ge::Size& size);
