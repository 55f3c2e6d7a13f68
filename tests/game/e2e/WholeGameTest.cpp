// The whole game end to end through the executable's launch path, from the
// script tests/data/e2e/whole_game.script: a first run (loading, intro video,
// menu), a login, the arena, the tutorial, a whole game to the score board
// with the high score shared, the credits, quitting from the window, a second
// run that restores the game in progress; then the player's files on disk.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <thread>

#include "E2ETestSupport.h"
#include "ReferenceScreenshot.h"
#include "ScriptedRun.h"
#include "director/Director.h"
#include "model/Board.h"
#include "model/GameContext.h"
#include "model/SaveFiles.h"
#include "model/User.h"
#include "services/Server.h"
#include "services/Social.h"

namespace game_test {
namespace {

class WholeGameTest : public E2ETest {};

User* user() { return GameContext::getInstance()->getUser(); }

int requestsOfType(const FakeGameServer& server, int type) {
    int n = 0;
    for (const FakeGameServer::Received& r : server.received()) n += r.type == type;
    return n;
}

// The last request of the type, waiting a little for it to arrive.
FakeGameServer::Received lastRequestOfType(const FakeGameServer& server, int type) {
    for (int i = 0; i < 200 && requestsOfType(server, type) == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    FakeGameServer::Received last;
    for (const FakeGameServer::Received& r : server.received()) {
        if (r.type == type) last = r;
    }
    return last;
}

TEST_F(WholeGameTest, AFirstRunThroughEveryScreenToARestoredGame) {
    ge::ValueVector inProgress;
    int finalScore = 0;
    int movesAtStart = 0;
    ScriptedRun* running = nullptr;
    ScriptedRun::Options options;
    options.shot = [](const std::string& name, const std::vector<uint8_t>& rgba, int width, int height,
                      double differing) {
        ScreenshotTolerance tolerance;
        if (differing > 0) tolerance.maxDifferentFraction = differing;
        EXPECT_TRUE(matchesReference(name, rgba, width, height, tolerance));
        return true;  // a picture that differs fails the test; the run goes on
    };
    options.mark = [&](const std::string& name) {
        SCOPED_TRACE(name);
        if (name == "first-run") {
            EXPECT_TRUE(user()->isFirstVideo());
            EXPECT_TRUE(user()->isFirstGuide());
            EXPECT_EQ(user()->getMove(), 1000);
        } else if (name == "logged-in") {
            EXPECT_TRUE(GameContext::getInstance()->getSocial()->isLoggedIn());
            EXPECT_EQ(GameContext::getInstance()->getSocial()->getPlatform(), "wb");
        } else if (name == "game-start") {
            EXPECT_FALSE(user()->isFirstGuide());
            EXPECT_FALSE(user()->isFirstVideo());
            movesAtStart = user()->getMove();
            EXPECT_EQ(movesAtStart, 1000) << "the tutorial costs no move";
        } else if (name == "game-over") {
            Board* board = running->board();
            finalScore = board->getTotalScore();
            EXPECT_GT(finalScore, 0);
            EXPECT_EQ(user()->getLastScore(), finalScore);
            EXPECT_LT(user()->getMove(), movesAtStart);
            // The result went to the game server.
            const FakeGameServer::Received post = lastRequestOfType(fakes(running).gameServer, ServerRequestType::POST_SCORE);
            EXPECT_EQ(post.data.getType() == ge::Value::Type::MAP ? post.data.asValueMap().at("best_score").asInt() : -1,
                      finalScore);
        } else if (name == "shared") {
            EXPECT_EQ(requestsOfType(fakes(running).gameServer, ServerRequestType::POST_SCORE), 1);
            EXPECT_EQ(fakes(running).networks.requestsFor("/weibo/2/statuses/share.json").size(), 1u);
        } else if (name == "game-in-progress") {
            inProgress = running->board()->getPieceLevels();
        } else if (name == "second-run") {
            EXPECT_FALSE(user()->isFirstVideo());
            EXPECT_EQ(user()->getBestFruit() > 0, true);
            EXPECT_TRUE(GameContext::getInstance()->getSocial()->isLoggedIn()) << "the login is kept";
        } else if (name == "restored") {
            EXPECT_EQ(levelsText(running->board()->getPieceLevels()), levelsText(inProgress));
        }
        return !::testing::Test::HasFatalFailure();
    };
    ScriptedRun run(options);
    running = &run;
    ASSERT_TRUE(run.run(readScript("whole_game.script"))) << run.error() << keepFailureFrame(run);

    // What the player's folder holds after the second run quit.
    const SaveFileContents files = readSaveFiles(dataFolder());
    EXPECT_EQ(files.user.result, LocalDataPort::ReadResult::READ);
    ASSERT_EQ(files.user.map.count("game"), 1u);
    EXPECT_EQ(files.user.map.at("game").asValueMap().at("high_score").asInt(), finalScore);
    EXPECT_EQ(files.game.result, LocalDataPort::ReadResult::READ);
    ASSERT_EQ(files.game.map.count("piece_levels"), 1u);
    EXPECT_EQ(levelsText(files.game.map.at("piece_levels").asValueVector()), levelsText(inProgress));
    EXPECT_EQ(files.platform.result, LocalDataPort::ReadResult::READ);
    EXPECT_EQ(files.serverCache.result, LocalDataPort::ReadResult::READ);
}

}  // namespace
}  // namespace game_test
