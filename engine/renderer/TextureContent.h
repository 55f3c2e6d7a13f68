#pragma once
// What the renderer knows of each GL texture's pixels, by texture name:
// - a generation that changes whenever the pixels or their sampling change
//   (an upload, a draw into the texture, new filters), so that a quad whose
//   texture was drawn anew counts as changed although the quad did not;
// - the coverage, measured when the pixels are uploaded: per block of 16 x
//   16 texels whether every texel is clear (all four channels zero), every
//   one opaque, or neither, and of its cells of 4 x 4 texels which are all
//   opaque. Forgotten on any other change.
// Main thread only.
#include <cstdint>
#include <vector>

#include "gl/GLFunctions.h"

namespace ge {

struct TextureCoverage {
    enum Block : uint8_t { CLEAR = 0, MIXED = 1, OPAQUE = 2 };
    static constexpr int kBlock = 16;
    static constexpr int kCell = 4;

    int width = 0;
    int height = 0;
    int blocksX = 0;
    int blocksY = 0;
    std::vector<uint8_t> blocks;  // blocksX per row, bottom row (the first uploaded) first
    // Per block, bit y * 4 + x: its cell (x, y) of kCell x kCell texels is
    // all opaque (its texels inside the texture).
    std::vector<uint16_t> cells;
    bool opaque = false;  // every texel

    // The blocks that hold texels [x0, x1) x [y0, y1) (clamped): the box of
    // those that are not all clear, in texels; false when all are clear.
    bool unclearBox(int x0, int y0, int x1, int y1, int box[4]) const;
    // The largest box of whole opaque cells within texels [x0, x1) x
    // [y0, y1), in texels; false when there is none.
    bool opaqueBox(int x0, int y0, int x1, int y1, int box[4]) const;
    bool isCellOpaque(int cx, int cy) const {
        constexpr int kPerBlock = kBlock / kCell;
        const std::size_t block = static_cast<std::size_t>(cy / kPerBlock) * static_cast<std::size_t>(blocksX) +
                                  static_cast<std::size_t>(cx / kPerBlock);
        return (cells[block] >> ((cy % kPerBlock) * kPerBlock + cx % kPerBlock)) & 1u;
    }
};

void noteTextureContentChanged(GLuint name);
// 0 for a texture never noted.
uint64_t textureContentGeneration(GLuint name);

void setTextureCoverage(GLuint name, TextureCoverage coverage);
// Null when unknown.
const TextureCoverage* textureCoverage(GLuint name);

// Measures rows of pixels of `bytesPerPixel` (4: 8 bits a channel, alpha
// last; 3: no alpha; 2: 16-bit pixels whose alpha bits `alphaMask` selects,
// none when 0) `stride` bytes apart. Without alpha every texel is opaque.
TextureCoverage measureTextureCoverage(const uint8_t* pixels, int width, int height, int stride, int bytesPerPixel,
                                       uint16_t alphaMask);

}  // namespace ge
