#pragma once
// Software decoding of PVRTC (PowerVR texture compression, version 1) data at
// 4 or 2 bits per pixel into RGBA8888 pixels.
#include <cstddef>
#include <cstdint>

namespace ge {

// The bytes of one PVRTC level of width x height pixels: 8-byte words, one per
// 4 x 4 pixels (8 x 4 in 2-bit mode), at least 2 x 2 words.
size_t pvrtcLevelSize(uint32_t width, uint32_t height, bool twoBitMode);

// Decodes one level into width x height RGBA pixels, top row first. Both sizes
// must be powers of two, and `encoded` must hold pvrtcLevelSize bytes.
void decodePVRTC(const uint8_t* encoded, uint32_t width, uint32_t height, uint8_t* out, bool twoBitMode);

}  // namespace ge
