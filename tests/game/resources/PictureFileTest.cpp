// The resource tool's single pictures as the engine reads them: an opaque
// picture in colours that 5-6-5 holds comes back as its RGB565 words, one of
// smooth ramps (which 5-6-5 would turn into bands) and a translucent one as
// RGBA, one of black ink as grey and alpha (its alpha exactly).
#include "PictureFile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "TextureFormat.h"
#include "renderer/Image.h"

namespace art {
namespace {

namespace fs = std::filesystem;
using PF = ge::Texture2D::PixelFormat;

// Smooth colour ramps that 5-6-5 does not hold exactly.
Picture ramps(int alpha) {
    Picture p(48, 40);
    for (int y = 0; y < p.height(); ++y)
        for (int x = 0; x < p.width(); ++x) {
            const auto channel = [&](double v) { return uint32_t(std::lround(v * alpha / 255.0)); };
            p.row(y)[x] = uint32_t(alpha) << 24 | channel(x * 5.3) << 16 | channel(40 + y * 4.7) << 8 |
                          channel(200 - x * 2.1 - y);
        }
    return p;
}

// Black ink whose alpha runs through every level.
Picture blackRamp() {
    Picture p(48, 40);
    for (int y = 0; y < p.height(); ++y)
        for (int x = 0; x < p.width(); ++x) p.row(y)[x] = uint32_t((x * 7 + y * 3) % 256) << 24;
    return p;
}

// Opaque stripes of colours on the 5-6-5 levels.
Picture levels() {
    Picture p(48, 40);
    for (int y = 0; y < p.height(); ++y)
        for (int x = 0; x < p.width(); ++x) {
            static const uint32_t kBlue[4] = {0, 66, 132, 197};  // 5-bit levels 0, 8, 16, 24
            p.row(y)[x] = x < 24 ? 0xFF00FF00u : 0xFFFF0000u | kBlue[y % 4];
        }
    return p;
}

TEST(PictureFileTest, PicturesReadBackInTheFormTheMeasureAllows) {
    const fs::path folder = fs::path(GE_BINARY_DIR) / "test_picture_file";
    fs::create_directories(folder);
    const struct {
        const char* what;
        Picture picture;
        TextureFormat format;
        PF renderFormat;
    } cases[] = {
        {"opaque levels", levels(), TextureFormat::RGB565, PF::RGB565},
        {"opaque ramps", ramps(255), TextureFormat::RGBA8888, PF::RGBA8888},
        {"translucent", ramps(200), TextureFormat::RGBA8888, PF::RGBA8888},
        {"black ink", blackRamp(), TextureFormat::AI88, PF::AI88},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = (folder / (std::string(c.what) + ".png")).string();
        TextureReport report;
        ASSERT_TRUE(writePicture(path, c.picture, &report));
        EXPECT_EQ(report.name, std::string(c.what) + ".png");
        EXPECT_EQ(formatName(report.choice.format), std::string(formatName(c.format)));
        EXPECT_EQ(report.textureBytes, size_t(48 * 40 * bitsPerPixel(c.format) / 8));

        std::ifstream in(path, std::ios::binary);
        const std::vector<unsigned char> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ge::Image* image = new ge::Image();
        ASSERT_TRUE(image->initWithImageData(file.data(), ssize_t(file.size())));
        EXPECT_EQ(image->getRenderFormat(), c.renderFormat);
        EXPECT_EQ(size_t(image->getDataLen()), report.textureBytes);
        EXPECT_EQ(ge::Image::predictDataLen(file.data(), ssize_t(file.size())), report.textureBytes);
        if (c.format == TextureFormat::RGB565) {
            EXPECT_TRUE(report.choice.measure.holds(kGpuThreshold));
            std::vector<unsigned char> expected;
            for (uint16_t w : encode16(c.picture, TextureFormat::RGB565))
                expected.insert(expected.end(), {uint8_t(w), uint8_t(w >> 8)});
            EXPECT_EQ(std::vector<unsigned char>(image->getData(), image->getData() + image->getDataLen()), expected);
        }
        if (c.format == TextureFormat::AI88) {
            std::vector<unsigned char> expected;
            for (uint32_t pixel : c.picture.pixels()) expected.insert(expected.end(), {0, uint8_t(pixel >> 24)});
            EXPECT_EQ(std::vector<unsigned char>(image->getData(), image->getData() + image->getDataLen()), expected);
        }
        image->release();
    }
    fs::remove_all(folder);
}

}  // namespace
}  // namespace art
