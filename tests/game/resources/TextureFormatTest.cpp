// The resource tool's choice of a sheet's pixel format: 16-bit forms that
// keep transparent pixels clear and colours within their alpha, dithering
// that keeps a flat colour's mean between two levels, and the choice of the
// fewest bytes whose difference stays above the floor.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "TextureFormat.h"

namespace art {
namespace {

uint32_t argb(int a, int r, int g, int b) { return uint32_t(a) << 24 | uint32_t(r) << 16 | uint32_t(g) << 8 | b; }

// A picture of `fill(x, y)` pixels (premultiplied ARGB).
template <typename Fill>
Picture picture(int w, int h, Fill fill) {
    Picture p(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) p.row(y)[x] = fill(x, y);
    return p;
}

// A translucent round sprite on a clear ground: alpha and colour ramps.
Picture sprite() {
    return picture(64, 64, [](int x, int y) {
        const double d = std::hypot(x - 31.5, y - 31.5);
        if (d > 28) return 0u;
        const int a = std::min(255, int((28 - d) * 40));
        return argb(a, a * (40 + x * 3) / 255, a * (200 - y * 2) / 255, a * 90 / 255);
    });
}

TEST(TextureFormatTest, SixteenBitFormsKeepClearPixelsClearAndColoursWithinTheirAlpha) {
    const Picture source = sprite();
    for (TextureFormat format : {TextureFormat::RGBA4444}) {
        SCOPED_TRACE(formatName(format));
        const Picture back = decode16(encode16(source, format), source.width(), source.height(), format);
        for (int y = 0; y < source.height(); ++y) {
            for (int x = 0; x < source.width(); ++x) {
                const uint32_t p = back.row(y)[x];
                if (source.row(y)[x] == 0) EXPECT_EQ(p, 0u) << x << "," << y;
                const uint32_t a = p >> 24;
                EXPECT_LE((p >> 16) & 0xFF, a);
                EXPECT_LE((p >> 8) & 0xFF, a);
                EXPECT_LE(p & 0xFF, a);
            }
        }
    }
}

TEST(TextureFormatTest, DitheringKeepsAFlatColoursMeanBetweenTwoLevels) {
    // 100 lies between the 4-bit levels 85 and 102; rounding alone gives 102.
    const Picture flat = picture(32, 32, [](int, int) { return argb(255, 100, 100, 100); });
    const Picture back =
        decode16(encode16(flat, TextureFormat::RGBA4444), 32, 32, TextureFormat::RGBA4444);
    double sum = 0;
    bool mixed = false;
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            const int red = (back.row(y)[x] >> 16) & 0xFF;
            sum += red;
            mixed |= red != ((back.row(0)[0] >> 16) & 0xFF);
            EXPECT_EQ(back.row(y)[x] >> 24, 255u);
        }
    }
    EXPECT_TRUE(mixed);
    EXPECT_NEAR(sum / (32 * 32), 100.0, 1.0);
}

TEST(TextureFormatTest, TheFewestBytesAboveTheFloorWin) {
    const struct {
        const char* what;
        Picture picture;
        double floor;
        TextureFormat expected;
    } cases[] = {
        // Opaque colours that 5-6-5 holds exactly.
        {"opaque", picture(16, 16, [](int x, int) { return argb(255, x < 8 ? 255 : 0, 130, 8); }), 31.5,
         TextureFormat::RGB565},
        // Clear or opaque only, colours that 4-4-4 holds exactly: no 5-6-5.
        {"cut out", picture(16, 16, [](int x, int y) { return x + y < 12 ? 0u : argb(255, 255, 0, 17); }), 31.5,
         TextureFormat::RGBA4444},
        {"translucent", sprite(), 31.5, TextureFormat::RGBA4444},
        {"translucent, a floor no 16-bit form reaches", sprite(), 60, TextureFormat::RGBA8888},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const FormatChoice choice = chooseFormat(c.picture, c.floor);
        EXPECT_EQ(formatName(choice.format), std::string(formatName(c.expected)));
        if (c.expected == TextureFormat::RGBA8888) {
            EXPECT_TRUE(choice.words.empty());
            continue;
        }
        EXPECT_GE(choice.psnr, c.floor);
        const Picture back = decode16(choice.words, c.picture.width(), c.picture.height(), choice.format);
        EXPECT_DOUBLE_EQ(psnr(c.picture, back), choice.psnr);
    }
}

}  // namespace
}  // namespace art
