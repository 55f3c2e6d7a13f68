// The name cards: the arena's card built from the player record (rarity
// colours, level, dial, name, stars), its update to the server's data (same
// rarity, and a level-up with the mascot's upgrade and confetti), the mascot's
// touches, the panel that slides down with it, the still card of the sharing
// panel, and the picture that panel writes.
#include <gtest/gtest.h>

#include <filesystem>

#include "ArenaTestSupport.h"
#include "base/RefPtr.h"
#include "common/ExplodeRibbon.h"
#include "panels/ArenaNameCard.h"
#include "panels/IncreaseFormatLabel.h"
#include "panels/NameCardBanner.h"
#include "panels/NameCardTables.h"
#include "panels/ShareNameCard.h"
#include "files/FileUtils.h"
#include "renderer/Image.h"
#include "scene/Layer.h"
#include "ui/Scale9Sprite.h"

namespace {

using NameCardTables::Part;
using NameCardTables::rarityColor;

// Fixture for cards fed from two sides. player() writes the record a new card is built from, while
// the server's user data reaches an existing card through updateFromServer(). A test therefore
// calls player() before card(), and sets the server's data before the update.
class NameCardTest : public game_test::ArenaTest {
protected:
    void SetUp() override {
        ArenaTest::SetUp();
        if (HasFatalFailure()) return;
        scene = runScreen(BaseScene::create());
    }
    std::vector<std::string> sheets() const override {
        return {"data_scene", "buttons_4", "score_scene", "c_1_ani", "c_2_ani", "c_3_ani", "c_5_ani"};
    }
    // The player's record as the server left it.
    void player(int rarity, float progress, int stars = 10, const std::string& name = "Nina") {
        // The champion count is fixed at 1234, so a fresh card shows "1,234" until a test brings
        // other server data.
        user()->mergeServerData({{"rarity", ge::Value(rarity)},
                                 {"rarity_progress", ge::Value(progress)},
                                 {"star", ge::Value(stars)},
                                 {"week_champion", ge::Value(1234)}});
        user()->mergePlatformData({{"name", ge::Value(name)}, {"gender", ge::Value("female")}});
    }
    // Builds a new card from the record as it stands at the call; a later player() is meant for
    // the next card.
    ArenaNameCard* card() {
        ArenaNameCard* card = ArenaNameCard::create();
        EXPECT_NE(card, nullptr);
        card->setPosition(511, 600);
        scene->getContentLayer()->addChild(card);
        return card;
    }
    // The dial's children have a fixed order: 0 is the card's own rarity, 1 the rarity below, 2
    // the one above.
    static ge::Color3B sectorColor(ArenaNameCard* card, int i) { return card->getDial()->getChildren().at(i)->getColor(); }

    BaseScene* scene = nullptr;
};

TEST_F(NameCardTest, TheCardShowsTheRarityWithItsColoursLevelAndDial) {
    const struct {
        int rarity;  // in the record
        int shown;
        float progress;
        const char* level;  // null: none
        // Colours of the neighbouring sectors, taken from the bottom band of the rarity one lower
        // and one higher. White stands where there is no neighbour: below 1 and above 5.
        ge::Color3B below, above;
    } cases[] = {
        {1, 1, 0.5f, nullptr, ge::Color3B::WHITE, rarityColor(Part::BOTTOM_BAND, 2)},
        {3, 3, 0.0f, "arena_lv_3.png", rarityColor(Part::BOTTOM_BAND, 2), rarityColor(Part::BOTTOM_BAND, 4)},
        {5, 5, 1.0f, "arena_lv_5.png", rarityColor(Part::BOTTOM_BAND, 4), ge::Color3B::WHITE},
        {9, 5, 7.0f, "arena_lv_5.png", rarityColor(Part::BOTTOM_BAND, 4), ge::Color3B::WHITE},  // damaged record
        {0, 1, -1.0f, nullptr, ge::Color3B::WHITE, rarityColor(Part::BOTTOM_BAND, 2)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rarity);
        player(c.rarity, c.progress);
        ArenaNameCard* card = this->card();
        // Rarity is held to 1 to 5, so a record of 9 shows as 5 and one of 0 as 1.
        EXPECT_EQ(card->getRarity(), c.shown);
        EXPECT_EQ(card->getFrame().topBand->getColor(), rarityColor(Part::TOP_BAND, c.shown));
        EXPECT_EQ(card->getFrame().background->getColor(), rarityColor(Part::BACKGROUND, c.shown));
        EXPECT_EQ(card->getFrame().bottomBand->getColor(), rarityColor(Part::BOTTOM_BAND, c.shown));
        // Rarity 1 has no level picture, so the pointer must be null there and set for the others.
        EXPECT_EQ(card->getFrame().level != nullptr, c.level != nullptr);
        if (c.level) {
            EXPECT_EQ(game_test::spritesOf(card, c.level).size(), 1u);
        }
        // Fatal, because sectorColor() indexes these children and a shorter list would be read
        // past its end.
        ASSERT_EQ(card->getDial()->getChildrenCount(), 3);
        EXPECT_EQ(sectorColor(card, 0), rarityColor(Part::BOTTOM_BAND, c.shown));
        EXPECT_EQ(sectorColor(card, 1), c.below);
        EXPECT_EQ(sectorColor(card, 2), c.above);
        // A full turn of progress is 120 degrees, counted negative: 0.5 gives -60, 7.0 is held to
        // 1 and gives -120, and -1 is held to 0.
        EXPECT_FLOAT_EQ(card->getDial()->getRotation(), -120 * std::clamp(c.progress, 0.0f, 1.0f));
        EXPECT_NE(card->getCutie(), nullptr);
        EXPECT_EQ(card->getWeekChampionLabel()->getString(), "1,234");
        card->removeFromParent();
    }
}

TEST_F(NameCardTest, NamesAreCutAndStarsShrinkToTheirPlace) {
    // The two names sit on either side of the limit: ten characters stay whole, the eleventh is
    // replaced by three dots. The star counts do the same for the width, one short and one far too
    // long.
    const struct {
        const char* name;
        const char* shown;
        int stars;
        const char* starText;
    } cases[] = {
        {"abcdefghij", "abcdefghij", 7, "7"},
        {"abcdefghijk", "abcdefghij...", 1234567890, "1,234,567,890"},
    };
    for (const auto& c : cases) {
        player(2, 0, c.stars, c.name);
        ArenaNameCard* card = this->card();
        EXPECT_NE(game_test::labelWithText(card, c.shown), nullptr) << c.name;
        IncreaseFormatLabel* stars = card->getStarLabel();
        ASSERT_NE(stars, nullptr);
        EXPECT_EQ(stars->getString(), c.starText);
        // The drawn width is the content size times the scale, since scaling leaves the content
        // size alone. The half point above 120 allows for rounding.
        EXPECT_LE(stars->getContentSize().width * stars->getScale(), 120.5f);
        // A number that fits must keep its full size; the label is shrunk, never stretched to fill
        // its place.
        if (stars->getContentSize().width <= 120) {
            EXPECT_EQ(stars->getScale(), 1.0f);
        }
        card->removeFromParent();
    }
}

TEST_F(NameCardTest, AnUpdateAtTheSameRarityCountsTheStarsAndTurnsTheDial) {
    player(2, 0.5f, 10);
    ArenaNameCard* card = this->card();
    EXPECT_FLOAT_EQ(card->getDial()->getRotation(), -60);
    // The card does not react to this by itself; the change arrives with updateFromServer() below.
    server()->setUserData({{"star", ge::Value(13)}, {"rarity", ge::Value(2)}, {"rarity_progress", ge::Value(0.8)},
                           {"week_champion", ge::Value(2)}});
    card->updateFromServer();
    EXPECT_EQ(sounds.count("remove.mp3"), 1);
    EXPECT_EQ(card->getWeekChampionLabel()->getString(), "2");
    run(1.1f, 0.1f);
    // Of the eleven frames the first only starts the action, so about one second of turning is
    // done: 30 of the 36 degrees, near -90.
    EXPECT_GT(card->getDial()->getRotation(), -96);  // 36 degrees at 30 a second: 1.2 s
    EXPECT_EQ(card->getStarLabel()->getString(), "13");
    // 1.4 s in all, which covers the 1.2 s of turning and the starting frame.
    run(0.3f, 0.1f);
    EXPECT_NEAR(card->getDial()->getRotation(), -96, 1e-3);
    EXPECT_EQ(card->getRarity(), 2);
    // The rarity stayed at 2, so the level-up must not have run.
    EXPECT_EQ(sounds.count("arena_upgrade.mp3"), 0);
}

TEST_F(NameCardTest, ARiseOfRarityLevelsTheCardUpWithTheMascotsUpgrade) {
    player(2, 0.25f, 10);
    ArenaNameCard* card = this->card();
    // With a higher rarity the dial has two ways to go: from -30 to the end of the old scale at
    // -120, then from 0 to -60 on the new one.
    server()->setUserData({{"star", ge::Value(20)}, {"rarity", ge::Value(3)}, {"rarity_progress", ge::Value(0.5)}});
    card->updateFromServer();
    // An action's first frame only starts it.
    run(3.0f, 0.1f);  // 90 degrees to -120: 3 s
    // The rarity changes once the dial has reached the end, not when the data arrives. After 29
    // turning frames it stands near -117, so the card is still the old one.
    EXPECT_EQ(card->getRarity(), 2);
    EXPECT_LT(card->getDial()->getRotation(), -110);
    run(0.3f, 0.1f);
    EXPECT_EQ(card->getRarity(), 3);
    EXPECT_EQ(sounds.count("arena_upgrade.mp3"), 1);
    // The same card is repainted in place, so its frame, level picture and dial sectors must all
    // have moved on to rarity 3.
    EXPECT_EQ(card->getFrame().background->getColor(), rarityColor(Part::BACKGROUND, 3));
    EXPECT_EQ(game_test::spritesOf(card, "arena_lv_3.png").size(), 1u);
    EXPECT_EQ(sectorColor(card, 0), rarityColor(Part::BOTTOM_BAND, 3));
    // At 30 degrees a second, 10 degrees take a third of a second, longer than the 0.3 s just run,
    // so a dial that was reset cannot have got that far.
    EXPECT_GT(card->getDial()->getRotation(), -10);  // reset, then towards -60
    EXPECT_EQ(sounds.count("arena_cheer.mp3"), 0);
    // The two runs bracket the cheer: silent 0.7 s after the upgrade was seen, heard once after
    // another 0.5 s. The ribbon is looked for after the cheer.
    run(0.7f, 0.1f);
    EXPECT_EQ(sounds.count("arena_cheer.mp3"), 0);
    run(0.5f, 0.1f);
    EXPECT_EQ(sounds.count("arena_cheer.mp3"), 1);
    EXPECT_NE(game_test::findUnder<ExplodeRibbon>(card), nullptr);
    run(1.0f, 0.1f);
    // The second turn of 60 degrees needs 2 s, and 2.2 s have been run since the rarity was seen
    // to change.
    EXPECT_NEAR(card->getDial()->getRotation(), -60, 1e-3);
}

TEST_F(NameCardTest, TheMascotAnswersTouchesOnItsRectangleOnly) {
    player(3, 0);
    ArenaNameCard* card = this->card();
    Cutie* cutie = card->getCutie();
    ASSERT_NE(cutie, nullptr);
    const ge::Size size = cutie->getContentSize();
    // One point inside the top right corner: the whole rectangle answers, whatever the picture
    // shows there.
    tap(cutie->convertToWorldSpace(ge::Vec2(size.width - 1, size.height - 1)));  // a corner counts
    EXPECT_EQ(sounds.count("arena_cellcute_2.mp3"), 1);
    // Five points past the right edge at half height; the count below must stay at 1.
    tap(cutie->convertToWorldSpace(ge::Vec2(size.width + 5, size.height / 2)));
    EXPECT_EQ(sounds.count("arena_cellcute_2.mp3"), 1);
}

TEST_F(NameCardTest, ThePanelSlidesDownOnceAndBackUpOnce) {
    player(2, 0);
    ArenaNameCardBanner* panel = ArenaNameCardBanner::create();
    ASSERT_NE(panel, nullptr);
    scene->getBannerLayer()->addChild(panel);
    const float height = director->getWinSize().height;
    // Hidden means standing at the window's full height, which is also where it has to return.
    EXPECT_FLOAT_EQ(panel->getPositionY(), height);
    panel->show();
    // The second call must be ignored, or there would be two masks and two sounds.
    panel->show();
    EXPECT_EQ(scene->getBannerCount(), 1);
    EXPECT_EQ(sounds.count("banner.mp3"), 1);
    run(0.4f, 0.1f);
    EXPECT_FLOAT_EQ(panel->getPositionY(), height - 1166);
    // The second pass taps the button of a panel that has already gone. Neither the mask count nor
    // the position may change again.
    for (int i = 0; i < 2; ++i) {
        ge::Node* back = panel->getChildByTag(ArenaNameCardBanner::BACK_TAG);
        ASSERT_NE(back, nullptr);
        tap(game_test::centerOf(back));
        run(0.4f, 0.1f);
    }
    EXPECT_EQ(scene->getBannerCount(), 0);
    EXPECT_FLOAT_EQ(panel->getPositionY(), height);
    EXPECT_FALSE(panel->isShown());
}

TEST_F(NameCardTest, TheStillCardShowsTheUserMap) {
    // The mascot's picture number is one below the rarity: 1 takes picture 0 and 4 takes picture
    // 3. Rarity 1 again has no level sprite.
    const struct {
        int rarity;
        const char* mascot;
        bool level;
    } cases[] = {{1, "data_scene_banner_cuites_0.png", false}, {4, "data_scene_banner_cuites_3.png", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rarity);
        // Everything shown comes from the map passed in; player() is not called, so a value taken
        // from the record would be noticed.
        NameCardBanner* card = NameCardBanner::create({{"rarity", ge::Value(c.rarity)},
                                                       {"star", ge::Value(12345)},
                                                       {"name", ge::Value("abcdefghijk")},
                                                       {"gender", ge::Value("male")},
                                                       {"profile", ge::Value("")},
                                                       {"week_champion", ge::Value(3)}});
        ASSERT_NE(card, nullptr);
        scene->getContentLayer()->addChild(card);
        EXPECT_EQ(game_test::spritesOf(card, c.mascot).size(), 1u);
        EXPECT_EQ(game_test::spritesOf(card, "arena_lv_4.png").size(), c.level ? 1u : 0u);
        EXPECT_EQ(game_test::spritesOf(card, "arena_banner_gender_male.png").size(), 1u);
        for (const char* text : {"abcdefghij...", "3"}) {
            EXPECT_NE(game_test::labelWithText(card, text), nullptr) << text;
        }
        ge::Label* stars = game_test::labelWithText(card, "12,345");
        ASSERT_NE(stars, nullptr);
        EXPECT_LE(stars->getContentSize().width * stars->getScale(), 120.5f);
        card->removeFromParent();
    }
}

TEST_F(NameCardTest, TheSharingPanelWritesThePlayersCard) {
    // The picture of the card for two rarities: the top band differs.
    const std::string path = ge::FileUtils::getInstance()->getWritablePath() + ShareNameCard::PICTURE_FILE;
    // One entry for each finished pass: the colour bytes of a single pixel of the top band.
    std::vector<std::vector<uint8_t>> bands;
    for (int rarity : {1, 5}) {
        player(rarity, 0);
        ShareNameCard* panel = ShareNameCard::create();
        ASSERT_NE(panel, nullptr);
        // The sound counter runs on across passes while bands grows at the end of each, so 1 is
        // expected on the first pass and 2 on the second. The sound belongs to create, before
        // show.
        EXPECT_EQ(sounds.count("ribbon.mp3"), static_cast<int>(bands.size()) + 1);
        scene->getBannerLayer()->addChild(panel);
        panel->show();
        run(0.5f, 0.1f);
        // This proves the writing on the first pass only, since the second finds the earlier file.
        // That it is written anew shows in the differing colours at the end.
        ASSERT_TRUE(std::filesystem::exists(path));
        ge::RefPtr<ge::Image> image(new ge::Image());
        // The RefPtr took its own reference, so the one from new is given back and the image dies
        // with the pointer.
        image->release();
        ASSERT_TRUE(image->initWithImageFile(path));
        EXPECT_EQ(image->getWidth(), 720);
        EXPECT_EQ(image->getHeight(), 1068);
        // The card's top band at (360, 842) from the bottom: rows go from the top.
        const uint8_t* pixel = image->getData() + ((1068 - 1 - 842) * 720 + 360) * 4;
        // The row is 1068 - 1 - 842 = 225, so the pixel is number 225 * 720 + 360 = 162360 and
        // starts at byte 649440. Of its four bytes the first three are kept.
        bands.emplace_back(pixel, pixel + 3);
        panel->close();
        // The closing has to finish before the next pass puts another panel on the same layer.
        run(0.5f, 0.1f);
    }
    // The fatal checks in the loop leave the test on failure, so both entries exist here.
    EXPECT_NE(bands[0], bands[1]);
}

}  // namespace
