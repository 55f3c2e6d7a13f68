// A translucent picture of black ink, as the resource tool writes it (grey
// and alpha, read as AI88), draws over the game exactly as the same picture
// written as RGBA does: the same pixels, the surface's alpha included, at
// 1:1, scaled and turned; the same drawn part for the partial redraw; in half
// the texture bytes.
#include <gtest/gtest.h>

#include <cairo.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "Canvas.h"
#include "PictureFile.h"
#include "Sheet.h"
#include "director/Director.h"
#include "platform/linux/window/PlatformImageView.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"
#include "support/RenderTestSupport.h"

namespace art {
namespace {

namespace fs = std::filesystem;
using PF = ge::Texture2D::PixelFormat;

constexpr int kW = 56, kH = 60;

// A dark rounded corner with a soft shadow (every alpha from 0 to 255) at
// the top-left; the rest clear.
Picture blackCorner() {
    Canvas c(kW, kH);
    cairo_t* cr = c.cr();
    fillRadial(cr, 12, 14, 18, rgb(0, 0, 0, 0.9), rgb(0, 0, 0, 0));
    cairo_new_path(cr);
    cairo_move_to(cr, 0, 0);
    cairo_line_to(cr, 15, 0);
    cairo_arc_negative(cr, 15, 15, 15, -M_PI / 2, M_PI);
    cairo_close_path(cr);
    fill(cr, rgb(0, 0, 0));
    return c.picture();
}

class OverlayPictureTest : public ge::test::RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        fs::create_directories(folder);
    }
    void TearDown() override {
        fs::remove_all(folder);
        RenderTest::TearDown();
    }

    // The surface after the view (when given) draws into `box` over a
    // coloured ground.
    std::vector<uint8_t> drawn(ge::PlatformImageView* view, const ge::Rect& box) {
        ge::gl().ClearColor(0.8f, 0.5f, 0.25f, 1.0f);
        ge::gl().Clear(GL_COLOR_BUFFER_BIT);
        if (view) view->drawInSurface(box, kWidth, kHeight);
        return readAll();
    }

    const fs::path folder = fs::path(GE_BINARY_DIR) / "test_overlay_picture";
};

TEST_F(OverlayPictureTest, BlackInkAsGreyAndAlphaDrawsAsItsRgbaPictureInHalfTheBytes) {
    const Picture picture = blackCorner();
    const std::string greyPath = (folder / "grey.png").string(), rgbaPath = (folder / "rgba.png").string();
    TextureReport report;
    ASSERT_TRUE(writePicture(greyPath, picture, &report));
    EXPECT_EQ(formatName(report.choice.format), std::string("AI88"));
    EXPECT_EQ(report.textureBytes, size_t(kW * kH * 2));
    ASSERT_TRUE(writePng(rgbaPath, picture));  // as the picture was written before

    // The game's default for its own pictures, which the views do not take.
    ge::Texture2D::setDefaultAlphaPixelFormat(PF::RGBA8888);
    ge::PlatformImageView* grey = ge::PlatformImageView::create(greyPath, ge::Rect());
    ge::PlatformImageView* rgba = ge::PlatformImageView::create(rgbaPath, ge::Rect());
    const std::vector<uint8_t> ground = drawn(nullptr, ge::Rect());

    const struct {
        float degrees;
        ge::Rect box;  // surface pixels, y down
    } cases[] = {
        {0, ge::Rect(4, 2, kW, kH)},                    // 1:1
        {90, ge::Rect(0, 2, kH * 1.05f, kW * 1.05f)},   // larger, a quarter turn
        {180, ge::Rect(11, 9, kW * 0.7f, kH * 0.7f)},   // smaller, upside down
        {270, ge::Rect(5, 1, kH * 0.95f, kW * 1.1f)},   // stretched
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.degrees);
        grey->setRotation(c.degrees);
        rgba->setRotation(c.degrees);
        const std::vector<uint8_t> expected = drawn(rgba, c.box);
        EXPECT_NE(expected, ground);
        EXPECT_EQ(drawn(grey, c.box), expected);
        const ge::Rect part = rgba->drawnPart(c.box);
        EXPECT_LT(part.size.width * part.size.height, c.box.size.width * c.box.size.height);
        EXPECT_TRUE(grey->drawnPart(c.box).equals(part));
    }

    EXPECT_EQ(ge::Texture2D::getDefaultAlphaPixelFormat(), PF::RGBA8888);
    ge::TextureCache* cache = ge::Director::getInstance()->getTextureCache();
    ge::Texture2D* greyTexture = cache->getTextureForKey(greyPath);
    ge::Texture2D* rgbaTexture = cache->getTextureForKey(rgbaPath);
    ASSERT_TRUE(greyTexture && rgbaTexture);
    EXPECT_EQ(greyTexture->getPixelFormat(), PF::AI88);
    EXPECT_EQ(greyTexture->getUploadedBytes() * 2, rgbaTexture->getUploadedBytes());
}

}  // namespace
}  // namespace art
