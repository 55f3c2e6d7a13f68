// Image: damaged files fail cleanly (the sanitizers watch every read and
// allocation), and no cut-off file is read past its end.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "ImageFixtures.h"
#include "renderer/Image.h"

namespace ge {
namespace {

using test::decodeImage;
using test::ImagePtr;
using test::readImageFile;
using PF = Texture2D::PixelFormat;

using ImageDamagedTest = test::ImageTest;

std::vector<std::string> filesIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(test::imagePath(folder)))
        if (entry.is_regular_file()) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Cut-off files, huge sizes, bad level counts, lengths and runs that pass the
// end, unsupported kinds and broken containers.
TEST_F(ImageDamagedTest, EveryDamagedFileFails) {
    const std::vector<std::string> names = filesIn("damaged");
    ASSERT_GE(names.size(), 50u);
    for (const std::string& name : names) {
        bool ok = true;
        ImagePtr image = decodeImage(readImageFile("damaged/" + name), ok);
        EXPECT_FALSE(ok) << name;
    }
}

// What a load that succeeded promises: its levels lie inside the data, and
// uncompressed data holds the pixels its size and format need.
void expectConsistent(const Image& image, const std::string& what) {
    ASSERT_NE(image.getData(), nullptr) << what;
    ASSERT_GT(image.getWidth(), 0) << what;
    ASSERT_GT(image.getHeight(), 0) << what;
    const auto* info = Texture2D::findPixelFormatInfo(image.getRenderFormat());
    ASSERT_NE(info, nullptr) << what;
    const size_t pixels = size_t(image.getWidth()) * size_t(image.getHeight());
    EXPECT_GE(size_t(image.getDataLen()), pixels * size_t(info->bpp) / 8) << what;
    for (int i = 1; i < image.getNumberOfMipmaps(); ++i) {
        const MipmapInfo& level = image.getMipmaps()[i];
        const bool inside = level.address >= image.getData() &&
                            level.address + level.len <= image.getData() + image.getDataLen();
        // Levels decoded into buffers of their own lie outside the data.
        if (!inside) {
            EXPECT_EQ(image.getMipmaps()[0].address, image.getData()) << what << " level " << i;
        }
    }
}

// Every prefix of every good file either fails or gives a consistent image.
TEST_F(ImageDamagedTest, EveryPrefixOfEveryFileIsSafe) {
    for (const std::string& name : filesIn("")) {
        const std::vector<uint8_t> bytes = readImageFile(name);
        for (size_t length = 1; length < bytes.size(); ++length) {
            std::vector<uint8_t> prefix(bytes.begin(), bytes.begin() + long(length));
            bool ok = false;
            ImagePtr image = decodeImage(prefix, ok);
            if (ok) expectConsistent(*image, name + " cut to " + std::to_string(length));
        }
    }
}

}  // namespace
}  // namespace ge
