// The director's statistics: three lines in the bottom-left corner, drawn
// from the glyph image the program carries, while the statistics flag is on.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TextTestSupport.h"
#include "director/FPSImages.h"
#include "renderer/Image.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"
#include "scene/Scene.h"
#include "sprites/Sprite.h"
#include "text/LabelAtlas.h"
#include "support/RendererTestAccess.h"

namespace ge::test {
namespace {

using StatisticsTest = TextTest;

// The pixels of rows [y0, y1) of the surface.
std::vector<uint8_t> rows(const std::vector<uint8_t>& all, int w, int y0, int y1) {
    return std::vector<uint8_t>(all.begin() + y0 * w * 4, all.begin() + y1 * w * 4);
}

bool hasInk(const std::vector<uint8_t>& pixels) {
    for (size_t i = 0; i < pixels.size(); i += 4) {
        if (pixels[i] > 128) return true;
    }
    return false;
}

TEST(StatisticsImageTest, TheGlyphImageHasItsLayout) {
    auto* image = new Image();
    ASSERT_TRUE(image->initWithImageData(ge_fps_images_png(), static_cast<ssize_t>(ge_fps_images_len())));
    EXPECT_EQ(image->getWidth(), 999);
    EXPECT_EQ(image->getHeight(), 54);
    // Ink only in rows 9 to 31 of the cells, and only in the 81 cells.
    const int w = image->getWidth();
    int inkedCells = 0;
    for (int cell = 0; cell < 83; ++cell) {
        bool inked = false;
        for (int y = 0; y < image->getHeight(); ++y) {
            for (int x = cell * 12; x < cell * 12 + 12 && x < w; ++x) {
                if (image->getData()[(y * w + x) * 4 + 3] == 0) continue;
                inked = true;
                EXPECT_GE(y, 9);
                EXPECT_LE(y, 31);
            }
        }
        if (inked) ++inkedCells;
    }
    EXPECT_EQ(inkedCells, 81);
    image->release();
}

TEST_F(StatisticsTest, LinesShowInTheCornerWhileTheFlagIsOn) {
    // Frames drawn in full: the calls shown are all the scene's.
    RendererTestAccess::setPartialRedraw(*director->getRenderer(), false);
    Scene* scene = runScene();
    Sprite* sprite = Sprite::create();
    sprite->setScale(3);
    sprite->setPosition(Vec2(60, 60));
    scene->addChild(sprite);
    pass();
    const std::vector<uint8_t> off = readAll();
    EXPECT_FALSE(hasInk(rows(off, kWidth, 0, 44)));

    director->setDisplayStats(true);
    for (int i = 0; i < 10; ++i) pass();
    const std::vector<uint8_t> on = readAll();
    EXPECT_TRUE(hasInk(rows(on, kWidth, 0, 22)));   // frame rate
    EXPECT_TRUE(hasInk(rows(on, kWidth, 22, 44)));  // draw calls

    // The draw-call line reads the scene's one call (not the lines' own), as a label of that
    // text over the same glyphs shows it.
    director->setDisplayStats(false);
    Texture2D* glyphs = director->getTextureCache()->getTextureForKey("/ge_fps_images");
    ASSERT_NE(glyphs, nullptr);
    LabelAtlas* calls = LabelAtlas::create();
    calls->setIgnoreContentScaleFactor(true);
    ASSERT_TRUE(calls->initWithString("GL calls:     1", glyphs, 12, 32, '.'));
    calls->setPosition(Vec2(0, 22));
    scene->addChild(calls);
    pass();
    // (Rows 22 and 44 are shared with the ink of the lines below and above.)
    EXPECT_EQ(rows(readAll(), kWidth, 23, 44), rows(on, kWidth, 23, 44));
}

}  // namespace
}  // namespace ge::test
