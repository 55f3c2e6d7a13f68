#pragma once
// Reading TGA files: uncompressed and run-length encoded true colour, and
// uncompressed grey. The 18-byte header is read at fixed offsets and the
// pixels follow it directly (files carry no image ID field or colour map).
#include <sys/types.h>

#include <cstdint>

namespace ge {

enum TGAStatus {
    TGA_OK = 0,
    TGA_ERROR_READING_FILE = 2,     // the data is too short for the pixels
    TGA_ERROR_INDEXED_COLOR = 3,    // colour-mapped images are not supported
    TGA_ERROR_MEMORY = 4,           // header unreadable, bad sizes, or memory exhausted
    TGA_ERROR_COMPRESSED_FILE = 5,  // another unsupported type or pixel depth
};

// The loader's record, freed by its caller with one free (and its pixels with
// another when the status is not OK).
struct TGAImage {
    int32_t status;
    uint8_t type;
    uint8_t pixelDepth;
    int16_t width;
    int16_t height;
    // pixelDepth / 8 bytes a pixel, top row first: RGB, RGBA, grey, or 16-bit
    // RGB5A1 in native order.
    uint8_t* imageData;
    // The header's top-left-origin bit.
    int32_t flipped;
};

// Reads a TGA file; null only for null bytes. The status tells whether the
// pixels were read.
TGAImage* loadTGA(const uint8_t* bytes, ssize_t length);

}  // namespace ge
