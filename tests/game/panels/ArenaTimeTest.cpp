// The arena countdown: the time left from the server's end time (past ends
// count as 0, far ones are capped), its text, the requests to the game server
// once a round is over (the 10th tick at zero, then every 30 ticks, also while
// the television rebuilds its countdowns on every answer), and the sign's tip.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "ArenaTestSupport.h"
#include "panels/ArenaTime.h"
#include "panels/LeaderboardTVBanner.h"
#include "scene/Layer.h"

namespace {

TEST(ArenaTimeArithmeticTest, TimeLeftIsNeverNegativeNorBeyondTheCap) {
    const struct {
        int64_t end;
        double now;
        int left;
    } cases[] = {
        {1700000100, 1700000000.0, 100},
        {1700000100, 1700000000.7, 100},  // the clock counts in whole seconds
        {1700000100, 1700000100.0, 0},
        {1700000100, 1800000000.0, 0},    // an end in the past
        {0, 1700000000.0, 0},             // no leaderboard cached
        {INT_MAX, 1700000000.0, ArenaTime::MAX_REMAINING},
        {1700000000 + ArenaTime::MAX_REMAINING, 1700000000.0, ArenaTime::MAX_REMAINING},
        {1700000100, std::nan(""), 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ArenaTime::remainingSeconds(c.end, c.now), c.left) << c.end << " " << c.now;
    }
}

TEST(ArenaTimeArithmeticTest, TextShowsDaysHoursMinutesAndSeconds) {
    const char* format = "%dd %02dh %02dm %02ds";
    EXPECT_EQ(ArenaTime::countdownText(format, 90061), "1d 01h 01m 01s");
    EXPECT_EQ(ArenaTime::countdownText(format, 0), "0d 00h 00m 00s");
    EXPECT_EQ(ArenaTime::countdownText(format, 3599), "0d 00h 59m 59s");
    EXPECT_EQ(ArenaTime::countdownText(format, ArenaTime::MAX_REMAINING), "99d 23h 59m 59s");
}

class ArenaTimeTest : public game_test::ArenaTest {
protected:
    void SetUp() override {
        ArenaTest::SetUp();
        if (HasFatalFailure()) return;
        scene = runScreen(BaseScene::create());
    }
    std::vector<std::string> sheets() const override { return {"lb_tv_banner", "lb_tv_banner_2"}; }
    int requestsOf(int type) const {
        int count = 0;
        for (int received : fakes.gameServer.receivedTypes()) count += received == type;
        return count;
    }
    // One second, and the answers to what it sent.
    void second() {
        frame(1.0f);
        ASSERT_TRUE(runUntil([this] { return server()->getRealtimeLeaderboardState() == RequestState::IDLE; }, 0.0001f));
    }

    BaseScene* scene = nullptr;
};

TEST_F(ArenaTimeTest, AfterTheRoundTheServerIsAskedOnTheTenthTickThenEveryThirty) {
    // The round is over: its end is now.
    fakes.gameServer.serve(ServerRequestType::REALTIME_LEADERBOARD, game_test::arenaLeaderboard(false, 0, {}));
    logIn();
    // The television rebuilds its countdown on every answer.
    LeaderboardTVBanner* tv = LeaderboardTVBanner::create();
    scene->getContentLayer()->addChild(tv);
    ASSERT_EQ(tv->getView(), LeaderboardTVBanner::View::NO_SHOW);
    const int before = requestsOf(ServerRequestType::REALTIME_LEADERBOARD);
    const int beforeData = requestsOf(ServerRequestType::USER_DATA);

    std::vector<int> asked;  // the seconds at which the leaderboard was asked for
    for (int t = 1; t <= 75; ++t) {
        const int count = requestsOf(ServerRequestType::REALTIME_LEADERBOARD);
        second();
        if (HasFatalFailure()) return;
        if (requestsOf(ServerRequestType::REALTIME_LEADERBOARD) > count) asked.push_back(t);
    }
    // Created at zero: the creation's tick counts, so the 9th scheduled tick,
    // which comes in the 10th frame of a second (the first starts the timer).
    EXPECT_EQ(asked, (std::vector<int>{10, 40, 70}));
    EXPECT_EQ(requestsOf(ServerRequestType::REALTIME_LEADERBOARD) - before, 3);
    EXPECT_EQ(requestsOf(ServerRequestType::USER_DATA) - beforeData, 3);
}

TEST_F(ArenaTimeTest, ANewEndMovesTheCountdownAtOnce) {
    fakes.gameServer.serve(ServerRequestType::REALTIME_LEADERBOARD, game_test::arenaLeaderboard(false, 0, {}));
    server()->requestRealtimeLeaderboard();
    ASSERT_TRUE(settle());
    ArenaTime* time = ArenaTime::create(50);
    scene->getContentLayer()->addChild(time);
    EXPECT_EQ(time->getRemaining(), 0);
    EXPECT_EQ(time->getLabel()->getString(), "0d 00:00:00");
    run(4.0f, 1.0f);  // the first frame starts the timer
    EXPECT_EQ(time->getZeroTicks(), 4);

    fakes.gameServer.serve(ServerRequestType::REALTIME_LEADERBOARD, game_test::arenaLeaderboard(true, 90061, {}));
    server()->requestRealtimeLeaderboard();
    ASSERT_TRUE(settle());
    frame(1.0f);
    EXPECT_NEAR(time->getRemaining(), 90060, 1);
    EXPECT_EQ(time->getZeroTicks(), 4);  // kept for the next end
}

TEST_F(ArenaTimeTest, TheSignShowsItsTipOnlyWhileARoundRuns) {
    ArenaTimeBanner* sign = ArenaTimeBanner::create();
    ASSERT_NE(sign, nullptr);
    scene->getContentLayer()->addChild(sign);
    EXPECT_EQ(sign->getTip()->getString(), "");
    fakes.gameServer.serve(ServerRequestType::REALTIME_LEADERBOARD, game_test::arenaLeaderboard(false, 100, {}));
    server()->requestRealtimeLeaderboard();
    ASSERT_TRUE(settle());
    EXPECT_EQ(sign->getTip()->getString(), "");
    fakes.gameServer.serve(ServerRequestType::REALTIME_LEADERBOARD, game_test::arenaLeaderboard(true, 100, {}));
    server()->requestRealtimeLeaderboard();
    ASSERT_TRUE(settle());
    EXPECT_EQ(sign->getTip()->getString(), "Time left");
}

}  // namespace
