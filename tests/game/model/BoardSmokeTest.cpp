/*
 * Plays whole games on seeds 1 to 3, each on a fresh board, and prints every result and the total
 * time.
 */
#include <chrono>

#include "BoardGameDriver.h"

namespace board_test {
namespace {

class BoardSmokeTest : public BoardTest {};

TEST_F(BoardSmokeTest, WholeGame) {
    auto start = std::chrono::steady_clock::now();
    for (unsigned seed = 1; seed <= 3; ++seed) {
        GameRandom::seed(seed);
        // The player outlives each board, and walks spend moves; at zero the board refuses
        // touches.
        user()->setMove(1000);
        scene.notices = scene.scoreBoards = 0;
        addBoard();
        board->loadGame({});
        // Steps whole seconds, at most 60, until the player's turn.
        settle(1.0f);
        GameDriver driver(*this, seed);
        GameRecord record = driver.playToEnd();
        std::cout << "seed " << seed << " turns " << record.turns.size() << " score " << record.score << " stuck "
                  << record.stuck << "\n";
    }
    std::cout << std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() << " s\n";
}

}  // namespace
}  // namespace board_test
