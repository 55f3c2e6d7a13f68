// The resource tool's choice of a texture's form from what the eye sees of
// each frame: 16-bit forms that keep transparent pixels clear and colours
// within their alpha; the measures (a dither's noise and a gradient's bands
// on flat areas, the ratio over visible pixels, each frame on its own); and
// the form of fewest bytes that holds on every frame, the 8-bit picture
// where none does.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>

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

// An opaque sky: a vertical ramp of about a tenth of a level a pixel, flat
// in every 8 x 8 block.
Picture sky() {
    return picture(64, 256, [](int, int y) { return argb(255, 120 + y / 10, 190 + y / 20, 250 - y / 12); });
}

Picture form(const Picture& p, TextureFormat format) { return decode16(encode16(p, format), p.width(), p.height(), format); }

FrameBox whole(const Picture& p) { return FrameBox{"whole", 0, 0, p.width(), p.height()}; }

TEST(TextureFormatTest, SixteenBitFormsKeepClearPixelsClearAndColoursWithinTheirAlpha) {
    const Picture source = sprite();
    const Picture back = form(source, TextureFormat::RGBA4444);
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

TEST(TextureFormatTest, FlatAreasShowADithersNoiseAndAGradientsBands) {
    const Picture grey = picture(32, 32, [](int, int) { return argb(255, 100, 100, 100); });
    // 100 lies between the 4-bit levels 85 and 102: a checker of the two
    // keeps the mean, as a dither does.
    const Picture dithered = picture(32, 32, [](int x, int y) {
        const int v = (x + y) % 2 ? 85 : 102;
        return argb(255, v, v, v);
    });
    const Picture ramp = sky();
    const struct {
        const char* what;
        Picture picture, form;
        double noiseAbove, noiseBelow;
        bool uneven;
    } cases[] = {
        {"the picture itself", ramp, ramp, -1, 1, false},
        {"a flat colour rounded", grey, form(grey, TextureFormat::RGBA4444), -1, 0.01, false},
        {"a flat colour dithered", grey, dithered, 8, 9, true},
        // The bands: most blocks stay flat, those across a band's edge step.
        {"a gradient rounded", ramp, form(ramp, TextureFormat::RGB565), -1, 1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const FrameDifference d = compareFrame(c.picture, c.form, whole(c.picture));
        EXPECT_EQ(d.flatBlocks, c.picture.width() / 8 * (c.picture.height() / 8));
        EXPECT_GT(d.flatNoise, c.noiseAbove);
        EXPECT_LT(d.flatNoise, c.noiseBelow);
        EXPECT_EQ(d.unevenShare > 0.01, c.uneven) << d.unevenShare;
    }
}

TEST(TextureFormatTest, OnlyVisiblePixelsOfTheFrameCount) {
    // Left half a flat visible colour, right half clear; outside the frame
    // (the bottom rows) anything.
    const Picture art = picture(32, 40, [](int x, int y) { return y >= 32 ? argb(255, 255, 0, 0) : x < 16 ? argb(255, 100, 100, 100) : 0u; });
    Picture changed = art;
    for (int x = 0; x < 32; ++x) changed.row(35)[x] = argb(255, 0, 255, 0);  // outside the frame
    const FrameBox frame{"top", 0, 0, 32, 32};
    const FrameDifference same = compareFrame(art, changed, frame);
    EXPECT_TRUE(std::isinf(same.psnr));
    EXPECT_EQ(same.flatBlocks, 2 * 4);  // the visible half's blocks only

    // One sample of the 16 x 32 visible pixels off by 16 levels.
    changed.row(3)[3] = argb(255, 116, 100, 100);
    const FrameDifference one = compareFrame(art, changed, frame);
    EXPECT_NEAR(one.psnr, 10 * std::log10(255.0 * 255.0 * 16 * 32 * 4 / (16 * 16)), 1e-9);
    EXPECT_DOUBLE_EQ(one.unevenShare, 1.0 / 8);
}

TEST(TextureFormatTest, TheFewestBytesThatHoldOnEveryFrameWin) {
    // Two frames side by side: the left one in colours that 4-4-4 holds
    // exactly, the right one a translucent sprite.
    const Picture exact = picture(16, 16, [](int x, int y) { return x + y < 12 ? 0u : argb(255, 255, 0, 17); });
    const Picture round = sprite();
    Picture both(80, 64);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) both.row(y)[x] = exact.row(y)[x];
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) both.row(y)[16 + x] = round.row(y)[x];
    const std::vector<FrameBox> frames{{"exact", 0, 0, 16, 16}, {"round", 16, 0, 64, 64}};

    const struct {
        const char* what;
        Picture picture;
        std::vector<FrameBox> frames;
        TextureFormat expected, best16;
        std::string worstFrame;
    } cases[] = {
        {"opaque colours 5-6-5 holds exactly",
         picture(16, 16, [](int x, int) { return argb(255, x < 8 ? 255 : 0, 130, 8); }), {},
         TextureFormat::RGB565, TextureFormat::RGB565, ""},
        {"cut out in colours 4-4-4 holds exactly", exact, {{"exact", 0, 0, 16, 16}}, TextureFormat::RGBA4444,
         TextureFormat::RGBA4444, "exact"},
        {"a translucent sprite", round, {{"round", 0, 0, 64, 64}}, TextureFormat::RGBA8888, TextureFormat::RGBA4444,
         "round"},
        {"a sky in bands", sky(), {}, TextureFormat::RGBA8888, TextureFormat::RGB565, ""},
        {"one frame of two that no 16-bit form holds", both, frames, TextureFormat::RGBA8888,
         TextureFormat::RGBA4444, "round"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const FormChoice choice = chooseForm(c.picture, c.frames, candidateForms(c.picture));
        EXPECT_EQ(formatName(choice.format), std::string(formatName(c.expected)));
        EXPECT_EQ(formatName(choice.best16.format), std::string(formatName(c.best16)));
        EXPECT_EQ(choice.best16.worstFrame, c.worstFrame);
        EXPECT_EQ(choice.best16.holds(kGpuThreshold), c.expected != TextureFormat::RGBA8888);
        if (c.expected == TextureFormat::RGBA8888) {
            EXPECT_TRUE(choice.words.empty());
            EXPECT_TRUE(std::isinf(choice.measure.worst.psnr));
            continue;
        }
        const Picture back = decode16(choice.words, c.picture.width(), c.picture.height(), choice.format);
        EXPECT_TRUE(std::isinf(compareFrame(c.picture, back, whole(c.picture)).psnr));
    }
}

}  // namespace
}  // namespace art
