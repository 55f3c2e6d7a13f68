#pragma once
// The single pictures of the bundle as PNG files. An opaque picture whose
// dithered RGB565 form stays at or above the floor (TextureFormat.h) is
// written as 8-bit RGB samples that are exactly that form, each channel
// expanded as the GL expands it, with significant bits 5, 6, 5 ("sBIT"):
// every viewer shows it, and the engine reads it straight into RGB565, half
// the bytes of the RGBA8888 texture it would otherwise become. Any other
// picture is written as it is (straight alpha).
#include <cstdint>
#include <string>
#include <vector>

#include "Canvas.h"
#include "Sheet.h"

namespace art {

// Writes the picture to `path`; false when it cannot. `report` (when
// given) tells the format the game uploads it in and the bytes it takes.
bool writePicture(const std::string& path, const Picture& picture, TextureReport* report = nullptr);

// The PNG file of RGB565 words (from encode16) as described above; empty
// on failure.
std::vector<unsigned char> rgb565Png(int width, int height, const std::vector<uint16_t>& words);

}  // namespace art
