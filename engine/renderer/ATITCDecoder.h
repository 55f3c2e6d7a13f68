#pragma once
// Software decoding of ATITC (ATC RGB, ATC explicit alpha, ATC interpolated
// alpha) data into RGBA8888 pixels.
#include <cstdint>

namespace ge {

enum class ATITCDecodeFlag { ATC_RGB = 1, ATC_EXPLICIT_ALPHA = 3, ATC_INTERPOLATED_ALPHA = 5 };

// Decodes the 4 x 4 blocks of one level (8 bytes each for ATC RGB, 16 for the
// alpha kinds, the alpha half first) row by row into width x height RGBA
// pixels, top row first. Only whole blocks are decoded, as for S3TC.
// `encoded` must hold (width / 4) x (height / 4) blocks.
void decodeATITC(const uint8_t* encoded, uint8_t* out, int width, int height, ATITCDecodeFlag kind);

}  // namespace ge
