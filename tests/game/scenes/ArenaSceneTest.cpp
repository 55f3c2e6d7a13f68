// The arena screen against the fake game server: logged out, logged in
// without a round, a round on channels, its layouts, the buttons, the login
// state's data button, the award of stars (notice, name card, merge, the
// sharing panel after a rise of rarity) and what ends an award early; and
// reference screenshots of its states.
#include <gtest/gtest.h>

#include <filesystem>

#include "ArenaTestSupport.h"
#include "ReferenceScreenshot.h"
#include "TestScreens.h"
#include "panels/ArenaNameCard.h"
#include "panels/ChannelButton.h"
#include "panels/LeaderboardTVBanner.h"
#include "panels/NoticeWinBanner.h"
#include "panels/ShareNameCard.h"
#include "scene/EventDispatcher.h"
#include "base/EventListenerCustom.h"
#include "platform/GLView.h"
#include "scene/Layer.h"
#include "scenes/ArenaScene.h"

namespace {

using scene_test::kindOf;

// Runs the real ArenaScene against the fake game server and checks what the player would see and
// what is stored. Data take one path: a test puts an answer on fakes.gameServer, logIn or
// serverSends makes the client fetch it, and the scene turns it into a television view, a notice
// or a name card. Tests then tap nodes found by tag, let time pass with run, and read the scene's
// panels, the values of user() or a screenshot. SetUp has to come first, because the award tests
// count from the 12 stars and rarity 2 it serves for the login.
class ArenaSceneTest : public game_test::ArenaTest {
protected:
    void SetUp() override {
        ArenaTest::SetUp();
        // A failed ASSERT in the base SetUp leaves only that function, so this one has to stop by
        // itself before it uses a half-built fixture.
        if (HasFatalFailure()) return;
        scene_test::registerScreens();
        // Set after registerScreens, so that a change to ARENA, such as goArena from the menu,
        // brings up the real scene that these tests look for.
        BaseScene::setScreen<ArenaScene>(GameScreen::ARENA);
        // A round of two segments; the player's server data.
        fakes.gameServer.serve(ServerRequestType::REALTIME_LEADERBOARD,
                               game_test::arenaLeaderboard(
                                   true, 3600,
                                   {game_test::rewardSegment(1, 1, 5, false,
                                                             ge::Value(game_test::arenaPlayer("Ada", 90000)), ge::Value()),
                                    game_test::rewardSegment(2, 10, 2, true, ge::Value(), ge::Value())}));
        // The starting point of the award tests: a later answer with 15 stars is a gain of 3 over
        // these 12.
        fakes.gameServer.serve(ServerRequestType::LOGIN, serverData(12, 2, 0.5f));
    }
    // Only stars, rarity and progress vary between answers; the other two entries stay fixed, so a
    // test's outcome depends on its three arguments.
    static ge::ValueMap serverData(int stars, int rarity, float progress) {
        return {{"star", ge::Value(stars)},
                {"rarity", ge::Value(rarity)},
                {"rarity_progress", ge::Value(progress)},
                {"week_champion", ge::Value(1)},
                {"score", ge::Value(4096)}};
    }
    // A new arena screen, shown at once.
    ArenaScene* arena() {
        // May be called again within a test: the first scene is started through runScreen, later
        // ones replace the running scene and get a thirtieth of a second to take its place. The
        // check is EXPECT_NE because a fatal ASSERT cannot be used in a function that returns a
        // value.
        ArenaScene* scene = ArenaScene::create();
        EXPECT_NE(scene, nullptr);
        if (!director->getRunningScene()) return runScreen(scene);
        director->replaceScene(scene);
        run(2.0f / 60);
        return scene;
    }
    LeaderboardTVBanner* tv(ArenaScene* scene) {
        return game_test::findUnder<LeaderboardTVBanner>(scene->getContentLayer());
    }
    ge::Node* button(ArenaScene* scene, int tag) {
        // The data button hangs in a holder of its own, so a search of the content layer alone
        // would miss it. Tests rely on a null result when the button is absent.
        if (tag == ArenaScene::DATA_TAG) return scene->getDataButtonHolder()->getChildByTag(tag);
        return scene->getContentLayer()->getChildByTag(tag);
    }
    // The server holds new data for the player and says so.
    void serverSends(const ge::ValueMap& data) {
        fakes.gameServer.serve(ServerRequestType::USER_DATA, data);
        bool arrived = false;
        ge::EventDispatcher* dispatcher = director->getEventDispatcher();
        // The listener is added before the request, so the answer cannot arrive unheard.
        ge::EventListener* listener =
            dispatcher->addCustomEventListener(Server::EVENT_USER_DATA, [&](ge::EventCustom*) { arrived = true; });
        server()->requestUserData();
        const bool answered = runUntil([&] { return arrived; });
        // Removed before the ASSERT, which may leave the function early: the lambda refers to the
        // local `arrived` and must not outlive it.
        dispatcher->removeEventListener(listener);
        ASSERT_TRUE(answered);
    }
    // Null when no notice is up; several tests check for just that.
    NoticeWinBanner* notice(ArenaScene* scene) { return game_test::findUnder<NoticeWinBanner>(scene->getBannerLayer()); }
    void pressOk(NoticeWinBanner* notice) {
        ge::Node* ok = notice->getChildByTag(NoticeWinBanner::OK_TAG);
        ASSERT_NE(ok, nullptr);
        tap(game_test::centerOf(ok));
    }
};

// Nobody logs in or asks for the leaderboard here, so the round prepared in SetUp stays on the
// server and the television has nothing to show.
TEST_F(ArenaSceneTest, WithoutALeaderboardTheTelevisionHasNoSignal) {
    ArenaScene* scene = arena();
    EXPECT_EQ(tv(scene)->getView(), LeaderboardTVBanner::View::NO_SIGNAL);
    run(0.5f, 0.1f);
    EXPECT_TRUE(game_test::matchesReference("arena_no_signal", screenshot(), kWidth, kHeight));
}

TEST_F(ArenaSceneTest, LoggedOutTheTelevisionInvitesToLogInAndThereIsNoDataButton) {
    // Asked for by hand, as there is no login in this test. With the leaderboard there, the
    // missing login is what decides the view.
    server()->requestRealtimeLeaderboard();
    ASSERT_TRUE(settle());
    ArenaScene* scene = arena();
    EXPECT_EQ(tv(scene)->getView(), LeaderboardTVBanner::View::LOGIN_TIP);
    EXPECT_EQ(scene->getDataButtonHolder()->getChildrenCount(), 0);
    EXPECT_EQ(scene->getNameCardPanel(), nullptr);
    EXPECT_EQ(sounds.count("sea_0.mp3"), 1);
    run(0.5f, 0.1f);
    EXPECT_TRUE(game_test::matchesReference("arena_logged_out", screenshot(), kWidth, kHeight));
}

TEST_F(ArenaSceneTest, LoggedInWithoutARoundTheNoShowCardCountsDown) {
    // Replaces the round of SetUp and has to come before logIn, so that the screen finds a
    // leaderboard without a round.
    fakes.gameServer.serve(ServerRequestType::REALTIME_LEADERBOARD, game_test::arenaLeaderboard(false, 90061, {}));
    logIn();
    ArenaScene* scene = arena();
    EXPECT_EQ(tv(scene)->getView(), LeaderboardTVBanner::View::NO_SHOW);
    ASSERT_NE(button(scene, ArenaScene::DATA_TAG), nullptr);
    ASSERT_NE(scene->getNameCardPanel(), nullptr);
    run(0.5f, 0.1f);
    EXPECT_TRUE(game_test::matchesReference("arena_no_show", screenshot(), kWidth, kHeight));

    // The data button slides the player's card down.
    tap(game_test::centerOf(button(scene, ArenaScene::DATA_TAG)));
    run(0.5f, 0.1f);
    EXPECT_TRUE(scene->getNameCardPanel()->isShown());
    // The one banner is the mask that belongs to the card.
    EXPECT_EQ(scene->getBannerCount(), 1);
    run(0.5f, 0.1f);
    EXPECT_TRUE(game_test::matchesReference("arena_name_card", screenshot(), kWidth, kHeight));
}

TEST_F(ArenaSceneTest, ARoundShowsOnChannelsAndTheKnobTurns) {
    logIn();
    ArenaScene* scene = arena();
    LeaderboardTVBanner* set = tv(scene);
    ASSERT_EQ(set->getView(), LeaderboardTVBanner::View::CHANNELS);
    run(0.5f, 0.1f);
    EXPECT_TRUE(game_test::matchesReference("arena_channels", screenshot(), kWidth, kHeight));
    // The round has two segments, so a single tap reaches the second one, index 1, with the
    // pointer half a turn round.
    tap(game_test::centerOf(set->getChannelButton()));
    run(1.3f, 0.1f);
    EXPECT_EQ(set->getSegmentIndex(), 1);
    EXPECT_NEAR(set->getChannelButton()->getPointer()->getRotation(), 180, 1e-3);
    // The player's own page.
    tap(game_test::centerOf(set->getContent()->getChildByTag(LeaderboardTVBanner::ME_TAG)));
    run(1.3f, 0.1f);
    EXPECT_EQ(set->getPage(), LeaderboardTVBanner::OWN_PAGE);
    EXPECT_TRUE(game_test::matchesReference("arena_own_page", screenshot(), kWidth, kHeight));
}

TEST_F(ArenaSceneTest, TheLayoutFollowsTheShapeOfTheVisibleArea) {
    // Each width is 1000, so the height gives the ratio directly: 1500 / 1000 = 1.5. The rows at
    // exactly 1.4, 1.6 and 1.7 expect the same three positions and pin down which side of a limit
    // those values fall on. At 1.5 only the return button moves, at 1.775 all three do. The start
    // button has one place for every shape and is checked in the loop.
    const struct {
        float width, height;
        ge::Vec2 returnButton, television, dataButton;
    } cases[] = {
        {1000, 1400, {159, 1233}, {511, 780}, {839, 1236}},  // exactly 1.4: the default
        {1000, 1500, {191, 1237}, {511, 780}, {839, 1236}},  // 3:2
        {1000, 1600, {159, 1233}, {511, 780}, {839, 1236}},  // exactly 1.6
        {1000, 1700, {159, 1233}, {511, 780}, {839, 1236}},  // exactly 1.7
        {1000, 1775, {237, 1238}, {511, 758}, {760, 1244}},  // tall
    };
    // Without a login there would be no data button, and its position could not be read below.
    logIn();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.height / c.width);
        ge::GLView* view = director->getOpenGLView();
        // The view gets its new shape before the scene is created, because the positions are read
        // straight after create without running a frame. Frame and design size are equal, so both
        // have the ratio under test.
        view->setFrameSize(c.width, c.height);
        view->setDesignResolutionSize(c.width, c.height, ge::ResolutionPolicy::NO_BORDER);
        ArenaScene* scene = ArenaScene::create();
        ASSERT_NE(scene, nullptr);
        EXPECT_TRUE(button(scene, ArenaScene::RETURN_TAG)->getPosition().equals(c.returnButton));
        EXPECT_TRUE(game_test::findUnder<LeaderboardTVBanner>(scene->getContentLayer())->getPosition().equals(c.television));
        EXPECT_TRUE(button(scene, ArenaScene::DATA_TAG)->getPosition().equals(c.dataButton));
        EXPECT_TRUE(button(scene, ArenaScene::START_TAG)->getPosition().equals(ge::Vec2(511, 337)));
        // Never shown: its actions are stopped by hand (the action manager
        // holds their nodes until then).
        scene->cleanup();
    }
}

TEST_F(ArenaSceneTest, TheButtonsLeadToTheMenuTheTutorialAndTheGame) {
    const struct {
        int tag;
        bool firstGuide;
        const char* to;
    } cases[] = {
        {ArenaScene::RETURN_TAG, true, "menu"},
        {ArenaScene::START_TAG, true, "guide game"},
        {ArenaScene::START_TAG, false, "game"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.to);
        // Set before the screen is made and the button pressed: the flag alone separates the last
        // two cases, where the same start button leads to the guide game or to the plain game.
        user()->setFirstGuide(c.firstGuide);
        ArenaScene* scene = arena();
        tap(game_test::centerOf(button(scene, c.tag)));
        // Leaves time for the change of screen to finish before the running scene is read.
        run(1.5f, 0.1f);
        EXPECT_EQ(kindOf(director->getRunningScene()), c.to);
        // The sea stopped with its screen.
        EXPECT_FALSE(sounds.stopped.empty());
    }
}

TEST_F(ArenaSceneTest, LoggingOutKeepsTheDataButtonUntilTheLogoutIsDone) {
    social()->loginWeibo();
    ASSERT_TRUE(runUntil([this] { return social()->isLoggedIn(); }));
    ASSERT_TRUE(settle());
    ArenaScene* scene = arena();
    ge::Node* before = button(scene, ArenaScene::DATA_TAG);
    ASSERT_NE(before, nullptr);
    social()->logout();
    // Logging out takes time and passes through this state. No time runs between here and the
    // checks below, so they see the screen in the middle of the logout.
    ASSERT_EQ(social()->getState(), SocialState::LOGGING_OUT);
    ASSERT_NE(button(scene, ArenaScene::DATA_TAG), nullptr);
    EXPECT_NE(scene->getNameCardPanel(), nullptr);
    ASSERT_TRUE(runUntil([this] { return social()->getState() == SocialState::NONE; }));
    EXPECT_EQ(button(scene, ArenaScene::DATA_TAG), nullptr);
    EXPECT_EQ(scene->getNameCardPanel(), nullptr);
    EXPECT_EQ(game_test::findUnder<ArenaNameCardBanner>(scene->getBannerLayer()), nullptr);
}

TEST_F(ArenaSceneTest, StarsWonAreAnnouncedThenTheCardAnimatesAndTheDataAreMerged) {
    logIn();
    ASSERT_EQ(user()->getStar(), 12);
    ArenaScene* scene = arena();
    // From 12 to 15 stars, hence the "3" looked for on the notice. The rarity stays at 2, so no
    // sharing panel may follow.
    serverSends(serverData(15, 2, 0.8f));
    NoticeWinBanner* shown = notice(scene);
    ASSERT_NE(shown, nullptr);
    EXPECT_NE(game_test::labelWithText(shown, "3"), nullptr);
    run(0.5f, 0.1f);
    EXPECT_TRUE(game_test::matchesReference("arena_star_notice", screenshot(), kWidth, kHeight));
    // A second answer while the notice shows brings no second notice.
    serverSends(serverData(16, 2, 0.8f));
    EXPECT_EQ(notice(scene), shown);

    pressOk(shown);
    run(0.5f, 0.1f);
    EXPECT_EQ(notice(scene), nullptr);
    EXPECT_TRUE(scene->getNameCardPanel()->isShown());
    EXPECT_TRUE(scene->isBusy());
    EXPECT_EQ(scene->getBannerCount(), 1);  // the notice's mask, under the card
    EXPECT_EQ(user()->getStar(), 12);       // not merged before the card has shown it
    run(2.0f, 0.1f);
    EXPECT_FALSE(scene->isBusy());
    // The newest answer is merged, 16 stars, although the notice was made for the one with 15.
    EXPECT_EQ(user()->getStar(), 16);
    EXPECT_FLOAT_EQ(user()->getRarityProgress(), 0.8f);
    EXPECT_EQ(game_test::findUnder<ShareNameCard>(scene->getBannerLayer()), nullptr);
    // The card goes back up with the mask.
    scene->getNameCardPanel()->hide();
    EXPECT_EQ(scene->getBannerCount(), 0);
}

TEST_F(ArenaSceneTest, ARiseOfRarityEndsWithTheSharingPanel) {
    logIn();
    ArenaScene* scene = arena();
    // Stars go from 12 to 20, which starts the award, and rarity from 2 to 3, which adds the
    // upgrade and the sharing panel at its end.
    serverSends(serverData(20, 3, 0.5f));
    ASSERT_NE(notice(scene), nullptr);
    run(0.4f, 0.1f);
    pressOk(notice(scene));
    // The shrink and the slide (0.6 s), the dial to the top (2 s), the
    // upgrade (2.5 s) and 2 s more.
    run(6.8f, 0.1f);
    // The steps add up to 0.6 + 2 + 2.5 + 2 = 7.1 s after OK. At 6.8 s the panel must still be
    // missing; 0.6 s later, at 7.4 s, it must be there. A changed duration in the award needs new
    // times here.
    EXPECT_EQ(game_test::findUnder<ShareNameCard>(scene->getBannerLayer()), nullptr);
    run(0.6f, 0.1f);
    EXPECT_EQ(user()->getRarity(), 3);
    EXPECT_EQ(user()->getStar(), 20);
    ShareNameCard* share = game_test::findUnder<ShareNameCard>(scene->getBannerLayer());
    ASSERT_NE(share, nullptr);
    run(0.5f, 0.1f);
    EXPECT_TRUE(std::filesystem::exists(share->picturePath()));
    EXPECT_EQ(scene->getBannerCount(), 2);  // the card's and the sharing panel's
    EXPECT_TRUE(game_test::matchesReference("arena_share_name_card", screenshot(), kWidth, kHeight));
}

TEST_F(ArenaSceneTest, NoMoreStarsMergesAtOnceWithoutPanels) {
    logIn();
    ArenaScene* scene = arena();
    // The rarity rose, the stars did not: merged at once, no sharing panel.
    serverSends(serverData(12, 4, 0.1f));
    // Checked without letting more time pass, which is what shows that the merge happens at once.
    // The stars decide: 12 against 12 starts no award, even with rarity up from 2 to 4.
    EXPECT_EQ(notice(scene), nullptr);
    EXPECT_EQ(user()->getRarity(), 4);
    EXPECT_EQ(user()->getStar(), 12);
    EXPECT_EQ(game_test::findUnder<ShareNameCard>(scene->getBannerLayer()), nullptr);
    EXPECT_EQ(scene->getBannerCount(), 0);
}

TEST_F(ArenaSceneTest, TheScreenComingUpChecksForStarsWon) {
    logIn();
    // Placed in the client directly, with no screen there to react. The player still holds 12
    // stars, so the arena finds a gain of 14 - 12 = 2 when it comes up.
    server()->setUserData(serverData(14, 2, 0.5f));
    runScreen(scene_test::MenuScreen::create())->goArena();
    run(0.6f, 0.1f);
    auto* scene = dynamic_cast<ArenaScene*>(director->getRunningScene());
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(notice(scene), nullptr);  // not while the static runs
    // The notice is absent 0.6 s after leaving the menu and present at 1.4 s, so the check for
    // stars has to fall between the two.
    run(0.8f, 0.1f);
    ASSERT_NE(notice(scene), nullptr);
    EXPECT_NE(game_test::labelWithText(notice(scene), "2"), nullptr);
}

TEST_F(ArenaSceneTest, ALogoutDuringTheAwardEndsIt) {
    const struct {
        const char* when;
        float afterOk;  // seconds after OK; below 0: before OK
    } cases[] = {{"before OK", -1}, {"while the notice shrinks", 0.1f}, {"while the card animates", 1.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.when);
        // Needed in each round of the loop, since the case before ended logged out.
        logIn();
        ArenaScene* scene = arena();
        // Counted from the stars held at this moment, so that every case has a gain of 2 whatever
        // the earlier ones left behind.
        serverSends(serverData(user()->getStar() + 2, 2, 0.9f));
        ASSERT_NE(notice(scene), nullptr);
        run(0.4f, 0.1f);
        if (c.afterOk >= 0) {
            pressOk(notice(scene));
            run(c.afterOk, 0.05f);
        }
        social()->logout();
        ASSERT_TRUE(runUntil([this] { return social()->getState() == SocialState::NONE; }));
        // Longer than an award without a rise of rarity needs after OK (2.5 s is enough in the
        // test of stars won), so a step still waiting would have run by now and shown itself in
        // the checks below.
        run(3.0f, 0.1f);
        EXPECT_EQ(notice(scene), nullptr);
        EXPECT_EQ(scene->getNameCardPanel(), nullptr);
        EXPECT_FALSE(scene->isBusy());
        EXPECT_FALSE(scene->isStarAwardRunning());
        EXPECT_EQ(scene->getBannerCount(), 0);
        EXPECT_TRUE(scene->getContentLayer()->isVisible());
    }
}

}  // namespace
