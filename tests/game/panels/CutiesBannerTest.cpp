// The collection: reached characters animate after their own wait, the
// others are silhouettes; every row has its name (shrunk to its width) and
// description.
#include <gtest/gtest.h>

#include "ArenaTestSupport.h"
#include "ReferenceScreenshot.h"
#include "base/StringUtils.h"
#include "common/Localization.h"
#include "model/GameRandom.h"
#include "panels/CutiesBanner.h"
#include "scene/Layer.h"
#include "ui/ZVKTableView.h"

namespace {

// Opens the collection panel for a given best fruit and inspects the rows of its table. open()
// records a game result first and then creates the panel, so the rows are built from that result.
// Sprites are found by frame name, which tells a reached character from a silhouette, and labels
// by their localized text. The random source is global, so a test that replaces it relies on
// TearDown to put it back.
class CutiesBannerTest : public game_test::ArenaTest {
protected:
    std::vector<std::string> sheets() const override {
        std::vector<std::string> list = {"cuties_banner", "setting_banner", "buttons_2"};
        for (int level = 1; level <= 11; ++level) list.push_back(ge::StringUtils::format("p_%d_ani", level));
        return list;
    }
    void SetUp() override {
        ArenaTest::SetUp();
        if (HasFatalFailure()) return;
        scene = runScreen(BaseScene::create());
    }
    void TearDown() override {
        // The wait test installs a lambda that refers to a local variable. Left in place, it would
        // be called after that variable is gone.
        GameRandom::setSource(nullptr);
        ArenaTest::TearDown();
    }
    CutiesBanner* open(int bestFruit) {
        user()->recordGameResult(100, bestFruit);
        CutiesBanner* panel = CutiesBanner::create();
        EXPECT_NE(panel, nullptr);
        scene->getBannerLayer()->addChild(panel);
        panel->show();
        return panel;
    }
    static std::string sellcute(int n, int frame) { return ge::StringUtils::format("p_%d_sellcute_%04d.png", n, frame); }
    static std::string silhouette(int n) { return ge::StringUtils::format("p_%d_silhouette.png", n); }

    BaseScene* scene = nullptr;
};

TEST_F(CutiesBannerTest, ReachedCharactersAnimateAndTheOthersAreSilhouettes) {
    // A best of 1 already counts as reaching 4, and the eleventh row is animated whatever the
    // best. So a best of 1 gives 1 to 4 and 11, 7 gives 1 to 7 and 11, and 10 gives all eleven.
    const struct {
        int best;
        int lastReached;
    } cases[] = {{1, 4}, {7, 7}, {10, 10}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.best);
        CutiesBanner* panel = open(c.best);
        ge::ui::ZVKTableView* table = panel->getTable();
        ASSERT_NE(table, nullptr);
        EXPECT_EQ(table->getRowCount(), 11);
        for (int n = 1; n <= 11; ++n) {
            const bool reached = n <= c.lastReached || n == 11;
            // No frame has run since the panel was created, so a reached character still shows
            // frame 1 and can be found by that name.
            EXPECT_EQ(game_test::spritesOf(table, sellcute(n, 1)).size(), reached ? 1u : 0u) << n;
            EXPECT_EQ(game_test::spritesOf(table, silhouette(n)).size(), reached ? 0u : 1u) << n;
            // Every row has its name and description, reached or not.
            const std::string name = ge::Localization::getInstance()->getString(ge::StringUtils::format("cuties_%d_name", n));
            const std::string description =
                ge::Localization::getInstance()->getString(ge::StringUtils::format("cuties_%d_des", n));
            EXPECT_NE(game_test::labelWithText(table, name), nullptr) << n;
            EXPECT_NE(game_test::labelWithText(table, description), nullptr) << n;
        }
        // Closes the panel without a slide, so the next row opens its own on an empty banner
        // layer.
        panel->hide(false);
        frame();
    }
}

TEST_F(CutiesBannerTest, EachCharacterWaitsItsOwnThreeToSixSeconds) {
    // The cells draw their waits in row order: 3 s for the first, 4.5 s for
    // the second.
    int draws = 0;
    // The first draw is 0, the bottom of the 3 to 6 s range. Later draws are 2^30, half of 2^31,
    // which gives 3 + 3 x 0.5 = 4.5 s.
    GameRandom::setSource([&draws] { return draws++ == 0 ? 0 : 1 << 30; });
    CutiesBanner* panel = open(1);
    // Both sprites are taken now, while they show frame 1; once animated they no longer match that
    // name.
    ge::Sprite* first = game_test::spritesOf(panel->getTable(), sellcute(1, 1)).at(0);
    ge::Sprite* second = game_test::spritesOf(panel->getTable(), sellcute(2, 1)).at(0);
    auto showsFirstFrame = [](ge::Sprite* sprite, int n) {
        return sprite->isFrameDisplayed(ge::SpriteFrameCache::getInstance()->getSpriteFrameByName(sellcute(n, 1)));
    };
    // The checks fall around the two waits: at 2.9 s neither has moved, at 3.3 s the first has,
    // and at 4.8 s the second has too.
    run(2.9f, 0.1f);
    EXPECT_TRUE(showsFirstFrame(first, 1));
    run(0.4f, 0.1f);
    EXPECT_FALSE(showsFirstFrame(first, 1));
    EXPECT_TRUE(showsFirstFrame(second, 2));
    run(1.5f, 0.1f);
    EXPECT_FALSE(showsFirstFrame(second, 2));
}

TEST_F(CutiesBannerTest, LongNamesShrinkToTheirWidth) {
    CutiesBanner* panel = open(5);
    // Long enough for the slide to end but well below the shortest wait of 3 s, so the characters
    // stand still in the screenshot.
    run(0.5f, 0.1f);
    // Scrolled to the sixth: the fifth reached, the sixth and seventh silhouettes.
    const auto sixth = game_test::spritesOf(panel->getTable(), silhouette(6));
    ASSERT_EQ(sixth.size(), 1u);
    panel->getTable()->scrollToCenterChild(sixth[0]->getParent());
    frame();
    EXPECT_TRUE(game_test::matchesReference("collection", screenshot(), kWidth, kHeight));
    int shrunk = 0;
    for (int n = 1; n <= 11; ++n) {
        const std::string name = ge::Localization::getInstance()->getString(ge::StringUtils::format("cuties_%d_name", n));
        ge::Label* label = game_test::labelWithText(panel->getTable(), name);
        ASSERT_NE(label, nullptr);
        const float width = label->getContentSize().width;
        // A name 400 wide would get 350 / 400 = 0.875; one of 350 or less keeps scale 1.
        EXPECT_FLOAT_EQ(label->getScale(), width > 350 ? 350 / width : 1.0f) << name;
        shrunk += width > 350;
    }
    EXPECT_GT(shrunk, 0);  // "Captain Tide" at 70 is wider than 350
}

}  // namespace
