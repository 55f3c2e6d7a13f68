// The panel base: its width and close button for each shape of the visible
// area, the font-size rule, sliding in and out over panel masks (two panels
// stacked), and the close button.
#include <gtest/gtest.h>

#include <cstdlib>

#include "ScreenTestSupport.h"
#include "director/Director.h"
#include "base/RefPtr.h"
#include "common/Localization.h"
#include "panels/BaseBanner.h"
#include "files/FileUtils.h"
#include "platform/GLView.h"
#include "scene/Layer.h"
#include "scenes/BaseScene.h"
#include "text/Label.h"
#include "ui/Button.h"

namespace {

// Checks the layout, font scaling, slide and close button of BaseBanner through a subclass that
// adds nothing but create(). The fixture loads the sheets but leaves scene null, so a test must
// assign it from runScreen before calling open(), which puts the panel on that screen's banner
// layer. The slide tests then advance time with run() and compare the panel's place, its parent
// and the screen's banner count.
class TestBanner : public BaseBanner {
public:
    static TestBanner* create() {
        auto* banner = new TestBanner();
        if (!banner->init()) {
            delete banner;
            return nullptr;
        }
        banner->autorelease();
        return banner;
    }
};

class BaseBannerTest : public game_test::ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        // A failed ASSERT in the base SetUp leaves only that function, so this stops the sheets
        // from being loaded on a broken set-up.
        if (HasFatalFailure()) return;
        loadSheets({"setting_banner", "buttons_2"});
    }
    // A panel on the running screen's banner layer, shown; held by the test.
    ge::RefPtr<TestBanner> open() {
        // The RefPtr keeps the panel alive after hide() takes it off the layer, so a test can
        // still ask for its parent and get null.
        ge::RefPtr<TestBanner> banner = TestBanner::create();
        scene->getBannerLayer()->addChild(banner.get());
        banner->show();
        return banner;
    }
    ge::Node* closeButton(BaseBanner* banner) { return banner->getPanel()->getChildByTag(BaseBanner::CLOSE_BUTTON_TAG); }
    // The button's centre in its own space, converted through its parents. It follows the panel's
    // present place, so take it after the slide has ended.
    ge::Vec2 closeButtonOnScreen(BaseBanner* banner) {
        ge::Node* button = closeButton(banner);
        return button->convertToWorldSpace(ge::Vec2(button->getContentSize().width / 2, button->getContentSize().height / 2));
    }

    BaseScene* scene = nullptr;
};

TEST_F(BaseBannerTest, WidthAndCloseButtonFollowTheShapeOfTheVisibleArea) {
    // The rows pin the limits too: 1500/1000 = 1.5 gives 820, while 1.4 and 1.6 themselves give
    // 890; 1.7 still gives 890 and 1.775 gives 720.
    const struct {
        float width, height;  // the visible area
        float bannerWidth;
        ge::Vec2 close;
    } cases[] = {
        {1022, 1363, 890, {-67, 1217}},  // r 1.334
        {1000, 1500, 820, {-15, 1227}},  // 1.5
        {1000, 1775, 720, {67, 1242}},   // 1.775
        {1000, 1600, 890, {-67, 1217}},  // exactly 1.6
        {1000, 1700, 890, {-67, 1217}},  // exactly 1.7
        {1000, 1400, 890, {-67, 1217}},  // exactly 1.4
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.height / c.width);
        ge::GLView* view = director->getOpenGLView();
        view->setFrameSize(c.width, c.height);
        // Frame and design size are equal, so NO_BORDER crops nothing and the visible area is the
        // row's size. It must be set before create(), as the panel is measured right after it.
        view->setDesignResolutionSize(c.width, c.height, ge::ResolutionPolicy::NO_BORDER);
        TestBanner* banner = TestBanner::create();
        ASSERT_NE(banner, nullptr);
        EXPECT_EQ(banner->getContentSize().width, c.bannerWidth);
        EXPECT_EQ(banner->getContentSize().height, 1363);
        ASSERT_NE(closeButton(banner), nullptr);
        EXPECT_EQ(closeButton(banner)->getPosition().x, c.close.x);
        EXPECT_EQ(closeButton(banner)->getPosition().y, c.close.y);
        // Half the width less 10: 435 for 890, 400 for 820, 350 for 720.
        EXPECT_EQ(banner->getPanel()->getPosition().x, c.bannerWidth / 2 - 10);
        EXPECT_EQ(banner->getPosition().x, c.width) << "waits off screen to the right";
    }
}

TEST_F(BaseBannerTest, ScaledFontSizeIsTheTablesPercentTruncated) {
    const struct {
        const char* table;
        int size;
        int expected;
    } cases[] = {
        {R"({"font_size_diff": "90"})", 40, 36},
        {R"({"font_size_diff": "115"})", 100, 114},  // 100 x 1.15 is just below 115
        {R"({"font_size_diff": "100"})", 77, 77},
        {R"({"font_size_diff": "big"})", 100, 0},
        {R"({"other": "1"})", 100, 0},  // the key itself reads as 0
    };
    ge::FileUtils* files = ge::FileUtils::getInstance();
    std::vector<std::string> paths = files->getSearchPaths();
    paths.insert(paths.begin(), folder.path());
    files->setSearchPaths(paths);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.table);
        folder.write("localizable_en", c.table);
        // Drops the table loaded for the previous row, so that the next lookup reads the file just
        // written instead of the old percent.
        ge::Localization::destroyInstance();
        EXPECT_EQ(scaledFontSize(c.size), c.expected);
    }
}

TEST_F(BaseBannerTest, PanelsSlideInOverMasksAndOutOnceEach) {
    scene = runScreen(BaseScene::create());
    ge::RefPtr<TestBanner> first = open();
    EXPECT_EQ(scene->getBannerCount(), 1);
    EXPECT_EQ(sounds.count("banner.mp3"), 1);
    EXPECT_EQ(first->getPosition().x, 1022);
    run(0.15f);
    EXPECT_LT(first->getPosition().x, 1022);
    run(0.2f);
    // Its right edge on the right edge of the visible area.
    const float shown = 1022 - (1022 - director->getVisibleSize().width) / 2 - 890;
    // With all 1022 visible, x is 1022 - 0 - 890 = 132. With 900 visible, 61 is cut on each side
    // and x is 1022 - 61 - 890 = 71.
    EXPECT_FLOAT_EQ(first->getPosition().x, shown);
    EXPECT_EQ(first->getPosition().y, 0);
    ASSERT_NE(first->getTitle(), nullptr);

    ge::RefPtr<TestBanner> second = open();
    EXPECT_EQ(scene->getBannerCount(), 2);
    run(0.35f);
    second->hide(true);
    EXPECT_EQ(scene->getBannerCount(), 1) << "the mask goes when the slide begins";
    EXPECT_EQ(second->getParent(), scene->getBannerLayer());
    run(0.35f);
    EXPECT_EQ(second->getParent(), nullptr);
    EXPECT_EQ(first->getParent(), scene->getBannerLayer());

    // No frame runs before the checks, so without a slide the mask and the panel must both go
    // inside hide().
    first->hide(false);
    EXPECT_FALSE(scene->hasBanner());
    EXPECT_EQ(first->getParent(), nullptr) << "removed at once";
    EXPECT_TRUE(scene->getContentLayer()->isVisible());
}

TEST_F(BaseBannerTest, TheCloseButtonClicksOnTouchAndClosesOnRelease) {
    scene = runScreen(BaseScene::create());
    ge::RefPtr<TestBanner> banner = open();
    run(0.35f);
    const ge::Vec2 button = closeButtonOnScreen(banner.get());

    touchDown(button);
    EXPECT_EQ(sounds.count("button_0.mp3"), 1);
    // The click has already sounded on touch, but a release 300 below the button must not close
    // the panel.
    touchMove(button + ge::Vec2(0, -300));
    touchUp(button + ge::Vec2(0, -300));  // dragged off: cancelled
    run(0.1f);
    EXPECT_TRUE(scene->hasBanner());

    tap(button);
    EXPECT_EQ(sounds.count("button_0.mp3"), 2);
    EXPECT_FALSE(scene->hasBanner()) << "already while it slides out";
    EXPECT_EQ(banner->getParent(), scene->getBannerLayer());
    run(0.35f);
    EXPECT_EQ(banner->getParent(), nullptr);
}

// A plain Scene has no banner layer or mask count, so show() and hide() must slide and remove the
// panel without them.
TEST_F(BaseBannerTest, OutsideAGameScreenThePanelStillSlides) {
    ge::Scene* plain = runScreen(ge::Scene::create());
    ge::RefPtr<TestBanner> banner = TestBanner::create();
    plain->addChild(banner.get());
    banner->show();
    run(0.35f);
    EXPECT_LT(banner->getPosition().x, 1022);
    banner->hide(true);
    run(0.35f);
    EXPECT_EQ(banner->getParent(), nullptr);
}

}  // namespace
