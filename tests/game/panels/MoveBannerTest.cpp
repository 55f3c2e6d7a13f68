// The moves panel follows the player record on the manual clocks: a move
// spent, the recovery bar second by second, a move given back after 90 s.
#include <gtest/gtest.h>

#include "ScreenTestSupport.h"
#include "director/Director.h"
#include "base/RefPtr.h"
#include "base/Scheduler.h"
#include "game/model/ModelTestSupport.h"
#include "model/User.h"
#include "panels/IncreaseFormatLabel.h"
#include "panels/MoveBanner.h"
#include "scene/Layer.h"
#include "scenes/BaseScene.h"
#include "sprites/SpriteFrameCache.h"
#include "ui/LoadingBar.h"

namespace {

using Texts = std::vector<std::string>;

// Fixture for a banner on a bare scene with hand-driven time. The scene is built in SetUp, but no
// banner is, so a test can first bring the player record to the state the banner should open with.
class MoveBannerTest : public game_test::ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        // A fatal failure in the base SetUp leaves only that function, so it has to be checked
        // here before the scene is built on a half-made context.
        if (HasFatalFailure()) return;
        loadSheets({"game_scene"});
        scene = runScreen(BaseScene::create());
    }
    MoveBanner* addBanner() {
        MoveBanner* banner = MoveBanner::create();
        if (banner) {
            banner->setPosition(820, 1223);
            scene->getContentLayer()->addChild(banner);
        }
        return banner;
    }
    User* user() const { return context->getUser(); }
    // Game time passes in steps of 0.05 s on both clocks; the text after
    // each tick of the label.
    Texts steps(MoveBanner* banner, int n) {
        Texts texts;
        for (int i = 0; i < n; ++i) {
            // The wall clock moves before the scheduler, so whatever the scheduler calls during
            // this step already sees the new time. Advancing just one of the two would let them
            // drift apart.
            wall.advance(0.05);
            director->getScheduler()->update(0.05f);
            texts.push_back(banner->getMoveLabel()->getString());
        }
        return texts;
    }
    // One second of the player record's recovery timer.
    void second() {
        // A whole second in a single update, so the label gets one long tick here instead of the
        // twenty that steps() would give it.
        wall.advance(1.0);
        director->getScheduler()->update(1.0f);
    }

    // As a member it is constructed before SetUp runs, so the manual time is already there when
    // the player record is made.
    model_test::ManualClock wall{1700000123.25};
    BaseScene* scene = nullptr;
};

TEST_F(MoveBannerTest, ASpentMoveCountsDownWithSeparators) {
    MoveBanner* banner = addBanner();
    ASSERT_NE(banner, nullptr);
    ASSERT_NE(banner->getMoveLabel(), nullptr);
    EXPECT_EQ(user()->getMove(), 1000);
    EXPECT_EQ(banner->getMoveLabel()->getString(), "1,000");

    ASSERT_TRUE(user()->consumeMove(1));
    // The first text is still the old one: the tick after a change shows no movement, and the
    // count starts with the next. A difference of 1 is then covered in one tick.
    EXPECT_EQ(steps(banner, 3), (Texts{"1,000", "999", "999"})) << "one tick: the step is below one";

    user()->setMove(10);
    // The texts are dropped. These ticks let the label settle on 10, so that the next count starts
    // from a known number.
    steps(banner, 6);
    user()->setMove(150);
    // From 10 to 150 is 140, covered in four ticks of 35: 45, 80, 115, 150. The leading "10" is
    // the idle first tick, and the last entry shows that the count stops at its target.
    EXPECT_EQ(steps(banner, 6), (Texts{"10", "45", "80", "115", "150", "150"})) << "35 a tick";
}

TEST_F(MoveBannerTest, TheBarFillsOverNinetySecondsAndAMoveComesBack) {
    user()->setMove(150);
    // Spent before the banner exists, so the label opens at 149 with no count to wait for.
    ASSERT_TRUE(user()->consumeMove(1));  // below the limit: recovery starts
    MoveBanner* banner = addBanner();
    ASSERT_NE(banner, nullptr);
    EXPECT_EQ(banner->getMoveLabel()->getString(), "149");
    EXPECT_EQ(banner->getProgressBar()->getPercent(), 0.0f);

    for (int s = 1; s <= 45; ++s) second();
    // 45 of the 90 seconds are 50 percent.
    EXPECT_EQ(banner->getProgressBar()->getPercent(), 50.0f);
    for (int s = 46; s <= 90; ++s) second();
    EXPECT_EQ(user()->getMove(), 149) << "due, not yet a whole second past";
    // The 91st second is the one that gives the move back; at exactly 90 the record still holds
    // 149.
    second();
    EXPECT_EQ(user()->getMove(), 150) << "one move back after 90 s";
    // The record is ahead of the label here: the move arrived during the last update, and the
    // label needs a further tick to show it.
    EXPECT_EQ(banner->getMoveLabel()->getString(), "149");
    EXPECT_EQ(steps(banner, 2), (Texts{"150", "150"}));
    EXPECT_EQ(banner->getProgressBar()->getPercent(), 100.0f) << "full: nothing more to recover";
}

TEST_F(MoveBannerTest, TheMovesButtonOnlyClicksAndLeavingStopsListening) {
    // The reference keeps the banner alive after removeFromParent below, so its label can still be
    // read.
    ge::RefPtr<MoveBanner> banner = addBanner();
    ASSERT_TRUE(banner);
    auto buttons = banner->getChildren();
    ge::Node* button = nullptr;
    for (ge::Node* child : buttons) {
        // The loading bar is a widget too, so it has to be excluded to leave the button.
        if (dynamic_cast<ge::ui::Widget*>(child) && child != banner->getProgressBar()) button = child;
    }
    ASSERT_NE(button, nullptr);
    // convertToWorldSpace takes the button's own coordinates, where half its content size is its
    // centre.
    tap(button->convertToWorldSpace(ge::Vec2(button->getContentSize().width / 2, button->getContentSize().height / 2)));
    EXPECT_EQ(sounds.count("button_0.mp3"), 1);
    EXPECT_EQ(user()->getMove(), 1000);

    banner->removeFromParent();
    user()->setMove(5);
    // Six ticks are enough for a listening label to reach its new number, as the test of the
    // countdown shows, so an unchanged "1,000" means that the banner no longer follows the record.
    steps(banner.get(), 6);
    EXPECT_EQ(banner->getMoveLabel()->getString(), "1,000");
}

// The count stands on the recovery bar right of the moves button, whatever
// number it shows: "1,000" at the start, three digits, one.
TEST_F(MoveBannerTest, TheCountFitsOnTheBarBesideTheButton) {
    MoveBanner* banner = addBanner();
    ASSERT_NE(banner, nullptr);
    ASSERT_NE(banner->getMoveLabel(), nullptr);
    ge::Node* button = nullptr;
    for (ge::Node* child : banner->getChildren()) {
        if (dynamic_cast<ge::ui::Widget*>(child) && child != banner->getProgressBar()) button = child;
    }
    ASSERT_NE(button, nullptr);
    const ge::Rect buttonBox = button->getBoundingBox();
    const ge::Rect barBox = banner->getProgressBar()->getBoundingBox();
    for (int moves : {1000, 999, 150, 8}) {
        SCOPED_TRACE(moves);
        // Set on the label directly, past the player record, and measured with no tick in between.
        banner->getMoveLabel()->setValue(moves);
        const ge::Rect box = banner->getMoveLabel()->getBoundingBox();
        // getBoundingBox answers in the parent's coordinates, so these comparisons rest on the
        // label, the button and the bar sharing one parent.
        EXPECT_GE(box.getMinX(), buttonBox.getMaxX());
        EXPECT_LE(box.getMaxX(), barBox.getMaxX());
        EXPECT_GE(box.getMinY(), barBox.getMinY());
        EXPECT_LE(box.getMaxY(), barBox.getMaxY());
    }
}

TEST_F(MoveBannerTest, WithoutItsFrameThereIsNoPanel) {
    // The frames were loaded in SetUp and are taken away again before the first create, which must
    // then return null and not a panel with a part missing.
    ge::SpriteFrameCache::getInstance()->removeSpriteFramesFromFile("game_scene.plist");
    EXPECT_EQ(MoveBanner::create(), nullptr);
}

}  // namespace
