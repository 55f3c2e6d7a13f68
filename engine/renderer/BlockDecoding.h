#pragma once
// Pieces shared by the S3TC and ATITC block decoders: 16-bit colour
// expansion, the derived colours and the two 4 x 4 alpha block layouts.
#include <cstddef>
#include <cstdint>

namespace ge {

struct BlockRGB {
    int r, g, b;
};

inline uint32_t blockReadLE16(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8; }
inline uint32_t blockReadLE32(const uint8_t* p) { return blockReadLE16(p) | blockReadLE16(p + 2) << 16; }
inline uint64_t blockReadLE64(const uint8_t* p) {
    return uint64_t(blockReadLE32(p)) | uint64_t(blockReadLE32(p + 4)) << 32;
}

// Writes the 16 texels of a colour block: each takes the palette entry its
// 2-bit index names, opaque except the entry `transparentIndex` (-1 for none).
inline void blockWriteIndexedColours(const BlockRGB colours[4], uint32_t indices, int transparentIndex,
                                     uint8_t rgba[16][4]) {
    for (int i = 0; i < 16; ++i) {
        const int index = int((indices >> (2 * i)) & 3);
        const BlockRGB& c = colours[index];
        rgba[i][0] = uint8_t(c.r);
        rgba[i][1] = uint8_t(c.g);
        rgba[i][2] = uint8_t(c.b);
        rgba[i][3] = index == transparentIndex ? 0 : 255;
    }
}

// 5-6-5: red and blue keep their 5 bits in the top of the byte; green repeats
// its two top bits below its 6.
inline BlockRGB blockExpand565(uint32_t c) {
    int g = (c >> 5) & 0x3F;
    return {int((c >> 11) & 0x1F) << 3, (g << 2) | (g >> 4), int(c & 0x1F) << 3};
}

// (2a + b) / 3 in the decoders' integer arithmetic.
inline BlockRGB blockTwoThirds(const BlockRGB& a, const BlockRGB& b) {
    return {(2 * a.r + b.r) * 21 / 64, (2 * a.g + b.g) * 21 / 64, (2 * a.b + b.b) * 21 / 64};
}

// Explicit alpha: sixteen 4-bit values, lowest first, scaled by 17.
inline void blockExplicitAlpha(const uint8_t* block, uint8_t alpha[16]) {
    uint64_t bits = blockReadLE64(block);
    for (int i = 0; i < 16; ++i) alpha[i] = uint8_t(((bits >> (4 * i)) & 0xF) * 17);
}

// Interpolated alpha: two endpoints and sixteen 3-bit indices. A first
// endpoint above the second gives six values between them; otherwise four,
// then 0 and 255 (equal endpoints take the second form, as the published
// format and GPUs do).
inline void blockInterpolatedAlpha(const uint8_t* block, uint8_t alpha[16]) {
    int a0 = block[0];
    int a1 = block[1];
    int table[8] = {a0, a1, 0, 0, 0, 0, 0, 0};
    if (a0 > a1) {
        for (int i = 1; i <= 6; ++i) table[i + 1] = ((7 - i) * a0 + i * a1) / 7;
    } else {
        for (int i = 1; i <= 4; ++i) table[i + 1] = ((5 - i) * a0 + i * a1) / 5;
        table[6] = 0;
        table[7] = 255;
    }
    uint64_t bits = blockReadLE64(block) >> 16;
    for (int i = 0; i < 16; ++i) alpha[i] = uint8_t(table[(bits >> (3 * i)) & 7]);
}

// Writes a 4 x 4 block of RGBA pixels at (x, y) of an image `width` pixels wide.
inline void blockStore(uint8_t* out, int width, int x, int y, const uint8_t rgba[16][4]) {
    for (int row = 0; row < 4; ++row) {
        uint8_t* dst = out + (std::size_t(y + row) * std::size_t(width) + std::size_t(x)) * 4;
        for (int col = 0; col < 4; ++col)
            for (int c = 0; c < 4; ++c) dst[col * 4 + c] = rgba[row * 4 + col][c];
    }
}

// How a block carries alpha: not at all (8-byte blocks), or as an 8-byte
// explicit or interpolated alpha block before the colour block.
enum class BlockAlpha { None, Explicit, Interpolated };

// Decodes the 4 x 4 blocks of a width x height image, left to right and top
// to bottom, into RGBA pixels. `decodeColours(block, rgba)` fills all four
// channels from one 8-byte colour block; alpha blocks then replace alpha.
template <typename DecodeColours>
void blockDecodeImage(const uint8_t* encoded, uint8_t* out, int width, int height, BlockAlpha alphaKind,
                      DecodeColours decodeColours) {
    const int blockBytes = alphaKind == BlockAlpha::None ? 8 : 16;
    uint8_t rgba[16][4];
    uint8_t alpha[16];
    for (int by = 0; by < height / 4; ++by) {
        for (int bx = 0; bx < width / 4; ++bx, encoded += blockBytes) {
            if (alphaKind == BlockAlpha::None) {
                decodeColours(encoded, rgba);
            } else {
                decodeColours(encoded + 8, rgba);
                if (alphaKind == BlockAlpha::Explicit)
                    blockExplicitAlpha(encoded, alpha);
                else
                    blockInterpolatedAlpha(encoded, alpha);
                for (int i = 0; i < 16; ++i) rgba[i][3] = alpha[i];
            }
            blockStore(out, width, bx * 4, by * 4, rgba);
        }
    }
}

}  // namespace ge
