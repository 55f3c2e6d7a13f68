#pragma once
// The PNG and JPEG encoders behind Image::saveToFile.
#include <cstdint>
#include <vector>

namespace ge {

// Encodes width x height pixels of 3 (RGB) or 4 (RGBA, straight alpha) bytes
// each, rows top first and packed, as a PNG. False on an encoder error.
bool encodePNG(const uint8_t* pixels, int width, int height, int channels, std::vector<uint8_t>& out);

// Encodes width x height RGB pixels, rows top first and packed, as a JPEG at
// the given quality (1 to 100). False on an encoder error.
bool encodeJPEG(const uint8_t* pixels, int width, int height, int quality, std::vector<uint8_t>& out);

}  // namespace ge
