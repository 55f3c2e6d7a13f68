/*
 * Unpacks ETC1 blocks into RGB888 or RGB565 pixels and reads the fields of a PKM header.
 * decodeETC1Image takes the blocks in file order, expands each into a 4 x 4 scratch array and
 * copies out the part inside the image. No lengths are passed, so the caller must supply all the
 * blocks and enough output rows.
 */
#include "renderer/ETC1Decoder.h"

#include <algorithm>
#include <cstring>

namespace ge {

namespace {

// Intensity modifiers by table index, for pixel values 0 to 3 (the pixel's
// most significant bit, then its least significant bit).
constexpr int kModifiers[8][4] = {
    {2, 8, -2, -8},     {5, 17, -5, -17},   {9, 29, -9, -29},     {13, 42, -13, -42},
    {18, 60, -18, -60}, {24, 80, -24, -80}, {33, 106, -33, -106}, {47, 183, -47, -183},
};

// Signed 3-bit differences of the differential mode.
constexpr int kDifferences[8] = {0, 1, 2, 3, -4, -3, -2, -1};

int expand4(uint32_t v) { return int((v & 0xF) * 17); }
int expand5(uint32_t v) {
    // The top bits are repeated below, so the full range is reached: 31 gives 255, 16 gives 132.
    v &= 0x1F;
    return int((v << 3) | (v >> 2));
}
uint8_t clampByte(int v) { return uint8_t(std::clamp(v, 0, 255)); }

uint16_t readBE16(const uint8_t* p) { return uint16_t(p[0] << 8 | p[1]); }

// Decodes one block into a 4 x 4 array of RGB pixels, row-major.
void decodeBlock(const uint8_t* block, uint8_t rgb[16][3]) {
    uint32_t high = uint32_t(block[0]) << 24 | uint32_t(block[1]) << 16 | uint32_t(block[2]) << 8 | block[3];
    uint32_t low = uint32_t(block[4]) << 24 | uint32_t(block[5]) << 16 | uint32_t(block[6]) << 8 | block[7];

    int base[2][3];
    if (high & 2) {  // differential
        for (int c = 0; c < 3; ++c) {
            uint32_t v = high >> (27 - 8 * c);
            uint32_t d = (high >> (24 - 8 * c)) & 7;
            base[0][c] = expand5(v);
            // A negative difference wraps as unsigned, and the mask in expand5 brings it back to
            // five bits: base 10 with d = 6 (-2) gives 8, expanded to 66.
            base[1][c] = expand5((v & 0x1F) + uint32_t(kDifferences[d]));
        }
    } else {  // individual
        for (int c = 0; c < 3; ++c) {
            base[0][c] = expand4(high >> (28 - 8 * c));
            base[1][c] = expand4(high >> (24 - 8 * c));
        }
    }
    const int* table[2] = {kModifiers[(high >> 5) & 7], kModifiers[(high >> 2) & 7]};
    bool flip = (high & 1) != 0;

    for (int x = 0; x < 4; ++x) {
        for (int y = 0; y < 4; ++y) {
            // Pixel indices run down the columns: x = 2, y = 1 is bit 9, with its high bit at 25
            // and its low bit at 9.
            int bit = x * 4 + y;
            int value = int(((low >> (16 + bit)) & 1) << 1 | ((low >> bit) & 1));
            // With flip the two halves lie one above the other, otherwise side by side.
            int sub = flip ? (y >= 2) : (x >= 2);
            int delta = table[sub][value];
            for (int c = 0; c < 3; ++c) rgb[y * 4 + x][c] = clampByte(base[sub][c] + delta);
        }
    }
}

}  // namespace

int decodeETC1Image(const uint8_t* encoded, uint8_t* out, uint32_t width, uint32_t height, uint32_t pixelSize,
                    uint32_t stride) {
    if (pixelSize != 2 && pixelSize != 3) return -1;
    uint8_t rgb[16][3];
    for (uint32_t by = 0; by < (height + 3) / 4; ++by) {
        for (uint32_t bx = 0; bx < (width + 3) / 4; ++bx, encoded += 8) {
            decodeBlock(encoded, rgb);
            // For a height of 6 the second row of blocks writes only 2 rows.
            uint32_t rows = std::min<uint32_t>(4, height - by * 4);
            uint32_t cols = std::min<uint32_t>(4, width - bx * 4);
            for (uint32_t y = 0; y < rows; ++y) {
                uint8_t* dst = out + size_t(by * 4 + y) * stride + size_t(bx * 4) * pixelSize;
                for (uint32_t x = 0; x < cols; ++x, dst += pixelSize) {
                    const uint8_t* p = rgb[y * 4 + x];
                    if (pixelSize == 3) {
                        std::memcpy(dst, p, 3);
                    } else {
                        // For example 255, 128, 0 packs to 0xFC00. It is copied bytewise because
                        // dst may not be aligned for 16 bits.
                        uint16_t v = uint16_t((p[0] >> 3) << 11 | (p[1] >> 2) << 5 | (p[2] >> 3));
                        std::memcpy(dst, &v, 2);
                    }
                }
            }
        }
    }
    return 0;
}

bool isValidPKMHeader(const uint8_t* header) {
    if (std::memcmp(header, "PKM 10", 6) != 0) return false;
    if (readBE16(header + 6) != 0) return false;
    uint16_t encodedWidth = readBE16(header + 8);
    uint16_t encodedHeight = readBE16(header + 10);
    uint16_t width = getPKMWidth(header);
    uint16_t height = getPKMHeight(header);
    // The subtraction is done in int, so the >= tests are needed to reject an encoded size below
    // the real one. A width of 5 accepts 8; a width of 4 does not.
    return encodedWidth >= width && encodedWidth - width < 4 && encodedHeight >= height &&
           encodedHeight - height < 4;
}

uint16_t getPKMWidth(const uint8_t* header) { return readBE16(header + 12); }
uint16_t getPKMHeight(const uint8_t* header) { return readBE16(header + 14); }

}  // namespace ge
