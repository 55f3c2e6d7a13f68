// Image: the kinds read by the engine itself (PVR, ETC1 in PKM, S3TC in DDS,
// ATITC in KTX, TGA), decoded in software as on a GPU without compressed
// texture support.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "ImageFixtures.h"
#include "renderer/Image.h"

namespace ge {
namespace {

using test::ImagePtr;
using test::imageBytes;
using test::levelBytes;
using test::loadImage;
using test::readImageFile;
using PF = Texture2D::PixelFormat;
using Format = Image::Format;
using RGBA = std::array<uint8_t, 4>;

using ImageTextureFormatsTest = test::ImageTest;

// Reads one four-byte pixel through the level table, so it works whether or not the levels share a
// buffer. The row width is the image width halved per level and at least 1: in an 8-wide image,
// pixel (1, 2) of level 1 starts at byte (2 x 4 + 1) x 4 = 36. Nothing is range-checked, and the
// level must hold RGBA8888.
RGBA pixelAt(const Image& image, int x, int y, int level = 0) {
    const MipmapInfo& info = image.getMipmaps()[level];
    const int width = std::max(image.getWidth() >> level, 1);
    const unsigned char* p = info.address + (size_t(y) * size_t(width) + size_t(x)) * 4;
    return {p[0], p[1], p[2], p[3]};
}

// Returns the file's bytes from offset on, which for an offset of 52 means the levels after a PVR
// version 2 header. The offset must not exceed the file size.
std::vector<uint8_t> fileTail(const std::string& name, size_t offset) {
    std::vector<uint8_t> bytes = readImageFile(name);
    return std::vector<uint8_t>(bytes.begin() + long(offset), bytes.end());
}

// ------------------------------------------------------------------ PVR

TEST_F(ImageTextureFormatsTest, PvrV2LevelsComeFromTheDataLength) {
    ImagePtr image = loadImage("v2_rgba8888_mips.pvr");
    EXPECT_EQ(image->getFileType(), Format::PVR);
    EXPECT_EQ(image->getRenderFormat(), PF::RGBA8888);
    EXPECT_EQ(image->getWidth(), 4);
    EXPECT_EQ(image->getHeight(), 2);
    EXPECT_FALSE(image->hasPremultipliedAlpha());
    ASSERT_EQ(image->getNumberOfMipmaps(), 3);
    const std::vector<uint8_t> levels = fileTail("v2_rgba8888_mips.pvr", 52);
    // RGBA8888 needs no decoding, so the image data must equal the file after its header, all
    // three levels in a row.
    EXPECT_EQ(imageBytes(*image), levels);
    // The sizes halve with a floor of 1: 4 x 2, 2 x 1 and 1 x 1 pixels take 32, 8 and 4 bytes, and
    // each offset is the sum of the lengths before it.
    const int offsets[3] = {0, 32, 40};
    const int lengths[3] = {32, 8, 4};
    for (int i = 0; i < 3; ++i) {
        // The levels are pointers into the image's one buffer, not separate copies.
        EXPECT_EQ(image->getMipmaps()[i].address, image->getData() + offsets[i]) << i;
        EXPECT_EQ(image->getMipmaps()[i].len, lengths[i]) << i;
    }
}

TEST_F(ImageTextureFormatsTest, PvrV2PremultipliedSettingApplies) {
    // The setting is static and affects images loaded after the call, so each check loads the file
    // anew. The test ends on false, the value the other version 2 test of this file expects.
    Image::setPVRImagesHavePremultipliedAlpha(true);
    EXPECT_TRUE(loadImage("v2_rgba8888_mips.pvr")->hasPremultipliedAlpha());
    Image::setPVRImagesHavePremultipliedAlpha(false);
    EXPECT_FALSE(loadImage("v2_rgba8888_mips.pvr")->hasPremultipliedAlpha());
}

TEST_F(ImageTextureFormatsTest, PvrV2PlainPixelTypes) {
    struct Case {
        const char* file;
        PF format;
        bool alpha;
    } cases[] = {
        {"v2_rgb565.pvr", PF::RGB565, false}, {"v2_rgba4444.pvr", PF::RGBA4444, true}, {"v2_i8.pvr", PF::I8, false},
        {"v2_ai88.pvr", PF::AI88, true},      {"v2_a8.pvr", PF::A8, false},
    };
    // A8 reports no alpha although alpha is all it stores, unlike AI88 and RGBA4444. Pixels reach
    // the image exactly as in the file, including the 16-bit kinds, and a file without further
    // mipmaps still counts as one level.
    for (const Case& c : cases) {
        ImagePtr image = loadImage(c.file);
        EXPECT_EQ(image->getRenderFormat(), c.format) << c.file;
        EXPECT_EQ(image->hasAlpha(), c.alpha) << c.file;
        EXPECT_EQ(image->getNumberOfMipmaps(), 1) << c.file;
        EXPECT_EQ(imageBytes(*image), fileTail(c.file, 52)) << c.file;
    }
}

// Every word has red colour A and blue colour B; the modulation rows are
// 0 1 2 3 / 3 2 1 0 / 0 0 0 0 / 3 3 3 3. Level 1 uses punch-through mode.
TEST_F(ImageTextureFormatsTest, PvrV2Pvrtc4DecodesEveryLevel) {
    ImagePtr image = loadImage("v2_pvrtc4.pvr");
    EXPECT_EQ(image->getRenderFormat(), PF::RGBA8888);
    ASSERT_EQ(image->getNumberOfMipmaps(), 2);
    EXPECT_EQ(image->getData(), image->getMipmaps()[0].address);
    // The data length covers level 0 alone here, 256 bytes, and level 1 has to be reached through
    // the level table. The DDS test differs: there the length is the sum of all levels.
    EXPECT_EQ(image->getDataLen(), 8 * 8 * 4);
    EXPECT_EQ(image->getMipmaps()[1].len, 4 * 4 * 4);

    // Each entry is an index into the colour lists below.
    const int rows[4][4] = {{0, 1, 2, 3}, {3, 2, 1, 0}, {0, 0, 0, 0}, {3, 3, 3, 3}};
    // Weights 0, 3, 5 and 8 eighths of B; punch-through: 0, 4, 4 (clear), 8.
    const RGBA standard[4] = {{255, 0, 0, 255}, {159, 0, 95, 255}, {95, 0, 159, 255}, {0, 0, 255, 255}};
    // Punch-through replaces the two middle weights by one half, 255 x 4 / 8 = 127 cut down. Index
    // 2 has the same colour as index 1 but alpha 0, so the colour under a clear pixel is checked
    // as well.
    const RGBA punch[4] = {{255, 0, 0, 255}, {127, 0, 127, 255}, {127, 0, 127, 0}, {0, 0, 255, 255}};
    // PVRTC blends colours between neighbouring words. As all words here share the same two
    // colours, blending changes nothing and the 4 x 4 pattern repeats exactly over the 8 x 8
    // level.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) EXPECT_EQ(pixelAt(*image, x, y), standard[rows[y % 4][x % 4]]) << x << "," << y;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) EXPECT_EQ(pixelAt(*image, x, y, 1), punch[rows[y][x]]) << x << "," << y;
}

// Four words in twiddled order with their own colour A: the centre pixel of
// each word shows that word's colour alone.
TEST_F(ImageTextureFormatsTest, PvrV3Pvrtc4WordOrder) {
    // Away from a word's centre the colours of its neighbours mix in, so these four positions are
    // the ones to test. Word 1 lies below word 0, not to its right; a decoder reading the words
    // row by row would swap the green and blue results.
    ImagePtr image = loadImage("v3_pvrtc4_words.pvr");
    EXPECT_EQ(pixelAt(*image, 2, 2), (RGBA{255, 0, 0, 255}));      // word 0: (0, 0)
    EXPECT_EQ(pixelAt(*image, 2, 6), (RGBA{0, 255, 0, 255}));      // word 1: (0, 1)
    EXPECT_EQ(pixelAt(*image, 6, 2), (RGBA{0, 0, 255, 255}));      // word 2: (1, 0)
    EXPECT_EQ(pixelAt(*image, 6, 6), (RGBA{132, 132, 140, 255}));  // word 3: (1, 1)
}

TEST_F(ImageTextureFormatsTest, PvrV3Pvrtc2DirectModulation) {
    ImagePtr image = loadImage("v3_pvrtc2.pvr");
    EXPECT_EQ(image->getRenderFormat(), PF::RGBA8888);
    ASSERT_EQ(image->getWidth(), 16);
    ASSERT_EQ(image->getHeight(), 8);
    // Even rows take colour A at full weight and odd rows colour B, so no pixel should show a
    // mixture.
    for (int y = 0; y < 8; ++y) {
        const RGBA expected = y % 2 == 0 ? RGBA{255, 0, 0, 255} : RGBA{0, 0, 255, 255};
        for (int x = 0; x < 16; ++x) EXPECT_EQ(pixelAt(*image, x, y), expected) << x << "," << y;
    }
}

TEST_F(ImageTextureFormatsTest, PvrV3SkipsMetadataAndReadsTheFlag) {
    // The metadata lies between the header and the levels. Skipping the wrong number of bytes
    // would shift the pixels compared below.
    ImagePtr image = loadImage("v3_rgba8888.pvr");
    EXPECT_EQ(image->getRenderFormat(), PF::RGBA8888);
    EXPECT_TRUE(image->hasPremultipliedAlpha());
    ASSERT_EQ(image->getNumberOfMipmaps(), 2);
    EXPECT_EQ(levelBytes(*image, 0),
              (std::vector<uint8_t>{10, 20, 30, 255, 40, 50, 60, 128, 70, 80, 90, 0, 1, 2, 3, 4}));
    EXPECT_EQ(levelBytes(*image, 1), (std::vector<uint8_t>{9, 8, 7, 6}));

    // Two files loaded under the same setting give different answers, so for version 3 the flag
    // comes from the file.
    EXPECT_FALSE(loadImage("v3_rgba8888_straight.pvr")->hasPremultipliedAlpha());
}

// ETC1 in PVR and in PKM decode to what etc1tool decodes.
TEST_F(ImageTextureFormatsTest, Etc1MatchesTheReferenceDecoder) {
    struct Case {
        const char* file;
        const char* reference;
        Format kind;
    } cases[] = {{"etc1_8x8.pkm", "etc1_8x8_decoded.png", Format::ETC},
                 {"etc1_5x3.pkm", "etc1_5x3_decoded.png", Format::ETC},
                 {"v3_etc1.pvr", "etc1_8x8_decoded.png", Format::PVR}};
    // The 5 x 3 file is the edge case: its blocks are 4 x 4, so the decoded picture must be
    // cropped to 5 x 3 x 3 = 45 bytes. The PVR case holds the same picture as the first PKM and
    // shares its reference.
    for (const Case& c : cases) {
        ImagePtr image = loadImage(c.file);
        ImagePtr reference = loadImage(c.reference);
        // Guards the byte comparison: a reference with another pixel size could not match, and the
        // failure would point at the wrong file.
        ASSERT_EQ(reference->getRenderFormat(), PF::RGB888) << c.reference;
        EXPECT_EQ(image->getFileType(), c.kind) << c.file;
        EXPECT_EQ(image->getRenderFormat(), PF::RGB888) << c.file;
        EXPECT_FALSE(image->hasPremultipliedAlpha()) << c.file;
        EXPECT_EQ(image->getWidth(), reference->getWidth()) << c.file;
        EXPECT_EQ(image->getHeight(), reference->getHeight()) << c.file;
        EXPECT_EQ(imageBytes(*image), imageBytes(*reference)) << c.file;
    }
}

// ------------------------------------------------------------------ DDS

// Block 0: red and blue, four colours; block 1: green and white, three
// colours and a transparent index 3. Levels below 4 pixels stay zero.
TEST_F(ImageTextureFormatsTest, DdsDxt1Levels) {
    ImagePtr image = loadImage("dxt1_mips.dds");
    EXPECT_EQ(image->getFileType(), Format::S3TC);
    EXPECT_EQ(image->getRenderFormat(), PF::RGBA8888);
    EXPECT_FALSE(image->hasPremultipliedAlpha());
    ASSERT_EQ(image->getNumberOfMipmaps(), 4);
    // All four levels share one buffer here: 256 + 64 + 16 + 4 = 340 bytes.
    EXPECT_EQ(image->getDataLen(), 8 * 8 * 4 + 4 * 4 * 4 + 2 * 2 * 4 + 4);
    const int lengths[4] = {256, 64, 16, 4};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(image->getMipmaps()[i].len, lengths[i]);

    // The mixed colours lie slightly under true thirds: 162 and 81 are 248 x 42 / 64 and 248 x 21
    // / 64, cut down. In the three-colour block, index 2 is the plain half, 124.
    const RGBA four[4] = {{248, 0, 0, 255}, {0, 0, 248, 255}, {162, 0, 81, 255}, {81, 0, 162, 255}};
    const RGBA three[4] = {{0, 255, 0, 255}, {248, 255, 248, 255}, {124, 255, 124, 255}, {0, 0, 0, 0}};
    // The indexes run 0 to 3 along each row, so x selects the colour. Block 1 starts at x = 4.
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
            EXPECT_EQ(pixelAt(*image, x, y), four[x]) << x << "," << y;
            EXPECT_EQ(pixelAt(*image, x + 4, y), three[x]) << x << "," << y;
        }
    }
    EXPECT_EQ(levelBytes(*image, 2), std::vector<uint8_t>(16, 0));
    EXPECT_EQ(levelBytes(*image, 3), std::vector<uint8_t>(4, 0));

    // A level count of 0 in the header is read as one level.
    EXPECT_EQ(loadImage("dxt1_count0.dds")->getNumberOfMipmaps(), 1);
}

TEST_F(ImageTextureFormatsTest, DdsAlphaKinds) {
    ImagePtr dxt3 = loadImage("dxt3.dds");
    ImagePtr dxt5 = loadImage("dxt5.dds");
    // DXT5: the first block falls from 255 to 0 (six values between), the
    // second rises from 0 to 255 (four between, then 0 and 255).
    const int down[8] = {255, 0, 218, 182, 145, 109, 72, 36};
    // The order of the two end values picks the mode. Falling ends give steps of sevenths, such as
    // 255 x 6 / 7 = 218. Rising ends give fifths, such as 255 / 5 = 51, with indexes 6 and 7 fixed
    // at 0 and 255.
    const int up[8] = {0, 255, 51, 102, 153, 204, 0, 255};
    // DXT3 stores four bits of alpha per pixel, and i x 17 spreads 0-15 over 0-255. The DXT5
    // blocks go through their eight indexes twice over the 16 pixels.
    for (int i = 0; i < 16; ++i) {
        const int x = i % 4, y = i / 4;
        EXPECT_EQ(pixelAt(*dxt3, x, y)[3], i * 17) << i;
        EXPECT_EQ(pixelAt(*dxt5, x, y)[3], down[i % 8]) << i;
        EXPECT_EQ(pixelAt(*dxt5, x + 4, y)[3], up[i % 8]) << i;
        // DXT3 and DXT5 always use four colours.
        EXPECT_EQ(pixelAt(*dxt5, x, y)[0], (RGBA{248, 0, 162, 81})[x]) << i;
    }
}

// ------------------------------------------------------------------ KTX

TEST_F(ImageTextureFormatsTest, KtxAtcRgbBothModes) {
    ImagePtr image = loadImage("atc_rgb.ktx");
    EXPECT_EQ(image->getFileType(), Format::ATITC);
    EXPECT_EQ(image->getRenderFormat(), PF::RGBA8888);
    EXPECT_FALSE(image->hasPremultipliedAlpha());
    ASSERT_EQ(image->getNumberOfMipmaps(), 1);
    // Mode 0: c0, 2/3 c0, 1/3 c0, c1. Mode 1: black (clear), c0 - c1 / 4, c0, c1.
    const RGBA mode0[4] = {{248, 0, 0, 255}, {162, 0, 81, 255}, {81, 0, 162, 255}, {0, 0, 248, 255}};
    // Index 1 would have blue 0 - 248 / 4 = -62, which is held at 0; red loses nothing, so the
    // result looks the same as c0. A result that wrapped around would show a strong blue here.
    const RGBA mode1[4] = {{0, 0, 0, 0}, {248, 0, 0, 255}, {248, 0, 0, 255}, {0, 0, 248, 255}};
    // ATC keeps c1 at index 3, while DXT1 has it at index 1. Using the DXT1 order on these blocks
    // would shuffle the last three columns.
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
            EXPECT_EQ(pixelAt(*image, x, y), mode0[x]) << x << "," << y;
            EXPECT_EQ(pixelAt(*image, x + 4, y), mode1[x]) << x << "," << y;
        }
    }
}

TEST_F(ImageTextureFormatsTest, KtxAtcAlphaKinds) {
    ImagePtr explicitAlpha = loadImage("atc_explicit.ktx");
    for (int i = 0; i < 16; ++i) EXPECT_EQ(pixelAt(*explicitAlpha, i % 4, i / 4)[3], i * 17) << i;
    // Shows colour and alpha coming from separate parts of the block: colour index 1 gives the
    // two-thirds mix, and pixel 1 has alpha 1 x 17.
    EXPECT_EQ(pixelAt(*explicitAlpha, 1, 0), (RGBA{162, 0, 81, 17}));

    ImagePtr interpolated = loadImage("atc_interpolated.ktx");
    ASSERT_EQ(interpolated->getNumberOfMipmaps(), 2);
    // The same table as for the falling DXT5 block: both formats interpolate alpha alike.
    const int down[8] = {255, 0, 218, 182, 145, 109, 72, 36};
    for (int i = 0; i < 16; ++i) EXPECT_EQ(pixelAt(*interpolated, i % 4, i / 4)[3], down[i % 8]) << i;
    // The black entry keeps the alpha of the alpha block.
    EXPECT_EQ(pixelAt(*interpolated, 0, 0), (RGBA{0, 0, 0, 255}));
    // Level 1 is 2 x 2, smaller than a block, and is left as 16 zero bytes just like the small DDS
    // levels.
    EXPECT_EQ(levelBytes(*interpolated, 1), std::vector<uint8_t>(16, 0));
}

// ------------------------------------------------------------------ TGA

TEST_F(ImageTextureFormatsTest, TgaKinds) {
    struct Case {
        const char* file;
        PF format;
        int width, height;
        std::vector<uint8_t> pixels;
    } cases[] = {
        // Bottom-left origin: the file's second row is the top one.
        {"rgb24.tga", PF::RGB888, 2, 2, {6, 5, 4, 9, 8, 7, 0x30, 0x20, 0x10, 3, 2, 1}},
        {"rgba32.tga", PF::RGBA8888, 2, 1, {3, 2, 1, 4, 7, 6, 5, 8}},
        // Opaque red and clear blue, as R5-G5-B5-A1 in native order.
        {"rgb16.tga", PF::RGB5A1, 2, 1, {0x01, 0xF8, 0x3E, 0x00}},
        {"grey8.tga", PF::I8, 3, 1, {0, 128, 255}},
        // A run of four, then four raw pixels.
        {"rle24.tga",
         PF::RGB888,
         8,
         1,
         {3, 2, 1, 3, 2, 1, 3, 2, 1, 3, 2, 1, 12, 11, 10, 15, 14, 13, 18, 17, 16, 21, 20, 19}},
        // One run of 128 is cut to the 3 pixels there are.
        {"rle_long_run.tga", PF::RGBA8888, 3, 1, {7, 8, 9, 6, 7, 8, 9, 6, 7, 8, 9, 6}},
    };
    // TGA stores blue first, so 24-bit and 32-bit pixels must come out with red and blue
    // exchanged. In the 16-bit case the bytes 01 F8 form 0xF801, red 31 with the alpha bit set,
    // and 3E 00 is blue 31 without it. The long run would write 128 x 4 = 512 bytes into a 12-byte
    // picture if it were not cut.
    for (const Case& c : cases) {
        ImagePtr image = loadImage(c.file);
        EXPECT_EQ(image->getFileType(), Format::TGA) << c.file;
        EXPECT_EQ(image->getRenderFormat(), c.format) << c.file;
        EXPECT_EQ(image->getWidth(), c.width) << c.file;
        EXPECT_EQ(image->getHeight(), c.height) << c.file;
        // Alpha stays straight: (3, 2, 1) at alpha 4 keeps its colours.
        EXPECT_FALSE(image->hasPremultipliedAlpha()) << c.file;
        EXPECT_EQ(imageBytes(*image), c.pixels) << c.file;
    }
}

}  // namespace
}  // namespace ge
