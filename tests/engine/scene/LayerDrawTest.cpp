// Colour and gradient layers: their corners and colours, and what they draw,
// read back on both buffer paths.
#include <gtest/gtest.h>

#include <cmath>

#include "gl/GLFunctions.h"
#include "renderer/GLProgram.h"
#include "scene/LayerColor.h"
#include "scene/LayerGradient.h"
#include "support/RenderTestSupport.h"

namespace ge::test {
namespace {

using LayerColorTest = RenderTest;

// Corners run bottom left, bottom right, top left, top right, the order of a triangle strip.
// Colours are held as floats, so an alpha of 128 becomes 128 / 255 = 0.502. Resizing and changing
// the opacity must both rewrite the stored corners without a draw.
TEST_F(LayerColorTest, CornersColoursAndBlendFollowTheColourAndSize) {
    LayerColor* layer = LayerColor::create(Color4B(255, 0, 0, 128), 100, 50);
    ASSERT_NE(layer, nullptr);
    const Vec2 corners[4] = {Vec2(0, 0), Vec2(100, 0), Vec2(0, 50), Vec2(100, 50)};
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(layer->getSquareVertices()[i].equals(corners[i])) << i;
        const Color4F& c = layer->getSquareColors()[i];
        EXPECT_FLOAT_EQ(c.r, 1.0f);
        EXPECT_FLOAT_EQ(c.g, 0.0f);
        EXPECT_NEAR(c.a, 0.502f, 0.001f);
    }
    EXPECT_EQ(layer->getBlendFunc(), BlendFunc::ALPHA_NON_PREMULTIPLIED);
    EXPECT_EQ(layer->getGLProgram(),
              GLProgramCache::getInstance()->getGLProgram("ShaderPositionColor_noMVP"));
    EXPECT_EQ(layer->getDescription(), "<LayerColor | Tag = -1>");

    layer->setContentSize(Size(10, 20));
    EXPECT_TRUE(layer->getSquareVertices()[3].equals(Vec2(10, 20)));
    layer->setOpacity(51);
    // 51 / 255 = 0.2; the opacity replaces the alpha of 128 given at creation.
    EXPECT_NEAR(layer->getSquareColors()[2].a, 0.2f, 1e-6f);

    // Without arguments: transparent black over the window, the same blend.
    LayerColor* plain = LayerColor::create();
    EXPECT_TRUE(plain->getContentSize().equals(Size(kWidth, kHeight)));
    EXPECT_EQ(plain->getSquareColors()[0], Color4F(0, 0, 0, 0));
    EXPECT_EQ(plain->getBlendFunc(), BlendFunc::ALPHA_NON_PREMULTIPLIED);
}

// The opacity multiplies each end's own alpha instead of replacing it: at 51 the opaque start
// becomes 0.2 and the end 128 / 255 × 0.2, about 0.1. The ratio between the ends is kept.
TEST_F(LayerColorTest, GradientOpacityScalesBothEnds) {
    LayerGradient* gradient = LayerGradient::create(Color4B(255, 0, 0, 255), Color4B(0, 0, 255, 128));
    ASSERT_NE(gradient, nullptr);
    EXPECT_EQ(gradient->getDescription(), "<LayerGradient | Tag = -1>");
    // Along (0, -1): corners 2 and 3 (the top) start, 0 and 1 end.
    EXPECT_NEAR(gradient->getSquareColors()[2].a, 1.0f, 1e-5f);
    EXPECT_NEAR(gradient->getSquareColors()[0].a, 128 / 255.0f, 1e-5f);
    gradient->setOpacity(51);
    EXPECT_NEAR(gradient->getSquareColors()[2].a, 0.2f, 1e-5f);
    EXPECT_NEAR(gradient->getSquareColors()[0].a, 128 / 255.0f * 0.2f, 1e-5f);
    // A zero vector leaves the plain colour everywhere.
    gradient->setVector(Vec2(0, 0));
    // The start colour is what remains, still scaled by the opacity of 51 set above.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(gradient->getSquareColors()[i], Color4F(1, 0, 0, 0.2f)) << i;
}

// Takes a bool parameter from the instantiation at the end, so each case that draws runs once per
// buffer path.
class LayerDrawTest : public RenderPathTest {};

TEST_P(LayerDrawTest, ColourLayerBlendsItsRectangleOverTheClear) {
    Scene* scene = runScene();
    LayerColor* layer = LayerColor::create(Color4B(255, 0, 0, 128), 32, 16);
    layer->setPosition(8, 8);
    scene->addChild(layer);
    pass();

    // With a source alpha of 128 / 255, red over opaque black gives 255 × 0.502 = 128. Alpha is
    // blended by the same factors: 128 × 0.502 + 255 × 0.498 = 191. The tolerance of 1 absorbs
    // rounding.
    EXPECT_TRUE(near(pixelAt(20, 12), RGBA{128, 0, 0, 191}, 1));
    EXPECT_TRUE(near(pixelAt(8, 8), RGBA{128, 0, 0, 191}, 1));
    // The layer covers columns 8 to 39 and rows 8 to 23, so 7, 40 and row 24 are the first pixels
    // outside it.
    EXPECT_EQ(pixelAt(7, 12), (RGBA{0, 0, 0, 255}));
    EXPECT_EQ(pixelAt(40, 12), (RGBA{0, 0, 0, 255}));
    EXPECT_EQ(pixelAt(20, 24), (RGBA{0, 0, 0, 255}));
    EXPECT_EQ(renderer->getDrawnBatches(), 1);
    EXPECT_EQ(renderer->getDrawnVertices(), 4);
    EXPECT_EQ(gl().GetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// Corner pixels of a window-sized gradient from red to blue.
TEST_P(LayerDrawTest, GradientCornersFollowTheVector) {
    struct Case {
        Vec2 along;
        RGBA bottomLeft, topLeft, bottomRight, topRight;
    };
    // The vector points from the start colour to the end colour. Along (1, 1) the bottom left is
    // the start and the top right the end; the other two corners lie halfway, where red and blue
    // are both about 127.5.
    const Case cases[] = {
        {Vec2(0, -1), kBlue, kRed, kBlue, kRed},
        {Vec2(1, 0), kRed, kRed, kBlue, kBlue},
        {Vec2(1, 1), kRed, {128, 0, 127, 255}, {128, 0, 127, 255}, kBlue},
    };
    Scene* scene = runScene();
    LayerGradient* gradient = LayerGradient::create(Color4B(255, 0, 0, 255), Color4B(0, 0, 255, 255));
    scene->addChild(gradient);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.along.x << ", " << c.along.y);
        // One gradient serves all the cases, so each new vector must recompute the corner colours
        // of a layer that has already been drawn.
        gradient->setVector(c.along);
        pass();
        // Pixel centres sit half a pixel in, so the ends are a few steps off.
        EXPECT_TRUE(near(pixelAt(0, 0), c.bottomLeft, 6)) << testing::PrintToString(pixelAt(0, 0));
        EXPECT_TRUE(near(pixelAt(0, kHeight - 1), c.topLeft, 6));
        EXPECT_TRUE(near(pixelAt(kWidth - 1, 0), c.bottomRight, 6));
        EXPECT_TRUE(near(pixelAt(kWidth - 1, kHeight - 1), c.topRight, 6));
    }
}

INSTANTIATE_TEST_SUITE_P(BufferPaths, LayerDrawTest, ::testing::Bool(), bufferPathName);

}  // namespace
}  // namespace ge::test
