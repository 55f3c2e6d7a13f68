#pragma once
// Plays whole games through the real touch path with a scripted player: each
// turn it either taps a bubble or stands a piece up and walks it to one of the
// cells it can reach, chosen by its own generator (never the game's), and it
// checks the board's bookkeeping after every turn.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "BoardTestSupport.h"

namespace board_test {

// What one game did, to compare replays.
struct GameRecord {
    std::vector<std::string> turns;  // the action and the board after it
    int score = 0;
    int bestFruit = 0;
    bool stuck = false;  // no piece could move and no bubble was left
    int moves = 0;
};

// The score of a full board: 4 to the power of each level, wildcards at the
// highest ordinary level on the board.
inline int expectedFinalScore(const Rows& rows) {
    int topRegular = 1;
    for (const std::string& row : rows) {
        for (char c : row) {
            const int v = cellValue(c);
            if (v > 0 && v < 10) topRegular = std::max(topRegular, v);
        }
    }
    int score = 0;
    for (const std::string& row : rows) {
        for (char c : row) {
            const int v = std::abs(cellValue(c));
            if (v != 0) score += Piece::scoreOf(v == 11 ? topRegular : v);
        }
    }
    return score;
}

class GameDriver {
public:
    GameDriver(BoardTest& test, unsigned seed) : _test(test), _player(seed) {}

    // The game time of one step while the board is left to itself.
    float dt = 1.0f;

    // Plays the board's game to its end; the board must be at rest at the
    // player's turn.
    GameRecord playToEnd(int maxTurns = 400) {
        GameRecord record;
        for (int turn = 0; turn < maxTurns; ++turn) {
            if (!playTurn(record)) return record;
            if (::testing::Test::HasFailure()) return record;
        }
        ADD_FAILURE() << "the game did not end in " << maxTurns << " turns";
        return record;
    }

    // One turn; false once the game is over.
    bool playTurn(GameRecord& record) {
        Board* board = _test.board;
        if (board->getEmptyGridCount() == 0) {
            finish(record);
            return false;
        }
        std::vector<Grid*> movable;
        std::vector<Grid*> bubbles;
        for (int tag = 0; tag < 36; ++tag) {
            Grid* grid = board->getGrid(tag);
            const Piece* piece = grid->getPiece();
            if (!piece) continue;
            if (piece->isBuried()) bubbles.push_back(grid);
            if (piece->getState() == PieceState::IDLE && piece->getLevel() != PieceLevel::TOP) movable.push_back(grid);
        }
        std::shuffle(movable.begin(), movable.end(), _player);
        if (!bubbles.empty() && pick(8) == 0) {
            tapBubble(record, bubbles);
            return true;
        }
        for (Grid* from : movable) {
            tapFree(from);
            std::vector<Grid*> targets;
            for (int tag = 0; tag < 36; ++tag) {
                Grid* grid = board->getGrid(tag);
                if (grid->isEmpty() && grid->getState() == GridState::REACHABLE) targets.push_back(grid);
            }
            if (targets.empty()) {
                tapFree(from);  // put it down again
                continue;
            }
            Grid* to = targets[pick(static_cast<int>(targets.size()))];
            const int before = _test.user()->getMove();
            tap(to);
            EXPECT_EQ(_test.user()->getMove(), before - 1) << "a move spends exactly one move";
            ++record.moves;
            endTurn(record, "move " + std::to_string(from->getTag()) + ">" + std::to_string(to->getTag()));
            return true;
        }
        if (!bubbles.empty()) {
            tapBubble(record, bubbles);
            return true;
        }
        record.stuck = true;
        return false;
    }

private:
    int pick(int count) { return std::uniform_int_distribution<int>(0, count - 1)(_player); }

    void tap(Grid* grid) { _test.tap(grid->getTag() / 6, grid->getTag() % 6); }

    // A tap that must not spend a move.
    void tapFree(Grid* grid) {
        const int before = _test.user()->getMove();
        tap(grid);
        EXPECT_EQ(_test.user()->getMove(), before);
    }

    void tapBubble(GameRecord& record, const std::vector<Grid*>& bubbles) {
        Grid* bubble = bubbles[pick(static_cast<int>(bubbles.size()))];
        tapFree(bubble);
        endTurn(record, "bubble " + std::to_string(bubble->getTag()));
    }

    void endTurn(GameRecord& record, const std::string& action) {
        _test.settle(dt);
        checkBookkeeping();
        record.turns.push_back(action + "\n" + joined(boardText(_test.board)));
    }

    // Every piece on a cell names that cell, and every piece still in play is
    // on one: none lost, none on two cells.
    void checkBookkeeping() {
        Board* board = _test.board;
        int onCells = 0;
        for (int tag = 0; tag < 36; ++tag) {
            const Piece* piece = board->getGrid(tag)->getPiece();
            if (!piece) continue;
            ++onCells;
            EXPECT_EQ(piece->getGrid(), board->getGrid(tag)) << "cell " << tag;
        }
        int inPlay = 0;
        for (ge::Node* child : board->getPieceLayer()->getChildren()) {
            auto* piece = dynamic_cast<Piece*>(child);
            if (!piece || piece->getState() == PieceState::REMOVED || piece->getState() == PieceState::CLEARED) continue;
            ++inPlay;
            EXPECT_EQ(piece->getGrid()->getPiece(), piece) << "a piece in play off its cell";
        }
        EXPECT_EQ(inPlay, onCells);
    }

    // The board is full: the next touch, anywhere, clears it for the score.
    void finish(GameRecord& record) {
        Board* board = _test.board;
        const Rows full = boardText(board);
        for (const std::string& row : full) {
            EXPECT_EQ(row.find_first_of("abcdefghiw"), std::string::npos) << "a full board keeps no bubble";
        }
        EXPECT_EQ(_test.scene.notices, 1);
        const int expected = expectedFinalScore(full);
        int bestFruit = 1;
        for (const std::string& row : full) {
            for (char c : row) bestFruit = std::max(bestFruit, cellValue(c) == 11 ? 1 : cellValue(c));
        }
        // The picture of the full board is taken in the frame that follows.
        _test.frame();
        _test.touchAt(ge::Vec2(20, 20));
        for (int i = 0; i < 200 / dt && _test.scene.scoreBoards == 0; ++i) _test.step(dt);
        EXPECT_EQ(_test.scene.scoreBoards, 1);
        EXPECT_EQ(board->getEmptyGridCount(), 36);
        EXPECT_EQ(board->getTotalScore(), expected);
        EXPECT_EQ(board->getBestFruit(), bestFruit);
        record.score = board->getTotalScore();
        record.bestFruit = board->getBestFruit();
    }

    BoardTest& _test;
    std::mt19937 _player;
};

}  // namespace board_test
