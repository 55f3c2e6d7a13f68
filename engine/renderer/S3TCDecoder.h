#pragma once
// Software decoding of S3TC (DXT1, DXT3, DXT5) data into RGBA8888 pixels.
#include <cstdint>

namespace ge {

enum class S3TCDecodeFlag { DXT1 = 1, DXT3 = 3, DXT5 = 5 };

// Decodes the 4 x 4 blocks of one level (8 bytes each for DXT1, 16 for DXT3
// and DXT5), row by row, into width x height RGBA pixels, top row first. Only
// whole blocks are decoded: the pixels of a partial block at the right or
// bottom edge, and a level narrower or lower than 4 pixels, are not written.
// `encoded` must hold (width / 4) x (height / 4) blocks.
void decodeS3TC(const uint8_t* encoded, uint8_t* out, int width, int height, S3TCDecodeFlag kind);

}  // namespace ge
