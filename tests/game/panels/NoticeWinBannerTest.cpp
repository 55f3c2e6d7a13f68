// The star notice: the number with its star centred under the first line,
// the mask it pushes (below everything when it is the screen's first, over
// another panel's otherwise), what close leaves and calls, and dismiss.
#include <gtest/gtest.h>

#include "ArenaTestSupport.h"
#include "base/RefPtr.h"
#include "panels/NoticeWinBanner.h"
#include "scene/Layer.h"
#include "scenes/GaussianBlurMask.h"

namespace {

// Fixture for a notice that shares the scene's stack of banner masks with other panels. The tests
// read getBannerCount() as the number of masks on that stack, and some push or pop one themselves
// to set the scene.
class NoticeWinBannerTest : public game_test::ArenaTest {
protected:
    void SetUp() override {
        ArenaTest::SetUp();
        if (HasFatalFailure()) return;
        scene = runScreen(BaseScene::create());
    }
    std::vector<std::string> sheets() const override { return {"notice_win_banner", "buttons_3"}; }
    NoticeWinBanner* open(int stars, NoticeWinBanner::Callback callback) {
        NoticeWinBanner* notice = NoticeWinBanner::create(stars, std::move(callback));
        EXPECT_NE(notice, nullptr);
        // Order 1 keeps the notice above its mask, which stands at -1 or 0 in these tests.
        scene->getBannerLayer()->addChild(notice, 1);
        notice->show();
        return notice;
    }
    void pressOk(NoticeWinBanner* notice) {
        ge::Node* ok = notice->getChildByTag(NoticeWinBanner::OK_TAG);
        ASSERT_NE(ok, nullptr);
        tap(game_test::centerOf(ok));
    }

    BaseScene* scene = nullptr;
};

TEST_F(NoticeWinBannerTest, TheStarsStandCentredWithTheirIcon) {
    NoticeWinBanner* notice = open(12345, nullptr);
    run(0.4f, 0.1f);
    // The notice grows when shown, so its scale is checked after the opening has run.
    EXPECT_FLOAT_EQ(notice->getScale(), 1.0f);
    ge::Label* number = game_test::labelWithText(notice, "12,345");
    ASSERT_NE(number, nullptr);
    ge::Node* row = number->getParent();
    EXPECT_FLOAT_EQ(row->getPositionX(), 307);
    EXPECT_FLOAT_EQ(row->getPositionY(), 298);
    // With the anchor in the middle, x 307 is the centre of number and star together, however wide
    // the number is.
    EXPECT_FLOAT_EQ(row->getAnchorPoint().x, 0.5f);
    const auto icons = game_test::spritesOf(row, "arena_banner_star_0.png");
    ASSERT_EQ(icons.size(), 1u);
    const float numberWidth = number->getContentSize().width;
    const float iconWidth = icons[0]->getContentSize().width;
    // With a number 100 wide and a star 40 wide, the row is 150 wide, the number's centre is at 50
    // and the star's at 130.
    EXPECT_FLOAT_EQ(row->getContentSize().width, numberWidth + 10 + iconWidth);
    EXPECT_FLOAT_EQ(number->getPositionX(), numberWidth / 2);
    EXPECT_FLOAT_EQ(icons[0]->getPositionX(), numberWidth + 10 + iconWidth / 2);
    const std::vector<std::string> texts = game_test::textsUnder(notice);
    EXPECT_EQ(texts.front(), "Well done! You won");
    EXPECT_EQ(texts.back(), "stars this week!");
}

TEST_F(NoticeWinBannerTest, AloneItLeavesItsMaskForTheNextPanelAndCallsBackAfterShrinking) {
    int called = 0;
    // The reference is needed because the notice leaves its parent on closing but is still read
    // and pressed afterwards. The callback captures the variable itself, which is set long before
    // the callback runs.
    ge::RefPtr<NoticeWinBanner> notice = open(3, [&] {
        ++called;
        EXPECT_TRUE(notice->leftMask());
    });
    EXPECT_EQ(sounds.count("banner.mp3"), 1);
    ASSERT_EQ(scene->getBannerCount(), 1);
    // As the first mask on the scene it goes to -1, below the rest.
    EXPECT_EQ(scene->getBannerMasks().front()->getLocalZOrder(), -1);
    run(0.4f, 0.1f);
    pressOk(notice.get());
    EXPECT_EQ(sounds.count("button_0.mp3"), 1);
    run(0.2f, 0.1f);
    // Halfway through the closing nothing has been called; the callback waits until the shrinking
    // is over.
    EXPECT_EQ(called, 0);
    run(0.2f, 0.1f);
    EXPECT_EQ(called, 1);
    EXPECT_EQ(notice->getParent(), nullptr);
    EXPECT_EQ(scene->getBannerCount(), 1);  // the next panel's now
    pressOk(notice.get());                   // no second close
    run(0.5f, 0.1f);
    EXPECT_EQ(called, 1);
}

TEST_F(NoticeWinBannerTest, OverAnotherPanelItPushesAndPopsItsOwnMask) {
    // Stands in for another panel's mask, so the notice does not find the stack empty.
    scene->pushBannerMask(-1);
    int called = 0;
    NoticeWinBanner* notice = open(3, [&] { ++called; });
    ASSERT_EQ(scene->getBannerCount(), 2);
    EXPECT_EQ(scene->getBannerMasks().back()->getLocalZOrder(), 0);
    run(0.4f, 0.1f);
    notice->close();
    // Its own mask goes at once with close(), before the shrinking has run; the other panel's
    // stays.
    EXPECT_EQ(scene->getBannerCount(), 1);
    run(0.4f, 0.1f);
    EXPECT_EQ(called, 1);
    EXPECT_EQ(scene->getBannerCount(), 1);
}

TEST_F(NoticeWinBannerTest, WithoutACallbackItOnlyGoesAndDismissTakesItsMask) {
    NoticeWinBanner* quiet = open(1, nullptr);
    run(0.4f, 0.1f);
    quiet->close();
    run(0.4f, 0.1f);
    EXPECT_EQ(game_test::findUnder<NoticeWinBanner>(scene->getBannerLayer()), nullptr);
    // The notice was alone and left its mask behind. It is taken off here so that the next one
    // also starts on an empty stack.
    scene->popBannerMask();

    int called = 0;
    NoticeWinBanner* dismissed = open(2, [&] { ++called; });
    // A single frame, so dismiss() meets the notice while it is still opening.
    run(0.1f, 0.1f);
    dismissed->dismiss();
    run(0.5f, 0.1f);
    EXPECT_EQ(called, 0);
    // Unlike close() on a lone notice, dismiss() leaves no mask for a next panel, and it skips the
    // callback.
    EXPECT_EQ(scene->getBannerCount(), 0);
    EXPECT_EQ(game_test::findUnder<NoticeWinBanner>(scene->getBannerLayer()), nullptr);
}

}  // namespace
