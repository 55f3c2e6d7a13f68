#pragma once
// The pixel format of a sheet's texture, chosen per sheet: each 16-bit form
// of its premultiplied RGBA8888 picture (dithered by error diffusion) is
// measured against that picture, and the sheet takes the fewest bytes whose
// difference stays above a floor; RGBA8888 where none does.
//
// The 16-bit forms are RGBA4444 and RGB565: a software rasteriser (llvmpipe)
// samples them about a quarter faster than RGBA8888. RGB5A1 it samples
// slower than RGBA8888, and the block-compressed formats (S3TC, ETC1) much
// slower, so none of them is made.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Canvas.h"

namespace art {

// AI88 (grey and alpha) is only written for single pictures of black ink
// (PictureFile.h); encode16 does not make it.
enum class TextureFormat { RGBA8888, RGBA4444, RGB565, AI88 };

const char* formatName(TextureFormat format);
int bitsPerPixel(TextureFormat format);

// The floor of the difference a 16-bit form may make, as the peak
// signal-to-noise ratio over the sheet's visible pixels. Every sheet's
// RGBA4444 form measures 31.8 to 34.8 dB and looks the same as its RGBA8888
// picture on the game's screens; dithering that measures less shows.
constexpr double kMinimumPsnr = 31.5;

// A picture in a 16-bit format: little-endian words as GL takes them for
// UNSIGNED_SHORT_4_4_4_4 and _5_6_5 (red in the high bits).
// Transparent pixels stay 0, no colour passes its alpha, and the rounding
// error of each pixel is spread onto its visible neighbours.
std::vector<uint16_t> encode16(const Picture& picture, TextureFormat format);
// The words back as premultiplied ARGB, as the GL expands them.
Picture decode16(const std::vector<uint16_t>& words, int width, int height, TextureFormat format);

// The peak signal-to-noise ratio (dB) of `b` against `a` over the pixels
// visible in either, all four channels; infinity when they are equal.
double psnr(const Picture& a, const Picture& b);

struct FormatChoice {
    TextureFormat format = TextureFormat::RGBA8888;
    double psnr = 0;           // of the chosen form (infinity for RGBA8888)
    std::vector<uint16_t> words;  // the 16-bit pixels, when chosen
};

// The format of fewest bytes whose form stays at or above minimumPsnr,
// among RGBA8888 and the 16-bit `candidates`.
FormatChoice chooseFormat(const Picture& picture, double minimumPsnr = kMinimumPsnr,
                          const std::vector<TextureFormat>& candidates = {TextureFormat::RGB565,
                                                                          TextureFormat::RGBA4444});

}  // namespace art
