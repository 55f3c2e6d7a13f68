// The loading screen: it waits for the login and the server's answers and
// for two seconds, then goes to the intro video on the first run and to the
// menu otherwise; the counting of the answers, the automatic login, and its
// picture.
#include <gtest/gtest.h>

#include "GameScreenTest.h"
#include "ReferenceScreenshot.h"
#include "TestScreens.h"
#include "app/GameContext.h"
#include "scene/EventDispatcher.h"
#include "model/User.h"
#include "scenes/GuideScene.h"
#include "scenes/LoadingScene.h"
#include "services/Server.h"
#include "services/Social.h"

namespace screens_test {
namespace {

class LoadingSceneTest : public GameScreenTest {
protected:
    void SetUp() override {
        GameScreenTest::SetUp();
        if (HasFatalFailure()) return;
        load(kLoadingResources);
        // A plain screen stands for the menu.
        BaseScene::setScreen<scene_test::MenuScreen>(GameScreen::MENU);
    }
    // Game time from the start of the loading screen until it begins to
    // change screens (-1 when it has not within `limit` seconds), and until
    // it had counted its five answers (-1 when it never did).
    struct Times {
        float answered = -1, left = -1;
    };
    Times timesOf(LoadingScene* loading, float limit, float step) {
        Times times;
        float t = 0;
        const bool left = runUntil(
            [&] {
                if (times.answered < 0 && loading->getSignals() >= 5) times.answered = t;
                if (loading->isChangingScene()) return true;
                t += step;
                return false;
            },
            limit, step);
        if (left) times.left = t;
        return times;
    }
    std::vector<int> serverRequests() const { return fakes->gameServer.receivedTypes(); }
};

TEST_F(LoadingSceneTest, AFirstRunGoesToTheIntroVideoAfterTwoSecondsAndLaterRunsToTheMenu) {
    struct Case {
        const char* what;
        bool serverUp;
        bool firstVideo;
        bool toGuide;
    };
    const Case cases[] = {
        {"offline, first run", false, true, true},
        {"server up, first run", true, true, true},
        {"server up, later run", true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.serverUp) {
            fakes->gameServer.serve(ServerRequestType::REALTIME_LEADERBOARD,
                                    game_test::FakeGameServer::defaultLeaderboard());
        } else {
            fakes->gameServer.answer(ServerRequestType::REALTIME_LEADERBOARD, ge::test::ScriptedReply(503, ""));
        }
        context->getUser()->setFirstVideo(c.firstVideo);
        LoadingScene* loading = showScreen(LoadingScene::create());
        // The leaderboard answers long before the two seconds are up; the
        // screen leaves at its second tick.
        const Times times = timesOf(loading, 3.0f, 0.05f);
        EXPECT_GE(times.answered, 0.0f);
        EXPECT_LT(times.answered, 1.5f);
        EXPECT_GE(times.left, 1.9f);
        EXPECT_LE(times.left, 2.3f);
        EXPECT_EQ(sounds.count("TV_0.mp3"), 1);
        if (c.toGuide) {
            EXPECT_NE(runUntilScreen<GuideScene>(2.0f), nullptr);
        } else {
            EXPECT_NE(runUntilScreen<scene_test::MenuScreen>(2.0f), nullptr);
        }
        sounds.effects.clear();
    }
    // Not logged in: only the live leaderboard was asked for, each time.
    EXPECT_EQ(serverRequests(), std::vector<int>(3, ServerRequestType::REALTIME_LEADERBOARD));
}

// Logged in, the screen leaves with the last of the three answers, however
// late it comes.
TEST_F(LoadingSceneTest, AnAutomaticLoginWaitsForTheServersThreeAnswers) {
    ASSERT_TRUE(logInToFacebook());
    // The next run: a new context finds the stored login.
    context.reset();
    context = std::make_unique<app::GameContext>();
    context->getUser()->setFirstVideo(false);
    const size_t before = fakes->gameServer.received().size();
    fakes->gameServer.answer(ServerRequestType::USER_DATA,
                             ge::test::ScriptedReply(200, game_test::FakeGameServer::replyText(
                                                              ServerRequestType::USER_DATA, ge::Value(),
                                                              ge::Value(game_test::FakeGameServer::defaultUserData())))
                                 .delayed(1500));
    LoadingScene* loading = runScreen(LoadingScene::create());
    // The answers hold the screen past its two seconds.
    ASSERT_TRUE(runUntil([&] { return loading->getElapsed() >= 2.0f; }, 3.0f, 0.25f));
    EXPECT_FALSE(loading->isChangingScene());
    EXPECT_LT(loading->getSignals(), 5);
    ASSERT_TRUE(runUntil([&] { return loading->getSignals() >= 5; }, 1000.0f, 0.25f));
    EXPECT_TRUE(loading->isChangingScene()) << "the last answer starts the change at once";
    EXPECT_TRUE(context->getSocial()->isLoggedIn());
    EXPECT_NE(runUntilScreen<scene_test::MenuScreen>(2.0f), nullptr);

    const std::vector<int> types = serverRequests();
    EXPECT_EQ(std::vector<int>(types.begin() + static_cast<long>(before), types.end()),
              (std::vector<int>{ServerRequestType::UPDATE_USER, ServerRequestType::USER_DATA,
                                ServerRequestType::REALTIME_LEADERBOARD}));
}

TEST_F(LoadingSceneTest, LoginEventsCountOnlyWhenTheLoginHasEnded) {
    fakes->gameServer.answer(ServerRequestType::REALTIME_LEADERBOARD, ge::test::ScriptedReply::silence());
    LoadingScene* loading = runScreen(LoadingScene::create());
    // No stored login: logged out at once; 2 + the request's send + 1.
    EXPECT_EQ(loading->getSignals(), 4);
    // Reports of a login under way add nothing.
    fakes->browser.answers = false;  // the player never answers the sign-in page
    context->getSocial()->loginFacebook();
    ASSERT_EQ(context->getSocial()->getState(), SocialState::LOGGING_IN_FACEBOOK);
    EXPECT_EQ(loading->getSignals(), 4);
    run(3.0f, 0.5f);
    EXPECT_FALSE(loading->isChangingScene()) << "no answer from the leaderboard yet";
}

TEST_F(LoadingSceneTest, ThePictureOfTheLoadingScreen) {
    fakes->gameServer.answer(ServerRequestType::REALTIME_LEADERBOARD, ge::test::ScriptedReply::silence());
    runScreen(LoadingScene::create());
    run(1.0f, 0.25f);
    EXPECT_TRUE(game_test::matchesReference("loading_1.0s", screenshot(), kWidth, kHeight));
}

}  // namespace
}  // namespace screens_test
