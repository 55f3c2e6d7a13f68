// The board's layout and edges, and what touches do: refusals, selection,
// the cells a piece can reach, and the walk with its footprints.
#include <map>
#include <set>

#include "BoardTestSupport.h"
#include "scene/EventDispatcher.h"
#include "base/EventListenerTouchOneByOne.h"

namespace board_test {
namespace {

class BoardTouchTest : public BoardTest {
public:
    // The world rectangle of the board: origin (134, 222), 750 x 750.
    static constexpr float kLeft = 134.0f;
    static constexpr float kBottom = 222.0f;
    static constexpr float kSide = 750.0f;

    void SetUp() override {
        BoardTest::SetUp();
        if (HasFatalFailure()) return;
        // Asked after the board; sees every touch the board does not claim.
        behind = ge::EventListenerTouchOneByOne::create();
        behind->onTouchBegan = [this](ge::Touch*, ge::Event*) {
            ++unclaimed;
            return false;
        };
        director->getEventDispatcher()->addEventListenerWithFixedPriority(behind, 1);
    }
    void TearDown() override {
        if (behind) director->getEventDispatcher()->removeEventListener(behind);
        BoardTest::TearDown();
    }

    // The marks of every cell, top row first: 'r' REACHABLE, 'u'
    // UNREACHABLE, '.' NONE.
    Rows marks() const {
        Rows rows;
        for (int i = 5; i >= 0; --i) {
            std::string row;
            for (int j = 0; j < 6; ++j) {
                const GridState state = board->getGrid(i, j)->getState();
                row += state == GridState::REACHABLE ? 'r' : state == GridState::UNREACHABLE ? 'u' : '.';
            }
            rows.push_back(row);
        }
        return rows;
    }

    // The frames of the edge sprites on each cell, once the old ones are gone.
    std::map<int, std::set<std::string>> edges() {
        step(0.01f);
        step(0.01f);
        std::map<int, std::set<std::string>> found;
        for (ge::Node* child : board->getEdgeLayer()->getChildren()) {
            auto* sprite = static_cast<ge::Sprite*>(child);
            const ge::Vec2 p = sprite->getPosition();
            const int tag = static_cast<int>(p.x / 125) + 6 * static_cast<int>(p.y / 125);
            for (int n = 1; n <= 20; ++n) {
                const std::string name = "grid_" + std::to_string(n) + ".png";
                if (shows(sprite, name)) found[tag].insert(name);
            }
        }
        return found;
    }

    ge::EventListenerTouchOneByOne* behind = nullptr;
    int unclaimed = 0;
};

TEST_F(BoardTouchTest, CellsLieRowByRowFromTheBottomLeft) {
    addBoard();
    EXPECT_TRUE(board->getContentSize().equals(ge::Size(750, 750)));
    EXPECT_TRUE(board->getAnchorPoint().equals(ge::Vec2(0.5f, 0.5f)));
    struct Case {
        int row, col, tag;
        const char* frame;
        ge::Vec2 position;  // one point inward on the outer ring
    } cases[] = {
        {0, 0, 0, "grid_0_0.png", {63.5f, 63.5f}},   {0, 1, 1, "grid_0_1.png", {187.5f, 63.5f}},
        {2, 3, 15, "grid_0_1.png", {437.5f, 312.5f}}, {5, 0, 30, "grid_0_1.png", {63.5f, 686.5f}},
        {5, 5, 35, "grid_0_0.png", {686.5f, 686.5f}}, {3, 5, 23, "grid_0_0.png", {686.5f, 437.5f}},
    };
    for (const Case& c : cases) {
        Grid* grid = board->getGrid(c.row, c.col);
        ASSERT_NE(grid, nullptr);
        EXPECT_EQ(grid, board->getGrid(c.tag));
        EXPECT_EQ(grid->getTag(), c.tag);
        EXPECT_TRUE(shows(grid, c.frame)) << c.tag;
        EXPECT_TRUE(grid->getPosition().equals(c.position)) << c.tag;
        EXPECT_EQ(grid->getParent(), board->getCellLayer());
    }
    EXPECT_TRUE(board->getGridPosition(5, 5).equals(ge::Vec2(687.5f, 687.5f)));
    for (auto [row, col] : {std::pair{6, 0}, {0, 6}, {-1, 0}, {0, -1}}) EXPECT_EQ(board->getGrid(row, col), nullptr);
    EXPECT_EQ(board->getGrid(36), nullptr);
    EXPECT_EQ(board->getGrid(-1), nullptr);

    // The root's layers, by z-order and tag.
    ge::Node* root = board->getCellLayer()->getParent();
    EXPECT_EQ(root->getParent(), board);
    const struct {
        ge::Node* layer;
        int z, tag;
    } layers[] = {{board->getCellLayer(), 1, 1},
                  {board->getEdgeLayer(), 2, 3},
                  {board->getFootprintLayer(), 3, 4},
                  {board->getPieceLayer(), 4, 2}};
    for (const auto& l : layers) {
        EXPECT_EQ(root->getChildByTag(l.tag), l.layer);
        EXPECT_EQ(l.layer->getLocalZOrder(), l.z);
    }
}

// A standing piece gets a tile; open cells get borders towards it and towards
// the rim, and corners towards it on the diagonals.
TEST_F(BoardTouchTest, EdgesFollowTheStandingPieces) {
    boardOf(Rows{"......", "......", "......", "..3...", "......", "......"});
    auto found = edges();
    const std::map<int, std::set<std::string>> expected = {
        {14, {"grid_16.png"}},                  // the piece (2, 2)
        {20, {"grid_4.png"}},                   // above it: closed below
        {8, {"grid_8.png"}},                    // below it: closed above
        {13, {"grid_1.png"}},                   // left of it: closed right
        {15, {"grid_2.png"}},                   // right of it: closed left
        {19, {"grid_20.png"}},                  // up-left of it: corner down-right
        {21, {"grid_18.png"}},                  // up-right: corner down-left
        {7, {"grid_19.png"}},                   // down-left: corner up-right
        {9, {"grid_17.png"}},                   // down-right: corner up-left
        {0, {"grid_6.png"}},                    // the rim below and left
        {35, {"grid_9.png"}},                   // the rim above and right
        {12, {"grid_2.png"}},                   // the rim left
        {2, {"grid_4.png"}},                    // the rim below, the piece two rows up
    };
    for (const auto& [tag, frames] : expected) EXPECT_EQ(found[tag], frames) << "cell " << tag;
    EXPECT_EQ(found.count(22), 0u) << "an inner cell away from every piece has no edge";

    // A bubble and the selected piece leave their cells open.
    boardOf(Rows{"......", "......", "......", "..3...", "....c.", "......"});
    tap(2, 2);
    found = edges();
    EXPECT_EQ(found.count(14), 0u);
    EXPECT_EQ(found.count(10), 0u);
    EXPECT_EQ(found.count(20), 0u);
}

// Touches the board does not take reach the listeners behind it.
TEST_F(BoardTouchTest, TouchesRefusedOrIgnored) {
    const Rows start{"......", "......", "......", "......", "......", "1....3"};
    boardOf(start);
    settle();
    struct Case {
        const char* what;
        ge::Vec2 at;
        bool claimed;
        bool selects;
    } cases[] = {
        {"the bottom-left cell", {kLeft + 10, kBottom + 10}, true, true},
        {"the left and bottom edges", {kLeft, kBottom}, true, true},
        {"outside on the left", {kLeft - 1, kBottom + 10}, false, false},
        {"outside below", {kLeft + 10, kBottom - 1}, false, false},
        {"the right edge", {kLeft + kSide, kBottom + 10}, true, false},
        {"the top edge", {kLeft + 10, kBottom + kSide}, true, false},
        {"the top-right corner", {kLeft + kSide, kBottom + kSide}, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        unclaimed = 0;
        touchAt(c.at);
        EXPECT_EQ(unclaimed, c.claimed ? 0 : 1);
        EXPECT_EQ(board->getSelectedPiece() != nullptr, c.selects);
        EXPECT_EQ(boardText(board), start);
        if (board->getSelectedPiece()) touchAt(c.at);  // put it down again
        settle();
    }

    // Refused while a panel is open, without moves, or while pieces move.
    scene.banner = true;
    unclaimed = 0;
    tap(0, 0);
    EXPECT_EQ(unclaimed, 1);
    EXPECT_EQ(board->getSelectedPiece(), nullptr);
    scene.banner = false;

    user()->setMove(0);
    tap(0, 0);
    EXPECT_EQ(unclaimed, 2);
    EXPECT_EQ(board->getSelectedPiece(), nullptr);
    user()->setMove(10);

    tap(0, 0);
    tap(0, 1);
    EXPECT_EQ(board->getState(), BoardState::MOVING);
    tap(0, 5);
    EXPECT_EQ(unclaimed, 3);
    EXPECT_EQ(user()->getMove(), 9);
}

TEST_F(BoardTouchTest, SelectingAndPuttingDown) {
    boardOf(Rows{"......", "......", "......", "..b...", ".T....", "1...W2"});
    settle();
    const int moves = user()->getMove();

    // A piece stands up, is selected, and the board waits when it is up.
    tap(0, 0);
    Piece* one = pieceAt(0, 0);
    EXPECT_EQ(one->getState(), PieceState::STOOD_UP);
    EXPECT_EQ(board->getSelectedPiece(), one);
    EXPECT_EQ(board->playerActions, 1);
    const int waits = board->waits;
    step(0.01f);
    step(1.0f);
    EXPECT_EQ(board->waits, waits + 1);

    // Tapped again it sits down: no move is spent.
    tap(0, 0);
    EXPECT_EQ(one->getState(), PieceState::SITTING);
    EXPECT_EQ(board->getSelectedPiece(), nullptr);
    EXPECT_EQ(marks(), Rows(6, "......"));
    settle();
    EXPECT_EQ(one->getState(), PieceState::IDLE);

    // The top piece stands up but is not selected; the selection goes down.
    tap(0, 5);
    ASSERT_EQ(board->getSelectedPiece(), pieceAt(0, 5));
    tap(1, 1);
    EXPECT_EQ(board->getSelectedPiece(), nullptr);
    EXPECT_EQ(pieceAt(0, 5)->getState(), PieceState::SITTING);
    EXPECT_EQ(pieceAt(1, 1)->getState(), PieceState::IDLE);
    EXPECT_EQ(marks(), Rows(6, "......"));
    settle();

    // A wildcard may go anywhere: every cell is marked.
    tap(0, 4);
    EXPECT_EQ(board->getSelectedPiece(), pieceAt(0, 4));
    EXPECT_EQ(marks(), Rows(6, "rrrrrr"));

    // A bubble breaks the bubbles, puts the selection down, spends nothing.
    tap(2, 2);
    EXPECT_EQ(board->getState(), BoardState::BUBBLES_BREAKING);
    EXPECT_EQ(board->getSelectedPiece(), nullptr);
    EXPECT_EQ(pieceAt(0, 4)->getState(), PieceState::SITTING);
    EXPECT_EQ(pieceAt(2, 2)->getState(), PieceState::SHOWN);
    settle();
    EXPECT_EQ(user()->getMove(), moves);
}

// A piece reaches the cells joined to it through empty cells and bubbles,
// never through standing pieces.
TEST_F(BoardTouchTest, ReachableCellsGoThroughFreeCellsOnly) {
    struct Case {
        const char* what;
        Rows board;
        int row, col;  // the piece tapped
        Rows marks;
    } cases[] = {
        {"a wall of pieces",
         {"..1...", "..1...", "..2...", "..3...", "..4...", "1.5..."}, 0, 0,
         {"rruuuu", "rruuuu", "rruuuu", "rruuuu", "rruuuu", "rruuuu"}},
        {"a bubble in the wall is passed",
         {"..1...", "..1...", "..2...", "..c...", "..4...", "1.5..."}, 0, 0,
         {"rrurrr", "rrurrr", "rrurrr", "rrrrrr", "rrurrr", "rrurrr"}},
        {"a closed pocket", {"......", "......", "......", "2.....", "12....", "31...."}, 0, 0,
         {"uuuuuu", "uuuuuu", "uuuuuu", "uuuuuu", "uuuuuu", "ruuuuu"}},
        {"the pocket's wall piece", {"......", "......", "......", "2.....", "12....", "31...."}, 0, 1,
         {"rrrrrr", "rrrrrr", "rrrrrr", "urrrrr", "uurrrr", "urrrrr"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        boardOf(c.board);
        settle();
        tap(c.row, c.col);
        EXPECT_EQ(marks(), c.marks);
    }

    // Links point one step back towards the start along a shortest path;
    // the neighbours are looked at up, left, down, right, so of two equal
    // ways the last one found names the link.
    boardOf(Rows{"......", "......", "......", "......", "......", "1....."});
    settle();
    tap(0, 0);
    EXPECT_EQ(board->getGrid(0, 0)->getLink(), nullptr);
    EXPECT_EQ(board->getGrid(1, 1)->getLink(), board->getGrid(0, 1));
    EXPECT_EQ(board->getGrid(2, 2)->getLink(), board->getGrid(1, 2));
    EXPECT_EQ(board->getGrid(0, 5)->getLink(), board->getGrid(0, 4));
    EXPECT_EQ(board->getGrid(5, 0)->getLink(), board->getGrid(4, 0));
    for (int tag = 1; tag < 36; ++tag) {
        int length = 0;
        for (Grid* g = board->getGrid(tag); g->getLink(); g = g->getLink()) ++length;
        EXPECT_EQ(length, tag / 6 + tag % 6) << "cell " << tag;
    }
}

// The piece stands on its target at once; footprints mark the cells between,
// one after another, turned the way it walked; a move is spent.
TEST_F(BoardTouchTest, WalkWithFootprints) {
    struct Footprint {
        int tag;
        float rotation;
    };
    struct Case {
        const char* what;
        Rows board;
        int fromRow, fromCol, toRow, toCol;
        std::vector<Footprint> footprints;  // from the start on
    } cases[] = {
        {"next door", {"......", "......", "......", "......", "......", "1....."}, 0, 0, 0, 1, {}},
        {"a straight walk right", {"......", "......", "......", "......", "......", "1....."}, 0, 0, 0, 3,
         {{1, 180.0f}, {2, 180.0f}}},
        {"up, then right around a wall", {"......", "......", "......", "......", ".2....", "12...."}, 0, 0, 0, 2,
         {{6, 90.0f}, {12, 90.0f}, {13, 180.0f}, {14, 180.0f}, {8, -90.0f}}},
        {"down through a gap, then left", {"......", "......", "......", "...1..", "222.22", "......"}, 2, 3, 0, 0,
         {{9, -90.0f}, {3, -90.0f}, {2, 0.0f}, {1, 0.0f}}},
        {"a wildcard leaves none", {"......", "......", "......", "......", "......", "W....."}, 0, 0, 0, 3, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        boardOf(c.board);
        settle();
        const int moves = user()->getMove();
        Piece* piece = pieceAt(c.fromRow, c.fromCol);
        tap(c.fromRow, c.fromCol);
        tap(c.toRow, c.toCol);
        EXPECT_EQ(user()->getMove(), moves - 1);
        EXPECT_EQ(board->getState(), BoardState::MOVING);
        EXPECT_EQ(piece->getState(), PieceState::MOVING);
        EXPECT_EQ(pieceAt(c.toRow, c.toCol), piece);
        EXPECT_EQ(pieceAt(c.fromRow, c.fromCol), nullptr);
        EXPECT_EQ(marks(), Rows(6, "......"));

        const auto& children = board->getFootprintLayer()->getChildren();
        ASSERT_EQ(children.size(), static_cast<std::ptrdiff_t>(c.footprints.size()));
        // Footprints by cell; each hidden until its turn (0.04 s a step).
        for (size_t m = 0; m < c.footprints.size(); ++m) {
            const Footprint& f = c.footprints[m];
            const ge::Vec2 at = board->getGrid(f.tag)->getPosition();
            ge::Sprite* footprint = nullptr;
            for (ge::Node* child : children) {
                if (child->getPosition().equals(at)) footprint = static_cast<ge::Sprite*>(child);
            }
            ASSERT_NE(footprint, nullptr) << "cell " << f.tag;
            EXPECT_TRUE(shows(footprint, "grid_footprint_0001.png"));
            EXPECT_FLOAT_EQ(footprint->getRotation(), f.rotation) << "cell " << f.tag;
            EXPECT_FLOAT_EQ(footprint->getScale(), 1.0f + 0.1f * (m + 1));
            EXPECT_FALSE(footprint->isVisible());
        }
        step(0.01f);
        step(0.04f * c.footprints.size() + 0.01f);
        for (ge::Node* child : children) EXPECT_TRUE(child->isVisible());

        settle();
        EXPECT_EQ(board->getFootprintLayer()->getChildrenCount(), 0);
        EXPECT_EQ(piece->getState(), PieceState::IDLE);
        EXPECT_TRUE(piece->getPosition().equals(board->getGrid(c.toRow, c.toCol)->getPiecePosition()));
    }
}

// An empty cell that the selection cannot take, or any empty cell without a
// selection, shakes; nothing is spent.
TEST_F(BoardTouchTest, EmptyCellsThatCannotBeTakenShake) {
    boardOf(Rows{"......", "......", "......", "3.....", "12....", "21...."});
    settle();
    const int moves = user()->getMove();
    tap(4, 4);
    Grid* free = board->getGrid(4, 4);
    EXPECT_NE(free->getChildByTag(Grid::FORBID_TAG), nullptr);
    settle();
    step(1.0f);
    EXPECT_EQ(free->getChildByTag(Grid::FORBID_TAG), nullptr) << "without a selection the overlay goes";

    tap(0, 0);
    Grid* closedOff = board->getGrid(4, 4);
    tap(4, 4);
    EXPECT_EQ(board->getSelectedPiece(), pieceAt(0, 0));
    EXPECT_EQ(closedOff->getState(), GridState::UNREACHABLE);
    step(0.01f);
    step(2.0f);
    EXPECT_NE(closedOff->getChildByTag(Grid::FORBID_TAG), nullptr) << "an unreachable cell keeps it";
    EXPECT_EQ(user()->getMove(), moves);
    EXPECT_EQ(board->getState(), BoardState::PLAYER_TURN);
}

}  // namespace
}  // namespace board_test
