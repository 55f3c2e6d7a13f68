#pragma once
// Plays whole games through the real touch path with the scripted player,
// checking the board's bookkeeping after every turn and the score at the end.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "BoardPlayer.h"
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
        if (_test.board->getEmptyGridCount() == 0) {
            finish(record);
            return false;
        }
        const std::string action = _player.playTurn(*_test.board, [this, &record](int tag, bool move) {
            const int before = _test.user()->getMove();
            _test.tap(tag / 6, tag % 6);
            EXPECT_EQ(_test.user()->getMove(), before - (move ? 1 : 0)) << "a move spends exactly one move";
            record.moves += move ? 1 : 0;
        });
        if (action.empty()) {
            record.stuck = true;
            return false;
        }
        _test.settle(dt);
        checkBookkeeping();
        record.turns.push_back(action + "\n" + joined(boardText(_test.board)));
        return true;
    }

private:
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
    BoardPlayer _player;
};

}  // namespace board_test
