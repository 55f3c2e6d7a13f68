#pragma once
// Turns a picture's rows upside down in place: `rows` rows of `rowBytes`
// bytes each, packed.
#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace ge {

inline void reverseRows(uint8_t* pixels, size_t rowBytes, size_t rows) {
    if (rows < 2) return;
    for (size_t top = 0, bottom = rows - 1; top < bottom; ++top, --bottom)
        std::swap_ranges(pixels + top * rowBytes, pixels + (top + 1) * rowBytes, pixels + bottom * rowBytes);
}

}  // namespace ge
