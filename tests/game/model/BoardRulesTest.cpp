// The rules of a turn on hand-made boards: merges and their chains,
// wildcards, the top piece, bubbles, the generation of new pieces with its
// draws, the opening position and the final clearing with its score.
#include <cstdlib>
#include <deque>

#include "BoardTestSupport.h"
#include "text/Label.h"

namespace board_test {
namespace {

class BoardRulesTest : public BoardTest {
public:
    // The game's draws come from this list, in order; running past its end
    // fails the test.
    void draws(const std::vector<int>& values) {
        _draws.assign(values.begin(), values.end());
        GameRandom::setSource([this] {
            if (_draws.empty()) {
                ADD_FAILURE() << "one draw too many";
                return 0;
            }
            const int r = _draws.front();
            _draws.pop_front();
            return r;
        });
    }
    size_t drawsLeft() const { return _draws.size(); }

    // The pieces that appeared, as text.
    Rows newPieces() const {
        Rows rows(6, "......");
        for (Piece* piece : board->appearing()) {
            const int tag = piece->getGrid()->getTag();
            rows[static_cast<size_t>(5 - tag / 6)][static_cast<size_t>(tag % 6)] = cellChar(piece->getLevel());
        }
        return rows;
    }

private:
    std::deque<int> _draws;
};

// r such that a draw gives u (rounded as the game converts it).
constexpr int drawOf(double u) { return static_cast<int>(u * 2147483648.0); }

struct MoveCase {
    const char* what;
    Rows board;
    int fromRow, fromCol, toRow, toCol;
    Rows standing;  // afterwards, bubbles left out
};

void playMoves(BoardRulesTest& test, const std::vector<MoveCase>& cases) {
    for (const MoveCase& c : cases) {
        SCOPED_TRACE(c.what);
        test.boardOf(c.board);
        test.settle();
        test.tap(c.fromRow, c.fromCol);
        test.tap(c.toRow, c.toCol);
        ASSERT_EQ(test.board->getState(), BoardState::MOVING);
        test.settle();
        EXPECT_EQ(boardText(test.board, false), c.standing);
        EXPECT_EQ(test.board->getSelectedPiece(), nullptr);
    }
}

TEST_F(BoardRulesTest, FourOrMoreInALineMerge) {
    const Rows none(5, "......");
    auto with = [&none](const char* row1, const char* row0) {
        Rows rows(4, "......");
        rows.push_back(row1);
        rows.push_back(row0);
        return rows;
    };
    playMoves(*this, {
        {"three do not merge", with("..1...", "11...."), 1, 2, 0, 2, with("......", "111...")},
        {"four merge on the moved piece", with("...1..", "111..."), 1, 3, 0, 3, with("......", "...2..")},
        {"five, the moved one in the middle", with("..1...", "11.11."), 1, 2, 0, 2, with("......", "..2...")},
        {"six", with("...1..", "111.11"), 1, 3, 0, 3, with("......", "...2..")},
        {"another level does not count", with("...1..", "112..."), 1, 3, 0, 3, with("......", "1121..")},
        {"a diagonal", {"......", "......", ".....1", "..1...", ".1....", "1....."}, 3, 5, 3, 3,
         {"......", "......", "...2..", "......", "......", "......"}},
        {"the other diagonal", {"......", "......", "....1.", ".1....", "..1...", "...1.."}, 3, 4, 3, 0,
         {"......", "......", "2.....", "......", "......", "......"}},
        {"a vertical and a horizontal line merge together",
         {"..4...", "..4...", "..4...", "...444", "......", "4....."}, 0, 0, 2, 2,
         {"......", "......", "......", "..5...", "......", "......"}},
        {"merges chain", {"......", "......", "2.....", ".2....", "..2..1", "111..."}, 1, 5, 0, 3,
         {"......", "......", "......", "......", "......", "...3.."}},
        {"a bubble breaks the line until it opens and merges itself",
         {"......", "......", "......", "......", "....1.", "1a11.."}, 1, 4, 0, 4,
         {"......", "......", "......", "......", "......", ".2...."}},
    });
}

TEST_F(BoardRulesTest, WildcardsAndTheTopPiece) {
    playMoves(*this, {
        {"a wildcard takes the higher of two lines",
         {"......", "......", "...5..", "...5..", "...5..", "333..W"}, 0, 5, 0, 3,
         {"......", "......", "......", "......", "......", "3336.."}},
        {"a wildcard next to no line stays one", {"......", "......", "......", "......", "1.....", "2....W"}, 0, 5, 3,
         3, {"......", "......", "...W..", "......", "1.....", "2....."}},
        {"a wildcard counts in another piece's line and goes with it",
         {"......", "......", "......", "......", "...1..", "1W1..."}, 1, 3, 0, 3,
         {"......", "......", "......", "......", "......", "...2.."}},
        {"nine becomes the top piece, which merges no more",
         {"......", "......", "...T..", "...T..", "...T..", "999..9"}, 0, 5, 0, 3,
         {"......", "......", "...T..", "...T..", "...T..", "...T.."}},
    });
}

// The count of new pieces from one draw compared with the thresholds (in
// double precision but for one case), a wildcard chance by the pieces
// removed and the empty cells, one wildcard at most, and levels from the
// level table capped at the highest level outside bubbles.
TEST_F(BoardRulesTest, GenerationDrawsTheCountCellsWildcardAndLevels) {
    // A board with `filled` cells taken (tags 0 up) by levels 1 and 2, the
    // last one level `top`.
    auto boardWith = [](int filled, char top) {
        Rows rows(6, "......");
        for (int tag = 0; tag < filled; ++tag) {
            const char c = tag == filled - 1 ? top : (tag % 2 ? '2' : '1');
            rows[static_cast<size_t>(5 - tag / 6)][static_cast<size_t>(tag % 6)] = c;
        }
        return rows;
    };
    const int no = drawOf(0.99);  // no wildcard
    struct Case {
        const char* what;
        int filled;
        char top;
        int removed;
        std::vector<int> draws;
        std::vector<std::pair<int, char>> pieces;  // tag and level, in order
    } cases[] = {
        {"more than half empty: three, no count drawn", 12, '2', 0,
         {35, no, drawOf(0.1), 34, no, drawOf(0.5), 33, no, drawOf(0.75)},
         {{35, '1'}, {34, '2'}, {33, '1'}}},  // 0.75 gives 3, capped to 1
        {"half empty: two when the draw is 0.3 or less", 18, '2', 0,
         {drawOf(0.1), 35, no, drawOf(0.1), 34, no, drawOf(0.1)}, {{35, '1'}, {34, '1'}}},
        {"half empty: 0.3 in single precision is above 0.3", 18, '2', 0,
         {drawOf(0.3), 35, no, drawOf(0.1), 34, no, drawOf(0.1), 33, no, drawOf(0.1)},
         {{35, '1'}, {34, '1'}, {33, '1'}}},
        {"half empty after a merge: none", 26, '2', 1, {drawOf(0.15)}, {}},
        {"half empty after a merge: one", 26, '2', 3, {drawOf(0.35), 35, no, drawOf(0.1)}, {{35, '1'}}},
        {"half empty after a merge: two, each on the first empty cell from the drawn one on", 26, '2', 2,
         {drawOf(0.6), 0, no, drawOf(0.1), 0, no, drawOf(0.1)}, {{26, '1'}, {27, '1'}}},
        {"a quarter empty: 0.5 exactly gives one", 27, '2', 0, {1 << 30, 35, no, drawOf(0.1)}, {{35, '1'}}},
        {"a quarter empty: above 0.5 gives two", 27, '2', 0,
         {drawOf(0.51), 35, no, drawOf(0.1), 34, no, drawOf(0.1)}, {{35, '1'}, {34, '1'}}},
        {"a quarter empty after a merge: none", 27, '2', 2, {drawOf(0.7)}, {}},
        {"a quarter empty after a merge: 0.8 in single precision is above 0.8", 27, '2', 2,
         {drawOf(0.8), 35, no, drawOf(0.1)}, {{35, '1'}}},
        {"five removed, a quarter empty: a chance of 0.8", 27, '2', 5, {drawOf(0.9), 35, drawOf(0.79)}, {{35, 'W'}}},
        {"six or more removed with more than half empty: 0.8", 12, '2', 7,
         {35, drawOf(0.81), drawOf(0.1), 34, drawOf(0.79), 33, drawOf(0.5), drawOf(0.1)},
         {{35, '1'}, {34, 'W'}, {33, '1'}}},
        {"nothing removed, more than half empty: a draw of exactly 0 is still a wildcard", 12, '2', 0,
         {35, 0, 34, 0, drawOf(0.1), 33, drawOf(0.5), drawOf(0.1)}, {{35, 'W'}, {34, '1'}, {33, '1'}}},
        {"levels from the table up to the highest on the board", 12, '9', 0,
         {35, no, drawOf(0.4), 34, no, drawOf(0.41), 33, no, drawOf(0.999)}, {{35, '1'}, {34, '2'}, {33, '9'}}},
        {"a bubble's level does not raise the cap", 12, 'i', 0,
         {35, no, drawOf(0.85), 34, no, drawOf(0.75), 33, no, drawOf(0.71)}, {{35, '1'}, {34, '1'}, {33, '1'}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        boardOf(boardWith(c.filled, c.top));
        settle();
        board->setRemovedThisTurn(c.removed);
        draws(c.draws);
        board->generatePieces();
        GameRandom::setSource(nullptr);
        EXPECT_EQ(drawsLeft(), 0u);
        EXPECT_EQ(board->getRemovedThisTurn(), 0);
        Rows expected(6, "......");
        for (auto [tag, level] : c.pieces) expected[static_cast<size_t>(5 - tag / 6)][static_cast<size_t>(tag % 6)] = level;
        EXPECT_EQ(newPieces(), expected);
        EXPECT_EQ(board->getState(), c.pieces.empty() ? BoardState::PLAYER_TURN : BoardState::GENERATING);
        for (Piece* piece : board->appearing()) EXPECT_EQ(piece->getState(), PieceState::NEW);
    }
}

// The last pieces come in bubbles that break at once; only a board full
// after their checks ends the game.
TEST_F(BoardRulesTest, AFullBoardOpensItsLastBubblesBeforeTheGameEnds) {
    boardOf(Rows{"123412", "341234", "123412", "341234", "123412", "34123a"});
    settle();
    ASSERT_EQ(board->getEmptyGridCount(), 0);
    EXPECT_EQ(boardText(board), (Rows{"123412", "341234", "123412", "341234", "123412", "341231"}));
    EXPECT_EQ(scene.notices, 1);

    // One cell left: after a move the generation fills the cell it left,
    // the new bubble opens at once, and the game ends when nothing merges.
    boardOf(Rows{"123412", "341234", "123412", "341234", "123412", "34121."});
    settle();
    scene.notices = 0;
    // The moved piece's idle wait, the count, the cell, no wildcard, a 2,
    // and the revealed piece's idle wait.
    draws({0, 0, 4, drawOf(0.99), drawOf(0.5), 0});
    tap(0, 4);
    tap(0, 5);
    settle();
    EXPECT_EQ(drawsLeft(), 0u);
    GameRandom::setSource(nullptr);
    EXPECT_EQ(boardText(board), (Rows{"123412", "341234", "123412", "341234", "123412", "341221"}));
    EXPECT_EQ(scene.notices, 1);
    EXPECT_EQ(board->getState(), BoardState::PLAYER_TURN);
}

// The full board clears level by level; each level scores 4 to its power a
// piece; wildcards go with the highest ordinary level, the top pieces last.
TEST_F(BoardRulesTest, FinalClearingScoresLevelByLevel) {
    const Rows full{"1111T1", "212121", "W55W5W", "121212", "212121", "T21212"};
    boardOf(full);
    ASSERT_EQ(scene.notices, 1);
    touchAt(ge::Vec2(10, 10));  // anywhere on the screen
    EXPECT_EQ(board->getState(), BoardState::FINAL_CLEARING);
    EXPECT_EQ(scene.scorings, 1);

    // 0.3 s after a piece starts clearing, its score rises from it.
    step(0.01f);
    step(0.3f);
    std::vector<ge::Label*> labels;
    for (ge::Node* child : board->getPieceLayer()->getChildren()) {
        if (auto* label = dynamic_cast<ge::Label*>(child)) labels.push_back(label);
    }
    ASSERT_EQ(labels.size(), 16u);
    for (ge::Label* label : labels) {
        EXPECT_EQ(label->getString(), "+4");
        EXPECT_EQ(label->getLocalZOrder(), 1);
        EXPECT_EQ(label->getTextColor(), ge::Color4B(157, 223, 63, 255));
        EXPECT_TRUE(label->isShadowEnabled());
    }
    for (int i = 0; i < 100 && scene.scoreBoards == 0; ++i) step(0.5f);
    step(1.2f);  // the last scores fade away
    EXPECT_EQ(scene.scoreBoards, 1);
    const int ones = 16, twos = 12, fives = 3, wildcards = 3, tops = 2;
    const std::vector<int> expected = {ones * 4, ones * 4 + twos * 16, ones * 4 + twos * 16 + (fives + wildcards) * 1024,
                                       ones * 4 + twos * 16 + (fives + wildcards) * 1024 + tops * 1048576};
    EXPECT_EQ(scene.scores, expected);
    EXPECT_EQ(board->getTotalScore(), expected.back());
    EXPECT_EQ(board->getBestFruit(), 10);
    EXPECT_EQ(board->getTopRegularLevel(), 5);
    EXPECT_EQ(board->getEmptyGridCount(), 36);
    EXPECT_EQ(board->getPieceLayer()->getChildrenCount(), 0);
}

TEST_F(BoardRulesTest, ANewGameOpensWithThreePiecesOfEachLevelOneToFourAndThreeBubbles) {
    for (unsigned seed : {0u, 7u}) {
        GameRandom::seed(seed);
        boardOf(ge::ValueMap{});
        settle();
        int counts[12] = {};
        int bubbles = 0;
        for (int tag = 0; tag < 36; ++tag) {
            const Piece* piece = board->getGrid(tag)->getPiece();
            if (!piece) continue;
            if (piece->isBuried()) {
                ++bubbles;
            } else {
                ++counts[piece->getLevel()];
            }
        }
        EXPECT_EQ(bubbles, 3);
        for (int level = 1; level <= 4; ++level) EXPECT_EQ(counts[level], 3) << level;
        EXPECT_EQ(board->getEmptyGridCount(), 21);
        EXPECT_EQ(board->getTotalScore(), 0);
    }
}

// The game draws from a generator of its own: draws from the C library's
// rand() and a new seed of it in between (as a library may make while the
// game starts) leave the opening position as it was.
TEST_F(BoardRulesTest, ANewGameFromSeedZeroIsTheSameWhateverElseDrawsFromRand) {
    GameRandom::seed(0);
    boardOf(ge::ValueMap{});
    settle();
    const Rows opening = boardText(board);

    GameRandom::seed(0);
    for (int i = 0; i < 12; ++i) std::rand();
    std::srand(12345);
    boardOf(ge::ValueMap{});
    settle();
    EXPECT_EQ(boardText(board), opening);
}

}  // namespace
}  // namespace board_test
