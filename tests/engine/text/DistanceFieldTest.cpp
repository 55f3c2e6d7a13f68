// Glyph images before they enter an atlas: FreeType bitmaps read by their
// pitch and pixel mode, and the distance field of a coverage image (128 on
// the contour, one grey step of 16 per pixel, saturating far inside and far
// outside, the same on every side of a symmetric shape).
#include <gtest/gtest.h>

#include <vector>

#include "text/FontFreeType.h"

namespace ge::test {
namespace {

constexpr int kPad = FontFreeType::DISTANCE_MAP_SPREAD;

// A w x h image with a filled rectangle of full coverage.
std::vector<unsigned char> box(int w, int h, int x0, int y0, int x1, int y1) {
    std::vector<unsigned char> img(static_cast<size_t>(w * h), 0);
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) img[static_cast<size_t>(y * w + x)] = 255;
    }
    return img;
}

TEST(DistanceFieldTest, FieldIsLargerByTheSpreadOnEverySide) {
    const std::vector<unsigned char> img = box(5, 7, 0, 0, 5, 7);
    const std::vector<unsigned char> field = FontFreeType::makeDistanceMap(img.data(), 5, 7);
    EXPECT_EQ(field.size(), static_cast<size_t>((5 + 2 * kPad) * (7 + 2 * kPad)));
}

TEST(DistanceFieldTest, ValuesFollowTheDistanceToTheContour) {
    // A 20 x 20 glyph with a solid 10 x 10 square in its middle.
    const int w = 20;
    const std::vector<unsigned char> img = box(w, w, 5, 5, 15, 15);
    const std::vector<unsigned char> field = FontFreeType::makeDistanceMap(img.data(), w, w);
    const int fw = w + 2 * kPad;
    auto at = [&](int x, int y) { return static_cast<int>(field[static_cast<size_t>((y + kPad) * fw + x + kPad)]); };

    // Pixel centres half a pixel inside and outside the edge.
    EXPECT_NEAR(at(5, 10), 128 + 8, 2);
    EXPECT_NEAR(at(4, 10), 128 - 8, 2);
    // Each pixel further out is one step of 16 darker.
    EXPECT_NEAR(at(3, 10), 128 - 24, 2);
    EXPECT_NEAR(at(-3, 10), 128 - 16 * 7.5, 2);
    // The centre of the square, 5 pixels in, is 128 + 16 * 4.5 = 200.
    EXPECT_NEAR(at(10, 10), 200, 2);

    // The square's field is the same on all four sides.
    for (int d = -kPad; d < 5; ++d) {
        SCOPED_TRACE(d);
        EXPECT_EQ(at(d, 10), at(w - 1 - d, 10));
        EXPECT_EQ(at(10, d), at(10, w - 1 - d));
    }
}

TEST(DistanceFieldTest, FarInsideAndFarOutsideSaturate) {
    const int w = 40;
    const int fw = w + 2 * kPad;
    const std::vector<unsigned char> full = box(w, w, 0, 0, w, w);
    EXPECT_EQ(FontFreeType::makeDistanceMap(full.data(), w, w)[static_cast<size_t>((kPad + 20) * fw + kPad + 20)],
              255);
    const std::vector<unsigned char> dot = box(w, w, 19, 19, 21, 21);
    EXPECT_EQ(FontFreeType::makeDistanceMap(dot.data(), w, w)[0], 0);
}

}  // namespace
}  // namespace ge::test

namespace ge::test {
namespace {

// FreeType bitmaps as the glyph atlas reads them.
TEST(GlyphBitmapTest, RowsAreReadByPitchAndMonoPixelsExpanded) {
    // 3 x 2 grey pixels in rows of 4 bytes, listed bottom-up.
    unsigned char grey[] = {4, 5, 6, 99, 1, 2, 3, 99};
    FT_Bitmap bitmap{};
    bitmap.width = 3;
    bitmap.rows = 2;
    bitmap.pitch = -4;
    bitmap.buffer = grey;
    bitmap.pixel_mode = FT_PIXEL_MODE_GRAY;
    std::vector<unsigned char> out;
    FontFreeType::readBitmap(bitmap, out);
    EXPECT_EQ(out, (std::vector<unsigned char>{1, 2, 3, 4, 5, 6}));

    // 10 x 2 one-bit pixels, rows of 2 bytes, padded to 4.
    unsigned char mono[] = {0xA0, 0xC0, 0, 0, 0x01, 0x40, 0, 0};
    bitmap.width = 10;
    bitmap.pitch = 4;
    bitmap.buffer = mono;
    bitmap.pixel_mode = FT_PIXEL_MODE_MONO;
    FontFreeType::readBitmap(bitmap, out);
    const std::vector<unsigned char> expected = {255, 0, 255, 0, 0, 0, 0, 0, 255, 255,  //
                                                 0,   0, 0,   0, 0, 0, 0, 255, 0, 255};
    EXPECT_EQ(out, expected);
}

}  // namespace
}  // namespace ge::test
