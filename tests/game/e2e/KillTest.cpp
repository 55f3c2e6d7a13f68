// Faults on the way: the game killed (SIGKILL) at random moments of a scripted
// run, then started again; and each save file damaged in turn before a start.
// Every start must reach the game screen with a readable player record and
// either the saved game or a new one.
//
// The kill loop runs GE_KILL_ROUNDS rounds (3 by default; `make kill-test`
// runs 50) from the seed GE_KILL_SEED (27 by default).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <thread>

#include "E2ETestSupport.h"
#include "director/Director.h"
#include "model/Board.h"
#include "model/GameContext.h"
#include "model/SaveFiles.h"
#include "model/User.h"
#include "support/ChildProcess.h"

namespace game_test {
namespace {

using ReadResult = LocalDataPort::ReadResult;

int environmentNumber(const char* name, int fallback) {
    const char* value = std::getenv(name);
    return value && *value ? std::atoi(value) : fallback;
}

// The headless runner on a script of tests/data/e2e with the player's files
// in `dataHome`.
std::unique_ptr<ge::test::ChildProcess> startRunner(const std::string& script, const std::string& dataHome) {
    return std::make_unique<ge::test::ChildProcess>(
        GE_HEADLESS_RUNNER,
        std::vector<std::string>{"GE_SCRIPT=" + std::string(GE_TEST_DATA_DIR) + "/e2e/" + script,
                                 "GE_DATA_HOME=" + dataHome});
}

class KillTest : public E2ETest {
protected:
    // Starts the game in this process on restart.script: it must reach the
    // game screen, restoring the saved game when one is readable.
    void restartAndCheck(const std::string& round, bool afterKill) {
        SCOPED_TRACE(round);
        const SaveFileContents before = readSaveFiles(dataFolder());
        if (afterKill) {
            EXPECT_NE(before.user.result, ReadResult::DAMAGED) << "a kill never leaves the record unreadable";
        }
        const bool savedGame = (before.game.result == ReadResult::READ || before.game.result == ReadResult::RECOVERED) &&
                               before.game.map.count("piece_levels");
        const std::string savedLevels = savedGame ? levelsText(before.game.map.at("piece_levels").asValueVector()) : "";
        ScriptedRun* running = nullptr;
        ScriptedRun::Options options;
        options.mark = [&](const std::string& name) {
            User* user = GameContext::getInstance()->getUser();
            if (name == "record") {
                EXPECT_GE(user->getMove(), 0);
                EXPECT_LE(user->getMove(), 1000);
            } else if (name == "game") {
                Board* board = running->board();
                EXPECT_NE(board, nullptr);
                const std::string levels = board ? levelsText(board->getPieceLevels()) : "";
                EXPECT_NE(levels.find_first_not_of(". "), std::string::npos) << "a board with pieces";
                // A saved game in progress comes back as it was (a finished
                // game is saved cleared: a new one follows it).
                if (savedGame && board && savedLevels.find_first_not_of(". ") != std::string::npos) {
                    EXPECT_EQ(levels, savedLevels);
                }
            }
            return !::testing::Test::HasFatalFailure();
        };
        ScriptedRun run(options);
        running = &run;
        EXPECT_TRUE(run.run(readScript("restart.script"))) << run.error() << keepFailureFrame(run);
        const SaveFileContents after = readSaveFiles(dataFolder());
        EXPECT_EQ(after.user.result, ReadResult::READ);
    }
};

TEST_F(KillTest, TheGameKilledAtRandomMomentsAlwaysStartsAgain) {
    const int rounds = environmentNumber("GE_KILL_ROUNDS", 3);
    std::mt19937 random(static_cast<unsigned>(environmentNumber("GE_KILL_SEED", 27)));
    // A whole kill_run.script takes several seconds; kills fall anywhere in
    // it, from the loading screen on.
    std::uniform_int_distribution<int> moment(300, 9000);
    int killed = 0;
    for (int round = 0; round < rounds; ++round) {
        const int after = moment(random);
        const auto runner = startRunner("kill_run.script", folder / "data");
        ASSERT_TRUE(runner->started()) << runner->report();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(after);
        while (std::chrono::steady_clock::now() < deadline && !runner->poll())
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (runner->kill()) {
            ++killed;
        } else {
            EXPECT_TRUE(ge::test::ChildProcess::exitedWith(runner->wait(), 0))
                << "the run ended on its own, and not well: " << runner->report();
        }
        restartAndCheck("round " + std::to_string(round) + ", killed after " + std::to_string(after) + " ms", true);
        if (HasFatalFailure()) return;
    }
    EXPECT_GT(killed, 0) << "no round was killed";
}

// Each save file damaged in turn (the file alone, then with its kept copy):
// the next start goes on with what is left, as the save files promise.
TEST_F(KillTest, EachDamagedSaveFileIsHandledAtTheNextStart) {
    // Every file written once: a run that logs in and plays.
    {
        ScriptedRun run({});
        ASSERT_TRUE(run.run(readScript("save_everything.script"))) << run.error() << keepFailureFrame(run);
    }
    const SaveFileContents good = readSaveFiles(dataFolder());
    ASSERT_EQ(good.user.result, ReadResult::READ);
    ASSERT_EQ(good.game.result, ReadResult::READ);
    ASSERT_EQ(good.platform.result, ReadResult::READ);
    ASSERT_EQ(good.serverCache.result, ReadResult::READ);

    const struct {
        const char* file;
        bool keptCopyToo;
    } cases[] = {{SaveFiles::USER_FILE, false},         {SaveFiles::USER_FILE, true},
                 {SaveFiles::GAME_FILE, false},         {SaveFiles::GAME_FILE, true},
                 {SaveFiles::PLATFORM_FILE, true},      {SaveFiles::SERVER_CACHE_FILE, true}};
    std::mt19937 random(7);
    for (const auto& c : cases) {
        const std::string path = dataFolder() + "/" + c.file;
        // Garbage of the file's own length: neither JSON nor scrambled JSON.
        const auto size = std::filesystem::file_size(path);
        std::string garbage(size, '\0');
        for (char& byte : garbage) byte = static_cast<char>(random());
        folder.write(std::string("data/quorvel-varn/") + c.file, garbage);
        if (c.keptCopyToo) folder.write(std::string("data/quorvel-varn/") + c.file + ".bak", garbage.substr(0, size / 2));
        restartAndCheck(std::string(c.file) + (c.keptCopyToo ? " and its kept copy" : ""), false);
        // The player record and the game are moved aside; the login and the
        // server's cache simply start empty.
        const bool movedAside = std::string(c.file) == SaveFiles::USER_FILE || std::string(c.file) == SaveFiles::GAME_FILE;
        if (c.keptCopyToo && movedAside) {
            EXPECT_TRUE(std::filesystem::exists(path + ".damaged")) << c.file << " is moved aside, not overwritten";
        }
        if (HasFatalFailure()) return;
    }
}

}  // namespace
}  // namespace game_test
