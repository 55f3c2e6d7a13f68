// The credits: the content scrolls on its own and starts again from the top;
// its buttons open the makers' pages and the store pages (recorded here, not
// launched), replay the intro video and go back to the menu; the music once
// the scene change has ended; the layout by the screen's shape; its picture.
#include <gtest/gtest.h>

#include <functional>

#include "GameScreenTest.h"
#include "ReferenceScreenshot.h"
#include "TestScreens.h"
#include "desktop/NativeIOS_objc.h"
#include "platform/GLView.h"
#include "scene/Layer.h"
#include "scenes/CreditScene.h"
#include "ui/Layout.h"
#include "ui/ZVKTableView.h"

namespace screens_test {
namespace {

class CreditSceneTest : public GameScreenTest {
protected:
    void SetUp() override {
        GameScreenTest::SetUp();
        if (HasFatalFailure()) return;
        load(kCreditResources);
        BaseScene::setScreen<scene_test::MenuScreen>(GameScreen::MENU);
        BaseScene::setScreen<scene_test::GuideScreen>(GameScreen::GUIDE);
        NativeIOS_objc::sharedNative()->setUrlOpener([this](const std::string& url, std::string*) {
            opened.push_back(url);
            return true;
        });
    }
    void TearDown() override {
        NativeIOS_objc::sharedNative()->setUrlOpener(nullptr);
        GameScreenTest::TearDown();
    }
    // The credits, reached through the scene change.
    CreditScene* showCredits() {
        showScreen(BaseScene::create())->goCredit();
        return runUntilScreen<CreditScene>(2.0f, 0.05f);
    }
    // The node of the tag inside the table's cells.
    static ge::Node* findInTable(ge::Node* node, int tag) {
        for (ge::Node* child : node->getChildren()) {
            if (child->getTag() == tag && dynamic_cast<ge::ui::Widget*>(child)) return child;
            if (ge::Node* found = findInTable(child, tag)) return found;
        }
        return nullptr;
    }
    // The centre of a node in design points.
    static ge::Vec2 centreOf(const ge::Node* node) {
        const ge::Size& size = node->getContentSize();
        return node->convertToWorldSpace(ge::Vec2(size.width / 2, size.height / 2));
    }
    // The table's top edge in its inner container's space moves up by the
    // scroll; how far the content has risen.
    static float risen(ge::ui::ZVKTableView* table) { return table->getInnerContainer()->getPosition().y; }

    std::vector<std::string> opened;
};

TEST_F(CreditSceneTest, TheContentRisesSteadilyAndStartsAgainFromTheTop) {
    CreditScene* credits = showCredits();
    ASSERT_NE(credits, nullptr);
    ge::ui::ZVKTableView* table = credits->getTable();
    ASSERT_NE(table, nullptr);
    const float start = risen(table);
    run(1.0f, 0.1f);
    EXPECT_NEAR(risen(table) - start, CreditScene::SCROLL_SPEED, 2.0f) << "80 points a second";
    // The content: an empty stretch of the table's height, 2250 points of
    // rows, another stretch; it rises until its end shows, 3150 points.
    EXPECT_FLOAT_EQ(table->getInnerContainerSize().height, 900 + 2250 + 900);
    // It starts with the first row in the middle of the view.
    float highest = risen(table);
    bool restarted = false;
    for (int i = 0; i < 100 && !restarted; ++i) {
        run(0.5f, 0.5f);
        restarted = risen(table) < highest;
        highest = std::max(highest, risen(table));
    }
    ASSERT_TRUE(restarted);
    // Back at the top: the whole length lies ahead again.
    const float top = risen(table);
    EXPECT_NEAR(highest - top, 3150, 41);
    run(2.0f, 0.1f);
    EXPECT_NEAR(risen(table) - top, 2 * CreditScene::SCROLL_SPEED, 2.0f);
}

TEST_F(CreditSceneTest, TheButtonsOpenTheirPagesOrScreens) {
    CreditScene* credits = showCredits();
    ASSERT_NE(credits, nullptr);
    EXPECT_EQ(sounds.music, std::vector<std::string>{"bg_music_0.mp3"}) << "once the change has ended";
    ge::ui::ZVKTableView* table = credits->getTable();
    const ge::Rect visible = table->getBoundingBox();
    const struct {
        int tag;
        std::string url;
    } links[] = {
        {CreditScene::FACEBOOK_TAG, CreditLinks::FACEBOOK_PAGE},
        {CreditScene::WEIBO_TAG, CreditLinks::WEIBO_PAGE},
        {CreditScene::WEB_SITE_TAG, CreditLinks::WEB_SITE},
        {CreditScene::RATE_TAG, NativeIOS_objc::storePageUrl(CreditLinks::GAME_STORE_ID)},
        {CreditScene::OTHER_GAME_TAG, NativeIOS_objc::storePageUrl(CreditLinks::OTHER_GAME_STORE_ID)},
    };
    for (const auto& link : links) {
        SCOPED_TRACE(link.url);
        ge::Node* button = findInTable(table, link.tag);
        ASSERT_NE(button, nullptr);
        // Wait for the scroll to bring the button into the middle of the view.
        ASSERT_TRUE(runUntil(
            [&] {
                const ge::Vec2 centre = centreOf(button);
                return centre.y > visible.getMinY() + 150 && centre.y < visible.getMaxY() - 150;
            },
            60.0f, 0.1f));
        opened.clear();
        tap(centreOf(button));
        EXPECT_EQ(opened, std::vector<std::string>{link.url});
    }
    EXPECT_FALSE(credits->isChangingScene());

    tap(ge::Vec2(176, 226));  // the video button
    EXPECT_NE(runUntilScreen<scene_test::GuideScreen>(2.0f), nullptr);
    EXPECT_EQ(sounds.count("button_0.mp3"), 6);

    credits = showCredits();
    sounds.stopped.clear();
    tap(ge::Vec2(175, 1218));  // back
    EXPECT_NE(runUntilScreen<scene_test::MenuScreen>(2.0f), nullptr);
    EXPECT_EQ(sounds.stopped.size(), 1u) << "the sea sound stops with the credits";
}

TEST_F(CreditSceneTest, TheButtonsFollowTheScreensShape) {
    struct Case {
        float width, height;  // the window, in pixels
        ge::Vec2 back, video;
    };
    const Case cases[] = {
        {240, 320, {175, 1218}, {176, 226}},  // 1.33
        {240, 360, {172, 1218}, {176, 226}},  // 1.5
        {200, 330, {175, 1218}, {176, 226}},  // 1.65
        {200, 355, {225, 1216}, {254, 196}},  // 1.775
    };
    ge::GLView* view = director->getOpenGLView();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.height / c.width);
        view->setFrameSize(c.width, c.height);
        view->setDesignResolutionSize(kDesignWidth, kDesignHeight, ge::ResolutionPolicy::NO_BORDER);
        CreditScene* credits = CreditScene::create();
        ASSERT_NE(credits, nullptr);
        const ge::Node* back = credits->getContentLayer()->getChildByTag(CreditScene::BACK_TAG);
        const ge::Node* video = credits->getContentLayer()->getChildByTag(CreditScene::VIDEO_TAG);
        ASSERT_TRUE(back && video);
        EXPECT_TRUE(back->getPosition().equals(c.back));
        EXPECT_TRUE(video->getPosition().equals(c.video));
        credits->cleanup();  // never shown: its actions go now, not with the director
    }
}

TEST_F(CreditSceneTest, PicturesOfTheCredits) {
    showCredits();
    run(10.0f, 0.5f);
    EXPECT_TRUE(game_test::matchesReference("credits_10s", screenshot(), kWidth, kHeight));
    run(10.0f, 0.5f);
    EXPECT_TRUE(game_test::matchesReference("credits_20s", screenshot(), kWidth, kHeight));
}

}  // namespace
}  // namespace screens_test
