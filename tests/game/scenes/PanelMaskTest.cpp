// Panel masks: their names, when the blurred picture appears and hides the
// screen, what a second mask blurs, popping, and a mask popped before its
// picture was read.
#include <gtest/gtest.h>

#include "ScreenTestSupport.h"
#include "director/Director.h"
#include "base/RefPtr.h"
#include "renderer/GLProgramStateCache.h"
#include "renderer/Image.h"
#include "sprites/RenderTexture.h"
#include "renderer/TextureCache.h"
#include "scene/Layer.h"
#include "scene/LayerColor.h"
#include "scenes/BaseScene.h"
#include "scenes/GaussianBlurMask.h"
#include "sprites/Sprite.h"

namespace {

class PanelMaskTest : public game_test::ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        if (HasFatalFailure()) return;
        scene = runScreen(BaseScene::create());
        // A white square on black, low on the screen (a picture upside down
        // would show): (311, 300) to (711, 700).
        ge::LayerColor* square = ge::LayerColor::create(ge::Color4B(255, 255, 255, 255), 400, 400);
        square->setPosition(311, 300);
        scene->getContentLayer()->addChild(square);
    }

    ge::Texture2D* cached(const std::string& key) const {
        return director->getTextureCache()->getTextureForKey(key);
    }
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (GaussianBlurMask* mask : scene->getBannerMasks()) out.push_back(mask->getTextureKey());
        return out;
    }
    int red(const ge::Vec2& point) const { return pixelAtDesign(point)[0]; }

    // The mask's blurred picture at full size: the red channel of each point
    // of a row (y fixed) or a column (x fixed).
    std::vector<int> profile(GaussianBlurMask* mask, bool row, int fixed) {
        ge::RefPtr<ge::RenderTexture> target = ge::RenderTexture::create(1022, 1363);
        ge::Sprite* picture = ge::Sprite::createWithTexture(mask->getPicture()->getTexture());
        picture->setAnchorPoint(ge::Vec2(0, 0));
        target->beginWithClear(0, 0, 0, 1);
        picture->visit();
        target->end();
        frame();
        ge::Image* image = target->newImage(true);
        std::vector<int> values;
        const int length = row ? 1022 : 1363;
        for (int i = 0; i < length; ++i) {
            const int x = row ? i : fixed;
            const int yFromTop = 1362 - (row ? fixed : i);
            values.push_back(image->getData()[(yFromTop * 1022 + x) * 4]);
        }
        image->release();
        return values;
    }

    BaseScene* scene = nullptr;
};

TEST_F(PanelMaskTest, TheBlurredPictureHidesTheScreenFromTheNextFrame) {
    const ge::Vec2 inside(511, 500), outside(100, 100);
    EXPECT_FALSE(scene->hasBanner());
    scene->pushBannerMask(-1);
    EXPECT_TRUE(scene->hasBanner()) << "before the picture exists";
    EXPECT_EQ(scene->getBannerCount(), 1);
    EXPECT_EQ(names(), std::vector<std::string>{"banner_mask_0"});
    GaussianBlurMask* mask = scene->getBannerMasks().front();
    EXPECT_EQ(mask->getPicture(), nullptr);
    EXPECT_TRUE(scene->getContentLayer()->isVisible());

    frame();
    ASSERT_NE(mask->getPicture(), nullptr);
    EXPECT_EQ(mask->getPicture()->getTexture(), cached("banner_mask_0"));
    EXPECT_FALSE(scene->getContentLayer()->isVisible());
    // The picture under black of alpha 64: white shows as 191.
    EXPECT_NEAR(red(inside), 191, 2);
    EXPECT_NEAR(red(outside), 0, 2);

    // Blurred both ways: a soft edge of a few points, flat away from it.
    for (const bool row : {true, false}) {
        SCOPED_TRACE(row ? "across the left edge" : "across the bottom edge");
        const std::vector<int> values = profile(mask, row, row ? 500 : 511);
        const int edge = row ? 311 : 300;
        EXPECT_NEAR(values[edge - 20], 0, 1);
        EXPECT_NEAR(values[edge + 20], 255, 1);
        EXPECT_GT(values[edge - 2], 5);
        EXPECT_LT(values[edge + 1], 250);
        for (int i = edge - 10; i < edge + 10; ++i) EXPECT_LE(values[i], values[i + 1] + 1) << i;
    }
}

TEST_F(PanelMaskTest, ASecondMaskBlursTheFirstAndPoppingShowsTheScreenAgain) {
    const ge::Vec2 inside(511, 500);
    scene->pushBannerMask(-1);
    frame();
    scene->pushBannerMask(-1);
    EXPECT_EQ(names(), (std::vector<std::string>{"banner_mask_0", "banner_mask_1"}));
    frame();
    // The hidden screen counts as nothing: the second picture is the first
    // mask, darkened once more.
    EXPECT_NEAR(red(inside), 143, 3);
    EXPECT_FALSE(scene->getContentLayer()->isVisible());

    scene->popBannerMask();
    EXPECT_EQ(scene->getBannerCount(), 1);
    EXPECT_TRUE(scene->getContentLayer()->isVisible()) << "shown again, behind the first mask";
    EXPECT_EQ(cached("banner_mask_1"), nullptr);
    frame();
    EXPECT_NEAR(red(inside), 191, 2);

    scene->popBannerMask();
    EXPECT_FALSE(scene->hasBanner());
    EXPECT_EQ(cached("banner_mask_0"), nullptr);
    frame();
    EXPECT_EQ(red(inside), 255);

    scene->popBannerMask();  // nothing to pop
    EXPECT_FALSE(scene->hasBanner());
    scene->pushBannerMask(-1);
    EXPECT_EQ(names(), std::vector<std::string>{"banner_mask_0"}) << "numbered from 0 again";
    frame();
    EXPECT_NE(cached("banner_mask_0"), nullptr);
}

TEST_F(PanelMaskTest, OpeningPanelsAgainAndAgainKeepsNoProgramsBehind) {
    scene->pushBannerMask(-1);
    frame();
    scene->popBannerMask();
    frame();
    const std::ptrdiff_t states = ge::GLProgramStateCache::getInstance()->size();
    for (int i = 0; i < 3; ++i) {
        scene->pushBannerMask(-1);
        frame();
        scene->popBannerMask();
        frame();
    }
    EXPECT_EQ(ge::GLProgramStateCache::getInstance()->size(), states);
}

TEST_F(PanelMaskTest, AMaskPoppedBeforeItsPictureWasReadNeverReadsIt) {
    scene->pushBannerMask(-1);
    scene->pushBannerMask(-1);
    scene->popBannerMask();  // the second, in the frame it was pushed
    frame();
    EXPECT_EQ(scene->getBannerCount(), 1);
    EXPECT_NE(cached("banner_mask_0"), nullptr);
    EXPECT_EQ(cached("banner_mask_1"), nullptr);
    EXPECT_FALSE(scene->getContentLayer()->isVisible()) << "the first mask's picture is up";

    scene->popBannerMask();
    scene->pushBannerMask(-1);
    scene->popBannerMask();
    frame();
    frame();
    EXPECT_FALSE(scene->hasBanner());
    EXPECT_EQ(cached("banner_mask_0"), nullptr);
    EXPECT_TRUE(scene->getContentLayer()->isVisible());
    EXPECT_EQ(red(ge::Vec2(511, 500)), 255);
}

}  // namespace
