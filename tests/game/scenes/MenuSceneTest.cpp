// The menu: its three buttons reach the arena, the credits and the settings
// panel (a click when a touch begins, the action when it ends on the
// button); the layout by the screen's shape; the sea sound; its picture.
#include <gtest/gtest.h>

#include "GameScreenTest.h"
#include "ReferenceScreenshot.h"
#include "TestScreens.h"
#include "panels/SettingBanner.h"
#include "platform/GLView.h"
#include "scene/Layer.h"
#include "scenes/CreditScene.h"
#include "scenes/MenuScene.h"

namespace screens_test {
namespace {

class MenuSceneTest : public GameScreenTest {
protected:
    void SetUp() override {
        GameScreenTest::SetUp();
        if (HasFatalFailure()) return;
        load(kMenuResources);
        loadSheets({"setting_banner", "buttons_2"});
        BaseScene::setScreen<scene_test::ArenaScreen>(GameScreen::ARENA);
    }
    SettingBanner* panelOf(BaseScene* scene) const {
        for (ge::Node* child : scene->getBannerLayer()->getChildren()) {
            if (auto* panel = dynamic_cast<SettingBanner*>(child)) return panel;
        }
        return nullptr;
    }
};

TEST_F(MenuSceneTest, TheThreeButtonsReachTheirScreensAndThePanel) {
    load(kCreditResources);
    // The arena's button.
    MenuScene* menu = showScreen(MenuScene::create());
    touchDown(ge::Vec2(608, 688));
    EXPECT_EQ(sounds.count("button_0.mp3"), 1) << "the click comes when the touch begins";
    EXPECT_FALSE(menu->isChangingScene());
    touchUp(ge::Vec2(608, 688));
    EXPECT_NE(runUntilScreen<scene_test::ArenaScreen>(2.0f), nullptr);

    // The credits' button.
    menu = showScreen(MenuScene::create());
    tap(ge::Vec2(811, 196));
    EXPECT_NE(runUntilScreen<CreditScene>(2.0f), nullptr);

    // The settings' button opens the panel over the menu.
    menu = showScreen(MenuScene::create());
    tap(ge::Vec2(374, 375));
    run(0.5f, 0.1f);
    EXPECT_EQ(running<MenuScene>(), menu);
    EXPECT_NE(panelOf(menu), nullptr);
    EXPECT_TRUE(menu->hasBanner());

    // A touch that ends beside the button does nothing but click.
    menu = showScreen(MenuScene::create());
    sounds.effects.clear();
    touchDown(ge::Vec2(608, 688));
    touchMove(ge::Vec2(100, 1300));
    touchUp(ge::Vec2(100, 1300));
    run(0.5f, 0.1f);
    EXPECT_EQ(running<MenuScene>(), menu);
    EXPECT_FALSE(menu->isChangingScene());
    EXPECT_EQ(sounds.count("button_0.mp3"), 1);
}

TEST_F(MenuSceneTest, TheCreditsButtonAndTheTitleFollowTheScreensShape) {
    struct Case {
        float width, height;  // the window, in pixels
        ge::Vec2 credits, title;
        float titleScale;
    };
    const Case cases[] = {
        {240, 320, {811, 196}, {518, 1172}, 1.1f},  // 1.33
        {240, 348, {811, 196}, {518, 1172}, 1.1f},  // 1.45
        {200, 320, {771, 196}, {516, 1173}, 1.0f},  // 1.6
        {200, 355, {739, 196}, {518, 1172}, 0.9f},  // 1.775
    };
    ge::GLView* view = director->getOpenGLView();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.height / c.width);
        view->setFrameSize(c.width, c.height);
        view->setDesignResolutionSize(kDesignWidth, kDesignHeight, ge::ResolutionPolicy::NO_BORDER);
        MenuScene* menu = MenuScene::create();
        ASSERT_NE(menu, nullptr);
        const ge::Node* credits = menu->getContentLayer()->getChildByTag(MenuScene::CREDIT_TAG);
        ASSERT_NE(credits, nullptr);
        EXPECT_TRUE(credits->getPosition().equals(c.credits));
        EXPECT_TRUE(menu->getTitle()->getPosition().equals(c.title));
        EXPECT_FLOAT_EQ(menu->getTitle()->getScale(), c.titleScale);
        menu->cleanup();  // never shown: its actions go now, not with the director
    }
}

TEST_F(MenuSceneTest, TheSeaSoundLoopsWhileTheMenuIsShown) {
    MenuScene* menu = showScreen(MenuScene::create());
    ASSERT_EQ(sounds.effects, std::vector<std::string>{"sea_0.mp3"});
    const std::uint32_t sea = 1;  // the recorder's first id
    showScreen(BaseScene::create());
    EXPECT_EQ(sounds.stopped, std::vector<std::uint32_t>{sea});
    (void)menu;
    showScreen(MenuScene::create());
    EXPECT_EQ(sounds.count("sea_0.mp3"), 2);
}

TEST_F(MenuSceneTest, ThePictureOfTheMenu) {
    showScreen(MenuScene::create());
    run(1.0f, 0.25f);
    EXPECT_TRUE(game_test::matchesReference("menu_1.0s", screenshot(), kWidth, kHeight));
}

}  // namespace
}  // namespace screens_test
