#pragma once
// The single pictures of the bundle as PNG files. An opaque picture takes
// the RGB565 form where it holds the measures of TextureFormat.h (none of
// the game's does: each has a smooth gradient that 5-6-5 turns into bands);
// it is then written as 8-bit RGB samples that are exactly that form, each
// channel expanded as the GL expands it, with significant bits 5, 6, 5
// ("sBIT"): every viewer shows it, and the engine reads it straight into
// RGB565. A translucent picture of black ink (every colour channel 0, any
// alpha) is written as 8-bit grey and alpha, which the engine reads as AI88
// (two bytes a texel) and which blends, in straight alpha, exactly as the
// premultiplied RGBA picture does: black stays black under any filtering.
// (Other greys would not: straight alpha darkens soft edges drawn scaled.)
// Any other picture is written as it is, 8-bit RGBA (straight alpha), an
// opaque one too: the engine reads it as the RGBA8888 texture it uploads,
// where 8-bit RGB would be widened on the thread that uploads.
#include <cstdint>
#include <string>
#include <vector>

#include "Canvas.h"
#include "Sheet.h"

namespace art {

// Writes the picture to `path`; false when it cannot. `report` (when
// given) tells the format the game uploads it in and the bytes it takes.
bool writePicture(const std::string& path, const Picture& picture, TextureReport* report = nullptr);

// Whether every pixel's colour is black (any alpha).
bool blackInk(const Picture& picture);
// The picture as an 8-bit grey and alpha PNG file (grey from the red
// channel, straight alpha); empty on failure.
std::vector<unsigned char> greyAlphaPng(const Picture& picture);

// The PNG file of RGB565 words (from encode16) as described above; empty
// on failure.
std::vector<unsigned char> rgb565Png(int width, int height, const std::vector<uint16_t>& words);

}  // namespace art
