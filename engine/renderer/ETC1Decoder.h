#pragma once
// ETC1 (Ericsson texture compression) decoding and the PKM file header:
// 16 big-endian bytes, the magic "PKM 10", format 0, the encoded width and
// height (rounded up to whole blocks), then the width and height.
#include <cstdint>

namespace ge {

constexpr int kPKMHeaderSize = 16;

// Decodes ceil(width / 4) x ceil(height / 4) blocks of 8 bytes, row by row;
// blocks at the right and bottom edges write only the pixels inside the
// image. pixelSize 3 writes RGB888, 2 writes RGB565 in native order; `stride`
// is the byte distance between output rows. Returns 0, or -1 for any other
// pixel size.
int decodeETC1Image(const uint8_t* encoded, uint8_t* out, uint32_t width, uint32_t height, uint32_t pixelSize,
                    uint32_t stride);

// True when the 16 bytes at `header` hold the magic, format 0 and encoded
// sizes at least the real ones and less than 4 above them.
bool isValidPKMHeader(const uint8_t* header);
uint16_t getPKMWidth(const uint8_t* header);
uint16_t getPKMHeight(const uint8_t* header);

}  // namespace ge
