// The game's icon as the build draws it for the desktop's icon theme, at
// every size, and for its window: each picture is its size, clear in its
// rounded corners and opaque in its middle, and the same art as the largest
// one scaled down (not a corner of it, not another picture); the window's
// icon is the theme's at its size.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "renderer/Image.h"

namespace ge::test {
namespace {

struct Rgba {
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;  // premultiplied, as the engine reads them
    const uint8_t* at(int x, int y) const { return &pixels[(static_cast<size_t>(y) * width + x) * 4]; }
};

Rgba read(const std::string& path) {
    Rgba picture;
    auto* image = new Image();
    if (image->initWithImageFileThreadSafe(path) && image->getRenderFormat() == Texture2D::PixelFormat::RGBA8888) {
        picture.width = image->getWidth();
        picture.height = image->getHeight();
        picture.pixels.assign(image->getData(), image->getData() + image->getDataLen());
    }
    image->release();
    return picture;
}

std::string iconFile(int size) {
    return std::string(GE_APP_ICON_DIR) + "/" + std::to_string(size) + "x" + std::to_string(size) + ".png";
}

std::vector<int> iconSizes() {
    std::vector<int> sizes;
    std::stringstream list(GE_APP_ICON_SIZES);
    for (std::string size; std::getline(list, size, ',');) sizes.push_back(std::stoi(size));
    return sizes;
}

// The mean difference of its channels from `big` averaged over the pixels
// each of its pixels covers.
double meanDifference(const Rgba& small, const Rgba& big) {
    const double scale = static_cast<double>(big.width) / small.width;
    double total = 0;
    for (int y = 0; y < small.height; ++y) {
        for (int x = 0; x < small.width; ++x) {
            double sum[4] = {};
            int count = 0;
            for (int by = int(y * scale); by < int((y + 1) * scale); ++by) {
                for (int bx = int(x * scale); bx < int((x + 1) * scale); ++bx, ++count) {
                    for (int c = 0; c < 4; ++c) sum[c] += big.at(bx, by)[c];
                }
            }
            for (int c = 0; c < 4; ++c) total += std::abs(sum[c] / count - small.at(x, y)[c]);
        }
    }
    return total / (4.0 * small.width * small.height);
}

TEST(AppIconTest, EverySizeIsTheGamesIconAtThatSize) {
    const std::vector<int> sizes = iconSizes();
    ASSERT_EQ(sizes.front(), 16);
    ASSERT_GE(sizes.back(), 256);
    const Rgba largest = read(iconFile(sizes.back()));
    ASSERT_EQ(largest.width, sizes.back());
    for (int size : sizes) {
        SCOPED_TRACE(size);
        const Rgba icon = read(iconFile(size));
        ASSERT_EQ(icon.width, size);
        ASSERT_EQ(icon.height, size);
        for (const auto& [x, y] : {std::pair{0, 0}, {size - 1, 0}, {0, size - 1}, {size - 1, size - 1}})
            EXPECT_EQ(icon.at(x, y)[3], 0) << "corner " << x << ", " << y;
        EXPECT_EQ(icon.at(size / 2, size / 2)[3], 255) << "the middle";
        // Edges and strokes drawn small stay sharper than the large picture
        // averaged: a few levels of 255 apart. Another picture, or a part
        // of this one, lies tens of levels apart.
        EXPECT_LT(meanDifference(icon, largest), 8.0);
    }
}

TEST(AppIconTest, TheWindowsIconIsTheThemesAtItsSize) {
    const Rgba window = read(std::string(GE_GAME_RESOURCE_DIR) + "/window_icon.png");
    ASSERT_GT(window.width, 0);
    const Rgba theme = read(iconFile(window.width));
    ASSERT_EQ(theme.width, window.width) << "no icon of the theme at the window's size " << window.width;
    ASSERT_EQ(theme.height, window.height);
    size_t unlike = 0;
    for (size_t i = 0; i < window.pixels.size(); ++i) unlike += std::abs(window.pixels[i] - theme.pixels[i]) > 1;
    EXPECT_EQ(unlike, 0u);
}

}  // namespace
}  // namespace ge::test
