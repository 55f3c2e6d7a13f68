#pragma once
// Helpers for the image tests: the committed image files under
// tests/data/images (made by tools/make_image_fixtures.py) and images that
// release themselves.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "gl/Configuration.h"
#include "renderer/Image.h"

namespace ge::test {

inline std::string imagePath(const std::string& name) { return std::string(GE_TEST_DATA_DIR) + "/images/" + name; }

inline std::vector<uint8_t> readImageFile(const std::string& name) {
    std::ifstream in(imagePath(name), std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_FALSE(bytes.empty()) << "missing test image " << name;
    return bytes;
}

struct ReleaseImage {
    void operator()(Image* image) const { image->release(); }
};
using ImagePtr = std::unique_ptr<Image, ReleaseImage>;

// A new image filled from the bytes; `ok` is what the load answered.
inline ImagePtr decodeImage(const std::vector<uint8_t>& bytes, bool& ok) {
    ImagePtr image(new Image());
    ok = image->initWithImageData(bytes.data(), static_cast<ssize_t>(bytes.size()));
    return image;
}

// The image of a test file, which must load.
inline ImagePtr loadImage(const std::string& name) {
    bool ok = false;
    ImagePtr image = decodeImage(readImageFile(name), ok);
    EXPECT_TRUE(ok) << name << " did not load";
    return image;
}

inline std::vector<uint8_t> imageBytes(const Image& image) {
    if (image.getData() == nullptr) return {};
    return std::vector<uint8_t>(image.getData(), image.getData() + image.getDataLen());
}

inline std::vector<uint8_t> levelBytes(const Image& image, int level) {
    const MipmapInfo& info = image.getMipmaps()[level];
    return std::vector<uint8_t>(info.address, info.address + info.len);
}

// Image tests start with a configuration that reports no GPU texture
// compression, so every compressed kind is decoded in software.
class ImageTest : public ::testing::Test {
protected:
    void SetUp() override { Configuration::destroyInstance(); }
    void TearDown() override {
        Image::setPVRImagesHavePremultipliedAlpha(false);
        Configuration::destroyInstance();
    }
};

}  // namespace ge::test
