#pragma once
// A box a view draws into over the frame (a picture, a movie), in surface
// pixels with y growing upwards: whether it changes from frame to frame by
// itself (a movie), and a key of what it draws there (the picture, its
// turn): a new key changes the pixels of the box. The views list them; the
// renderer marks the frame under them changed.
#include <cstdint>

#include "math/Geometry.h"

namespace ge {

struct OverlayBox {
    Rect box;
    bool changing = false;
    uint64_t content = 0;
};

}  // namespace ge
