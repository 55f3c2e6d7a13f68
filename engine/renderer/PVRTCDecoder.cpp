#include "renderer/PVRTCDecoder.h"

#include <algorithm>

namespace ge {

namespace {

// One colour of a word, 5 bits per colour channel and 4 bits of alpha.
struct Colour {
    int r, g, b, a;
};

struct Word {
    uint32_t modulation;
    uint32_t colours;
};

// Colour A: bits 1-15 of the colour data, bit 15 marking an opaque colour
// (5-5-4) against a translucent one (3-4-4-3).
Colour colourA(uint32_t data) {
    if (data & 0x8000) {
        uint32_t b = (data >> 1) & 0xF;
        return {int((data >> 10) & 0x1F), int((data >> 5) & 0x1F), int(b << 1 | b >> 3), 15};
    }
    uint32_t r = (data >> 8) & 0xF;
    uint32_t g = (data >> 4) & 0xF;
    uint32_t b = (data >> 1) & 0x7;
    return {int(r << 1 | r >> 3), int(g << 1 | g >> 3), int(b << 2 | b >> 1), int(((data >> 12) & 0x7) << 1)};
}

// Colour B: bits 16-31, bit 31 marking an opaque colour (5-5-5) against a
// translucent one (3-4-4-4).
Colour colourB(uint32_t data) {
    if (data & 0x80000000u) return {int((data >> 26) & 0x1F), int((data >> 21) & 0x1F), int((data >> 16) & 0x1F), 15};
    uint32_t r = (data >> 24) & 0xF;
    uint32_t g = (data >> 20) & 0xF;
    uint32_t b = (data >> 16) & 0xF;
    return {int(r << 1 | r >> 3), int(g << 1 | g >> 3), int(b << 1 | b >> 3), int(((data >> 28) & 0x7) << 1)};
}

// The position of word (x, y) in twiddled order: the bits of y and x
// interleaved, y lowest, for as many bits as the smaller dimension has; the
// remaining high bits of the larger one above them.
uint32_t twiddle(uint32_t x, uint32_t y, uint32_t wordsX, uint32_t wordsY) {
    uint32_t smaller = std::min(wordsX, wordsY);
    uint32_t result = 0;
    uint32_t shift = 0;
    for (uint32_t bit = 1; bit < smaller; bit <<= 1, ++shift) {
        if (y & bit) result |= 1u << (2 * shift);
        if (x & bit) result |= 1u << (2 * shift + 1);
    }
    uint32_t rest = (wordsX > wordsY ? x : y) >> shift;
    return result | rest << (2 * shift);
}

class Decoder {
public:
    Decoder(const uint8_t* encoded, uint32_t width, uint32_t height, bool twoBit)
        : _encoded(encoded),
          _blockW(twoBit ? 8 : 4),
          _wordsX(std::max<uint32_t>(width / _blockW, 2)),
          _wordsY(std::max<uint32_t>(height / 4, 2)),
          _twoBit(twoBit) {}

    // The pixel at (x, y) of the whole word grid, as R, G, B, A bytes.
    void pixel(uint32_t x, uint32_t y, uint8_t* out) const {
        // The colour images are bilinear between word centres: find the word
        // whose centre is up and left of the pixel and the offset from it.
        int sx = int(x) - int(_blockW / 2);
        int sy = int(y) - 2;
        int wx0 = floorDiv(sx, int(_blockW));
        int wy0 = floorDiv(sy, 4);
        int fx = sx - wx0 * int(_blockW);
        int fy = sy - wy0 * 4;
        Word p = word(wx0, wy0), q = word(wx0 + 1, wy0), r = word(wx0, wy0 + 1), s = word(wx0 + 1, wy0 + 1);

        int a[4], b[4];
        blend(colourA(p.colours), colourA(q.colours), colourA(r.colours), colourA(s.colours), fx, fy, a);
        blend(colourB(p.colours), colourB(q.colours), colourB(r.colours), colourB(s.colours), fx, fy, b);

        bool punchThrough = false;
        int weight = modulation(int(x), int(y), punchThrough);
        for (int c = 0; c < 4; ++c) out[c] = uint8_t((a[c] * (8 - weight) + b[c] * weight) / 8);
        if (punchThrough) out[3] = 0;
    }

private:
    static int floorDiv(int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

    Word word(int x, int y) const {
        uint32_t wx = uint32_t((x % int(_wordsX) + int(_wordsX)) % int(_wordsX));
        uint32_t wy = uint32_t((y % int(_wordsY) + int(_wordsY)) % int(_wordsY));
        const uint8_t* p = _encoded + size_t(twiddle(wx, wy, _wordsX, _wordsY)) * 8;
        return {uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24,
                uint32_t(p[4]) | uint32_t(p[5]) << 8 | uint32_t(p[6]) << 16 | uint32_t(p[7]) << 24};
    }

    // Bilinear blend of the four corner colours at offset (fx, fy), expanded
    // to 8 bits per channel.
    void blend(const Colour& p, const Colour& q, const Colour& r, const Colour& s, int fx, int fy, int out[4]) const {
        const int w = int(_blockW);
        const int cp = (w - fx) * (4 - fy), cq = fx * (4 - fy), cr = (w - fx) * fy, cs = fx * fy;
        // The weights add up to 4w: 16 in 4-bit mode, 32 in 2-bit mode.
        const int shift = _twoBit ? 1 : 0;
        int sum[4] = {p.r * cp + q.r * cq + r.r * cr + s.r * cs, p.g * cp + q.g * cq + r.g * cr + s.g * cs,
                      p.b * cp + q.b * cq + r.b * cr + s.b * cs, p.a * cp + q.a * cq + r.a * cr + s.a * cs};
        for (int c = 0; c < 3; ++c) out[c] = (sum[c] >> (6 + shift)) + (sum[c] >> (1 + shift));
        out[3] = (sum[3] >> (4 + shift)) + (sum[3] >> shift);
    }

    // The raw modulation value stored for pixel (x, y) (wrapping) in 2-bit
    // mode, as a weight out of 8.
    int storedWeight2(int x, int y) const {
        static constexpr int kWeights[4] = {0, 3, 5, 8};
        const int w = int(_blockW);
        int wx = floorDiv(x, w), wy = floorDiv(y, 4);
        Word wd = word(wx, wy);
        int lx = x - wx * w, ly = y - wy * 4;
        if ((wd.colours & 1) == 0) return ((wd.modulation >> (ly * 8 + lx)) & 1) ? 8 : 0;
        return kWeights[storedValue2(wd.modulation, lx, ly)];
    }

    // In interpolated 2-bit words the 16 pixels with (x ^ y) even hold 2 bits
    // each, in order; bit 0 of the first and bit 20 of the eleventh double as
    // mode bits, so those values repeat their high bit.
    static uint32_t storedValue2(uint32_t bits, int lx, int ly) {
        if (bits & 1) bits = (bits & ~(1u << 20)) | ((bits >> 1) & (1u << 20));
        bits = (bits & ~1u) | ((bits >> 1) & 1u);
        int index = (ly * 8 + lx) / 2;
        return (bits >> (2 * index)) & 3;
    }

    int modulation(int x, int y, bool& punchThrough) const {
        const int w = int(_blockW);
        Word wd = word(x / w, y / 4);
        int lx = x % w, ly = y % 4;
        bool modeFlag = (wd.colours & 1) != 0;
        if (!_twoBit) {
            uint32_t v = (wd.modulation >> (2 * (ly * 4 + lx))) & 3;
            if (!modeFlag) {
                static constexpr int kWeights[4] = {0, 3, 5, 8};
                return kWeights[v];
            }
            static constexpr int kPunchWeights[4] = {0, 4, 4, 8};
            punchThrough = v == 2;
            return kPunchWeights[v];
        }
        if (!modeFlag || ((lx ^ ly) & 1) == 0) return storedWeight2(x, y);
        // Values between the stored ones come from their neighbours: both
        // directions, or only the horizontal or only the vertical ones.
        if ((wd.modulation & 1) == 0)
            return (storedWeight2(x, y - 1) + storedWeight2(x, y + 1) + storedWeight2(x - 1, y) +
                    storedWeight2(x + 1, y) + 2) / 4;
        if ((wd.modulation & (1u << 20)) == 0) return (storedWeight2(x - 1, y) + storedWeight2(x + 1, y) + 1) / 2;
        return (storedWeight2(x, y - 1) + storedWeight2(x, y + 1) + 1) / 2;
    }

    const uint8_t* _encoded;
    uint32_t _blockW;
    uint32_t _wordsX;
    uint32_t _wordsY;
    bool _twoBit;
};

}  // namespace

size_t pvrtcLevelSize(uint32_t width, uint32_t height, bool twoBitMode) {
    size_t wordsX = std::max<uint32_t>(width / (twoBitMode ? 8 : 4), 2);
    size_t wordsY = std::max<uint32_t>(height / 4, 2);
    return wordsX * wordsY * 8;
}

void decodePVRTC(const uint8_t* encoded, uint32_t width, uint32_t height, uint8_t* out, bool twoBitMode) {
    Decoder decoder(encoded, width, height, twoBitMode);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) decoder.pixel(x, y, out + (size_t(y) * width + x) * 4);
}

}  // namespace ge
