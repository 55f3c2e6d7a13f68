#pragma once
// The pixel format of a texture, chosen from what the eye sees of each of
// its sprite frames (a single picture is one frame). A 16-bit form of the
// premultiplied 8-bit picture is measured frame by frame against it:
// - the peak signal-to-noise ratio over the frame's visible pixels;
// - its flat areas, the 8 x 8 blocks (all visible) where the 8-bit picture's
//   standard deviation is below 1 level in every channel, which must stay
//   flat: the mean standard deviation of the form over them (the noise of a
//   dither where the art has none), and the share of them the form leaves
//   uneven, more than 1 level in a channel (the bands a smooth gradient
//   becomes without a dither, which that mean hides: the sky of the menu's
//   background in RGB565 measures 0.75 but steps in a quarter of its blocks).
// A renderer may draw a form only where every frame holds its thresholds:
// a GPU one that the measure cannot tell from the 8-bit picture, a software
// rasteriser (whose texture memory is the process's own and whose sampling
// cost grows with the bytes) one a little further off. The game reads one
// file of each texture on every renderer, so the file holds the form of
// fewest bytes that holds on both: the 8-bit picture wherever no 16-bit
// form does.
//
// The 16-bit forms are RGBA4444 and RGB565 (opaque pictures only), each
// channel rounded to its nearest level: a dither only adds noise to what
// the measure sees. RGB5A1 a software rasteriser (llvmpipe) samples slower
// than RGBA8888, and the block-compressed formats (S3TC, ETC1) much slower,
// so none of them is made.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Canvas.h"

namespace art {

// AI88 (grey and alpha) is only written for single pictures of black ink
// (PictureFile.h), which hold it exactly; encode16 does not make it.
enum class TextureFormat { RGBA8888, RGBA4444, RGB565, AI88 };

const char* formatName(TextureFormat format);
int bitsPerPixel(TextureFormat format);

// A picture in a 16-bit format: little-endian words as GL takes them for
// UNSIGNED_SHORT_4_4_4_4 and _5_6_5 (red in the high bits). Each channel is
// the nearest level (alpha first, no colour above its alpha); transparent
// pixels stay 0.
std::vector<uint16_t> encode16(const Picture& picture, TextureFormat format);
// The words back as premultiplied ARGB, as the GL expands them.
Picture decode16(const std::vector<uint16_t>& words, int width, int height, TextureFormat format);

// Where a sprite frame lies in its texture.
struct FrameBox {
    std::string name;
    int x = 0, y = 0, w = 0, h = 0;
};

// What the eye sees of a form against the 8-bit picture, over one frame.
struct FrameDifference {
    double psnr = 0;         // dB, all four channels; infinity when equal
    double flatNoise = 0;    // levels, mean over the flat blocks (0 without any)
    double unevenShare = 0;  // of the flat blocks, 0 to 1
    int flatBlocks = 0;
};

FrameDifference compareFrame(const Picture& picture, const Picture& form, const FrameBox& frame);

// What a form must hold on every frame to be drawn by a renderer.
struct FormThreshold {
    double minPsnr;
    double maxFlatNoise;
    double maxUnevenShare;
    bool holds(const FrameDifference& d) const {
        return d.psnr >= minPsnr && d.flatNoise <= maxFlatNoise && d.unevenShare <= maxUnevenShare;
    }
};

// Indistinguishable from the 8-bit picture: what a GPU draws.
constexpr FormThreshold kGpuThreshold{45.0, 1.0, 0.01};
// What a software rasteriser may draw.
constexpr FormThreshold kSoftwareThreshold{38.0, 1.0, 0.01};

// A form measured over every frame: the worst of each measure.
struct FormMeasure {
    TextureFormat format = TextureFormat::RGBA8888;
    std::string worstFrame;  // of the lowest ratio (or, all equal, of the most noise)
    FrameDifference worst;   // the lowest ratio, the most noise, the largest uneven share
    bool holds(const FormThreshold& threshold) const { return threshold.holds(worst); }
};

FormMeasure measureForm(const Picture& picture, const Picture& form, TextureFormat format,
                        const std::vector<FrameBox>& frames);

struct FormChoice {
    TextureFormat format = TextureFormat::RGBA8888;  // the file's form, drawn by every renderer
    std::vector<uint16_t> words;                     // its pixels, when 16-bit
    FormMeasure measure;                             // of that form
    FormMeasure best16;  // the 16-bit candidate of the highest worst ratio, taken or not (RGBA8888: none)
};

// The form of fewest bytes among the 8-bit picture and the 16-bit
// `candidates` that holds both renderers' thresholds on every frame.
FormChoice chooseForm(const Picture& picture, const std::vector<FrameBox>& frames,
                      const std::vector<TextureFormat>& candidates);

// The 16-bit candidates of a picture: RGBA4444, and RGB565 where every pixel
// is opaque (a sheet's clear gaps between frames are not).
std::vector<TextureFormat> candidateForms(const Picture& picture);

}  // namespace art
