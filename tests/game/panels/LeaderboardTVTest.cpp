// The leaderboard television against the fake game server: no signal while
// nothing is cached (searching while asked), the log-in tip, the no-show
// card, the channels of a round with the knob and the "me" button, the snow
// of a channel change, a logout during the channels, and the pages' content.
#include <gtest/gtest.h>

#include <algorithm>

#include "ArenaTestSupport.h"
#include "panels/ArenaTime.h"
#include "panels/ChannelButton.h"
#include "panels/LeaderboardTVBanner.h"
#include "panels/SettingBanner.h"
#include "scene/Layer.h"

namespace {

using View = LeaderboardTVBanner::View;

// Drives the television through its views and compares the texts, sprites and buttons under its
// content node. Data reaches it in two ways: a test either puts a leaderboard straight into the
// server's cache, or lets the fake game server answer a request and waits with settle(). What is
// shown then depends on the cache, the request under way and the log-in. Channel changes come
// through taps and need time to pass for the snow, while the page tests clear the content and call
// showReward or showMe directly.
bool contains(const std::vector<std::string>& texts, const std::string& text) {
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

// SetUp puts the television on a running screen at a fixed place, so that taps aimed at a node's
// centre can reach it. The tests start logged out.
class LeaderboardTVTest : public game_test::ArenaTest {
protected:
    void SetUp() override {
        ArenaTest::SetUp();
        if (HasFatalFailure()) return;
        scene = runScreen(BaseScene::create());
        tv = LeaderboardTVBanner::create();
        ASSERT_NE(tv, nullptr);
        tv->setPosition(511, 780);
        scene->getContentLayer()->addChild(tv);
    }
    std::vector<std::string> sheets() const override {
        return {"tv", "lb_tv_banner", "lb_tv_banner_1", "lb_tv_banner_2", "data_scene", "buttons_2", "setting_banner"};
    }
    // Collected anew on each call, because a change of view or channel replaces what is under the
    // content node. Keep no result across a rebuild.
    std::vector<std::string> texts() const { return game_test::textsUnder(tv->getContent()); }
    // The node lasts until the next rebuild, so fetch it again before each tap. It is null when
    // the present view has no such button.
    ge::Node* button(int tag) const { return tv->getContent()->getChildByTag(tag); }
    // A round of three segments, cached as if the server had sent it.
    void cacheRound() {
        // A segment is given by its first place, last place and star count, then a flag, then the
        // players at the first and the last place. Here Bo stands at No.2 and Cy at No.5, and an
        // empty Value means that nobody holds the place.
        server()->setRealtimeLeaderboard(game_test::arenaLeaderboard(
            true, 3600,
            {game_test::rewardSegment(1, 1, 5, false, ge::Value(game_test::arenaPlayer("Ada", 90000)), ge::Value()),
             game_test::rewardSegment(2, 5, 3, false, ge::Value(game_test::arenaPlayer("Bo", 5000)),
                                      ge::Value(game_test::arenaPlayer("Cy", 4000))),
             game_test::rewardSegment(6, 20, 1, true, ge::Value(), ge::Value())}));
    }
    // Taps the knob or the "me" button and lets the snow pass.
    void press(int tag) {
        ge::Node* node = button(tag);
        ASSERT_NE(node, nullptr) << tag;
        tap(game_test::centerOf(node));
        // 1.3 s covers the whole effect: the page is swapped under the snow after more than 0.5 s,
        // and the snow is gone by the end.
        run(1.3f, 0.1f);
    }

    BaseScene* scene = nullptr;
    LeaderboardTVBanner* tv = nullptr;
};

TEST_F(LeaderboardTVTest, WithoutALeaderboardItSearchesWhileAskingThenShowsWhatCame) {
    const struct {
        bool served;
        View view;
    } cases[] = {{true, View::LOGIN_TIP}, {false, View::NO_SIGNAL}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.served);
        // Empties the cache, so that the second row does not start with the leaderboard the first
        // one received.
        server()->setRealtimeLeaderboard({});
        tv->updateView();
        EXPECT_EQ(tv->getView(), View::NO_SIGNAL);
        EXPECT_TRUE(contains(texts(), "No signal"));
        if (c.served) {
            fakes.gameServer.serve(ServerRequestType::REALTIME_LEADERBOARD, game_test::arenaLeaderboard(true, 100, {}));
        } else {
            fakes.gameServer.refuse(ServerRequestType::REALTIME_LEADERBOARD);
        }
        // The answer cannot arrive before settle() runs, so the checks in between see the request
        // still open. The view stays NO_SIGNAL and just its text changes.
        server()->requestRealtimeLeaderboard();
        EXPECT_EQ(tv->getView(), View::NO_SIGNAL);
        EXPECT_TRUE(contains(texts(), "Searching for a signal"));
        ASSERT_TRUE(settle());
        // Nobody is logged in, so a leaderboard that arrives leads to the log-in tip and not to
        // the channels. A refused request leaves the cache empty and brings back the idle text.
        EXPECT_EQ(tv->getView(), c.view);
        if (!c.served) {
            EXPECT_TRUE(contains(texts(), "No signal"));
        }
    }
}

TEST_F(LeaderboardTVTest, LoggedOutTheConnectButtonPulsesAndOpensTheSettings) {
    cacheRound();
    tv->updateView();
    // A round is cached, yet the log-in tip comes first: channels are for a logged-in player.
    ASSERT_EQ(tv->getView(), View::LOGIN_TIP);
    EXPECT_TRUE(contains(texts(), "Log in to compete!"));
    ge::Node* connect = button(LeaderboardTVBanner::CONNECT_TAG);
    ASSERT_NE(connect, nullptr);
    run(1.5f, 0.1f);
    EXPECT_GT(connect->getScale(), 1.0f);  // the pulse has begun
    tap(game_test::centerOf(connect));
    run(0.5f, 0.1f);
    EXPECT_NE(game_test::findUnder<SettingBanner>(scene->getBannerLayer()), nullptr);
}

TEST_F(LeaderboardTVTest, ChannelsFollowTheKnobAndTheMeButton) {
    // Served before logIn(), as nothing is cached here and the channels must be built from the
    // server's answer.
    fakes.gameServer.serve(ServerRequestType::REALTIME_LEADERBOARD,
                           game_test::arenaLeaderboard(
                               true, 3600,
                               {game_test::rewardSegment(1, 1, 5, false, ge::Value(game_test::arenaPlayer("Ada", 90000)),
                                                         ge::Value()),
                                game_test::rewardSegment(2, 5, 3, false, ge::Value(), ge::Value()),
                                game_test::rewardSegment(6, 20, 1, true, ge::Value(), ge::Value())}));
    logIn();
    ASSERT_EQ(tv->getView(), View::CHANNELS);
    ASSERT_NE(tv->getChannelButton(), nullptr);
    EXPECT_EQ(tv->getChannelButton()->getChannelCount(), 3);
    EXPECT_EQ(tv->getPage(), LeaderboardTVBanner::SEGMENT_PAGE);
    EXPECT_EQ(tv->getSegmentIndex(), 0);

    // The knob: 0 -> 1 -> 2 -> 0, each behind snow that rebuilds the screen.
    const struct {
        int tag;
        int page, index;
        const char* shown;  // a text of the page
    } steps[] = {
        {LeaderboardTVBanner::CHANNEL_TAG, LeaderboardTVBanner::SEGMENT_PAGE, 1, "No.2 - No.5"},
        {LeaderboardTVBanner::CHANNEL_TAG, LeaderboardTVBanner::SEGMENT_PAGE, 2, "No.6 - No.20"},
        {LeaderboardTVBanner::CHANNEL_TAG, LeaderboardTVBanner::SEGMENT_PAGE, 0, "Ada"},
        {LeaderboardTVBanner::ME_TAG, LeaderboardTVBanner::OWN_PAGE, 0, "No.7"},
        // From the own page the knob goes back to the segment shown before.
        {LeaderboardTVBanner::CHANNEL_TAG, LeaderboardTVBanner::SEGMENT_PAGE, 0, "Ada"},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.shown);
        // Taken before the tap, so the check counts the snow of this step alone.
        const int snows = sounds.count("TV_0.mp3");
        ge::Node* node = button(step.tag);
        ASSERT_NE(node, nullptr);
        tap(game_test::centerOf(node));
        EXPECT_EQ(sounds.count("TV_0.mp3"), snows + 1);
        EXPECT_EQ(tv->getEffects()->getChildrenCount(), 1);
        run(0.5f, 0.1f);
        EXPECT_FALSE(contains(texts(), step.shown)) << "rebuilt before the snow is thickest";
        run(0.8f, 0.1f);
        EXPECT_TRUE(contains(texts(), step.shown));
        EXPECT_EQ(tv->getEffects()->getChildrenCount(), 0);
        EXPECT_EQ(tv->getPage(), step.page);
        EXPECT_EQ(tv->getSegmentIndex(), step.index);
        // The knob is new after each rebuild; its pointer and highlight show
        // the segment.
        ChannelButton* knob = tv->getChannelButton();
        ASSERT_NE(knob, nullptr);
        // Three channels stand 360 / 3 = 120 degrees apart, so index 2 turns the pointer to 240.
        EXPECT_NEAR(knob->getPointer()->getRotation(), step.index * 120.0f, 1e-3);
        auto* selected = dynamic_cast<ge::Node*>(knob->getNumbers()->getChildren().at(step.index));
        // Compares two truths, so it fails either way: the number must be white on a segment page
        // and must not be on the own page, where the pointer still marks the segment to return to.
        EXPECT_EQ(selected->getColor() == ge::Color3B(255, 255, 255), step.page == LeaderboardTVBanner::SEGMENT_PAGE);
    }

    // "Me" on the own page changes nothing.
    press(LeaderboardTVBanner::ME_TAG);
    const int snows = sounds.count("TV_0.mp3");
    tap(game_test::centerOf(button(LeaderboardTVBanner::ME_TAG)));
    EXPECT_EQ(sounds.count("TV_0.mp3"), snows);
    EXPECT_EQ(tv->getEffects()->getChildrenCount(), 0);

    // A logout turns to the log-in tip at once.
    social()->logout();
    EXPECT_EQ(tv->getView(), View::LOGIN_TIP);
    EXPECT_EQ(tv->getEffects()->getChildrenCount(), 0);
}

TEST_F(LeaderboardTVTest, WithoutARoundTheNoShowCardCountsDown) {
    // 90061 s is 86400 + 3600 + 60 + 1, shown as 1d 01:01:01. The text one second lower is
    // accepted as well, since the clock may move on during the log-in.
    fakes.gameServer.serve(ServerRequestType::REALTIME_LEADERBOARD, game_test::arenaLeaderboard(false, 90061, {}));
    logIn();
    ASSERT_EQ(tv->getView(), View::NO_SHOW);
    ArenaTime* countdown = game_test::findUnder<ArenaTime>(tv->getContent());
    ASSERT_NE(countdown, nullptr);
    EXPECT_TRUE(contains(texts(), "1d 01:01:01") || contains(texts(), "1d 01:01:00")) << texts().size();
}

TEST_F(LeaderboardTVTest, ARoundWithoutSegmentsShowsTheOwnPageAndABareKnob) {
    cacheRound();
    // Replaces the round just cached with one that has no segments; the same empty round is then
    // served, so the request below cannot bring segments back.
    server()->setRealtimeLeaderboard(game_test::arenaLeaderboard(true, 3600, {}));
    logIn();
    fakes.gameServer.serve(ServerRequestType::REALTIME_LEADERBOARD, game_test::arenaLeaderboard(true, 3600, {}));
    server()->requestRealtimeLeaderboard();
    ASSERT_TRUE(settle());
    ASSERT_EQ(tv->getView(), View::CHANNELS);
    EXPECT_EQ(tv->getChannelButton()->getNumbers()->getChildrenCount(), 0);
    EXPECT_TRUE(contains(texts(), "No.7"));
    // There is no segment to turn to, so the knob must leave the own page where it is.
    press(LeaderboardTVBanner::CHANNEL_TAG);
    EXPECT_TRUE(contains(texts(), "No.7"));
}

TEST_F(LeaderboardTVTest, PagesShowTheSegmentsWithTheirTrophiesAndColours) {
    using game_test::arenaPlayer;
    using game_test::rewardSegment;
    const ge::Value none;
    // The segments are out of rank order on purpose of the checks below: the picture must follow
    // the first place and not the index. First places 1, 2, 3, 4 and 11 give trophies 0, 1, 2, 3
    // and 4, so index 1, which starts at place 4, shows trophy 3.
    server()->setRealtimeLeaderboard(game_test::arenaLeaderboard(
        true, 3600,
        {rewardSegment(1, 1, 5, false, ge::Value(arenaPlayer("Ada", 90000)), ge::Value(arenaPlayer("Ada", 90000))),
         rewardSegment(4, 10, 2, true, ge::Value(arenaPlayer("Bo", 5000)), none),
         rewardSegment(2, 5, 3, false, none, none),
         rewardSegment(3, 3, 1, false, none, none),
         rewardSegment(11, 30, 1, false, none, ge::Value(arenaPlayer("Cy", 10))),
         rewardSegment(1000000, 2000000, 1, false, ge::Value(arenaPlayer("Dee", 2000000000)),
                       ge::Value(arenaPlayer("Eve", 1999999999)))}));
    const struct {
        int index;
        const char* trophy;
        ge::Color3B back, front;
        std::vector<std::string> shown;
    } cases[] = {
        {0, "arena_banner_trophy_0.png", {255, 225, 59}, {254, 195, 0}, {"Ada", "90,000", "Reward", "5"}},
        {1, "arena_banner_trophy_3.png", {250, 211, 238}, {244, 168, 221},
         {"No.4 - No.10", "No.4", "5,000", "No.10", "Nobody yet", "2"}},
        {2, "arena_banner_trophy_1.png", {255, 208, 211}, {255, 157, 165},
         {"No.2 - No.5", "No.2", "Nobody yet", "No.5", "Nobody yet", "3"}},
        {3, "arena_banner_trophy_2.png", {247, 213, 185}, {239, 177, 126}, {"Anonymous", "Nobody yet"}},
        {4, "arena_banner_trophy_4.png", {248, 240, 219}, {216, 200, 177}, {"No.11", "Nobody yet", "No.30", "10"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        // showReward is called directly here, so the old page is cleared by hand. Left in place,
        // its sprites would be counted along with the new ones.
        tv->getContent()->removeAllChildren();
        tv->showReward(c.index);
        EXPECT_EQ(game_test::spritesOf(tv->getContent(), c.trophy).size(), 1u);
        const auto backs = game_test::spritesOf(tv->getContent(), "arena_tv_banner_0.png");
        const auto fronts = game_test::spritesOf(tv->getContent(), "arena_tv_banner_1.png");
        ASSERT_EQ(backs.size(), 1u);
        ASSERT_EQ(fronts.size(), 1u);
        EXPECT_EQ(backs[0]->getColor(), c.back);
        EXPECT_EQ(fronts[0]->getColor(), c.front);
        // The texts in the order of the page (name or title first, reward last).
        std::vector<std::string> texts = this->texts();
        auto at = texts.begin();
        for (const std::string& text : c.shown) {
            // The search goes on from the last match, so a text that stands before its predecessor
            // is not found. After a miss the position is the end, and the remaining texts of the
            // row fail too.
            at = std::find(at, texts.end(), text);
            EXPECT_NE(at, texts.end()) << text;
        }
    }
    // A one-place segment without a leader: the anonymous picture and gender.
    tv->getContent()->removeAllChildren();
    tv->showReward(3);
    EXPECT_EQ(game_test::spritesOf(tv->getContent(), "arena_anonym.png").size(), 1u);
    EXPECT_EQ(game_test::spritesOf(tv->getContent(), "arena_banner_gender_male.png").size(), 1u);

    // Long texts shrink to their widths; short ones keep scale 1.
    tv->getContent()->removeAllChildren();
    tv->showReward(5);
    ge::Label* title = game_test::labelWithText(tv->getContent(), "No.1000000 - No.2000000");
    ASSERT_NE(title, nullptr);
    // The scaled width is what must fit: a title 760 wide would get scale 0.5 to come to 380.
    EXPECT_NEAR(title->getContentSize().width * title->getScale(), 380, 0.5);
    // The score's parent is scaled, not the label, so what stands in the row shrinks together to
    // 520.
    ge::Node* row = game_test::labelWithText(tv->getContent(), "2,000,000,000")->getParent();
    EXPECT_LT(row->getScale(), 1.0f);
    EXPECT_NEAR(row->getContentSize().width * row->getScale(), 520, 0.5);
    tv->getContent()->removeAllChildren();
    tv->showReward(1);
    EXPECT_EQ(game_test::labelWithText(tv->getContent(), "No.4 - No.10")->getScale(), 1.0f);
    EXPECT_EQ(game_test::labelWithText(tv->getContent(), "5,000")->getParent()->getScale(), 1.0f);
}

TEST_F(LeaderboardTVTest, TheOwnPageShowsTheRankScoreNameAndReward) {
    // A score of 0 is shown as a sentence instead of a number. The first name has exactly 20
    // characters and stays whole; the second has 25 and is cut to 20 and "...".
    const struct {
        int score;
        const char* name;
        const char* scoreText;
        const char* nameText;
    } cases[] = {
        {0, "abcdefghijklmnopqrst", "No score this round yet", "abcdefghijklmnopqrst"},
        {1234567, "abcdefghijklmnopqrstuvwxy", "1,234,567", "abcdefghijklmnopqrst..."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.score);
        // The last three arguments are the player's own rank, score and star count; the rank has
        // seven digits so that its label needs shrinking.
        server()->setRealtimeLeaderboard(game_test::arenaLeaderboard(true, 3600, {}, 1234567, c.score, 4));
        user()->mergePlatformData({{"name", ge::Value(c.name)}, {"gender", ge::Value("female")}});
        tv->getContent()->removeAllChildren();
        tv->showMe();
        EXPECT_EQ(game_test::spritesOf(tv->getContent(), "arena_banner_trophy_5.png").size(), 1u);
        EXPECT_EQ(game_test::spritesOf(tv->getContent(), "arena_banner_gender_female.png").size(), 1u);
        const std::vector<std::string> texts = this->texts();
        for (const char* text : {c.scoreText, c.nameText, "4"}) {
            EXPECT_TRUE(contains(texts, text)) << text;
        }
        // Every text in the page's brown but the star count.
        for (const char* text : {c.scoreText, c.nameText}) {
            EXPECT_EQ(game_test::labelWithText(tv->getContent(), text)->getColor(), ge::Color3B(151, 102, 65)) << text;
        }
        EXPECT_EQ(game_test::labelWithText(tv->getContent(), "4")->getColor(), ge::Color3B::WHITE);
        // A long rank shrinks to 160.
        ge::Label* rank = game_test::labelWithText(tv->getContent(), "No.1234567");
        ASSERT_NE(rank, nullptr);
        // The half unit above 160 leaves room for rounding in the scale.
        EXPECT_LE(rank->getContentSize().width * rank->getScale(), 160.5f);
    }
}

}  // namespace
