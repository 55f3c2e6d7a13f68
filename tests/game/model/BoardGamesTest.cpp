// Whole games played through the real touch path from fixed seeds, each to
// its full board and final clearing: no piece is lost or doubled, every move
// spends exactly one move, the score is the sum of the pieces left, and each
// game replays identically from its seed.
#include <chrono>
#include <cstdlib>

#include "BoardGameDriver.h"

namespace board_test {
namespace {

class BoardGamesTest : public BoardTest {
public:
    GameRecord play(unsigned seed) {
        GameRandom::seed(seed);
        user()->setMove(1000);
        scene = RecordingScene();
        boardOf(ge::ValueMap{});
        settle(1.0f);
        GameDriver driver(*this, seed);
        return driver.playToEnd();
    }

    // Plays the games of seeds first to last, each twice.
    void playGames(unsigned first, unsigned last) {
        const auto start = std::chrono::steady_clock::now();
        int turns = 0;
        for (unsigned seed = first; seed <= last && !HasFailure(); ++seed) {
            SCOPED_TRACE("seed " + std::to_string(seed));
            const GameRecord record = play(seed);
            const GameRecord replay = play(seed);
            EXPECT_EQ(replay.turns, record.turns);
            EXPECT_EQ(replay.score, record.score);
            EXPECT_FALSE(record.stuck) << "no piece could move and no bubble was left";
            EXPECT_GT(record.score, 0);
            turns += static_cast<int>(record.turns.size());
        }
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::printf("%u games, each played twice: %d turns, %.1f s\n", last - first + 1, turns, seconds);
    }
};

// A few games on every test run; all two hundred on demand (about five
// minutes with the sanitizers):
//   test_game_model --gtest_also_run_disabled_tests --gtest_filter='BoardGamesTest.*'
TEST_F(BoardGamesTest, GamesFromFixedSeeds) { playGames(1, 10); }

TEST_F(BoardGamesTest, DISABLED_TwoHundredGamesFromFixedSeeds) { playGames(1, 200); }

}  // namespace
}  // namespace board_test
