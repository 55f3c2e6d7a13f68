// Pieces and cells: creation, the frame animations by action and level, the
// states their animations lead to, and the marks and shakes of a cell.
#include <cstdio>

#include "BoardTestSupport.h"
#include "sprites/Animate.h"
#include "model/PieceAnimations.h"
#include "sprites/Animation.h"

namespace board_test {
namespace {

class PieceTest : public BoardTest {
public:
    // A standing piece on cell (row, col) of an empty board.
    Piece* standing(int level, int row = 2, int col = 2) {
        if (!board) addBoard();
        Piece* piece = Piece::create(level, PieceState::IDLE);
        board->getPieceLayer()->addChild(piece);
        piece->setBoard(board);
        piece->setGrid(board->getGrid(row, col), true);
        piece->setState(PieceState::IDLE);
        return piece;
    }
};

std::string frameName(int level, const char* action, int index) {
    char name[64];
    std::snprintf(name, sizeof(name), "p_%d_%s_%04d.png", level, action, index);
    return name;
}

TEST_F(PieceTest, CreatedWithTheLookOfABubbleOrOfAStandingPiece) {
    struct Case {
        int level;
        PieceState look;
        const char* firstFrame;  // null: no piece
    } cases[] = {
        {1, PieceState::IDLE, "p_1_standup_0001.png"},   {1, PieceState::BURIED, "p_1_show_0001.png"},
        {10, PieceState::IDLE, "p_10_standup_0001.png"}, {11, PieceState::BURIED, "p_11_show_0001.png"},
        {10, PieceState::BURIED, nullptr},  // the top piece has no bubble frames
        {0, PieceState::IDLE, nullptr},       {12, PieceState::IDLE, nullptr},
        {3, PieceState::SHOWN, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.level) + " look " + std::to_string(static_cast<int>(c.look)));
        Piece* piece = Piece::create(c.level, c.look);
        if (!c.firstFrame) {
            EXPECT_EQ(piece, nullptr);
            continue;
        }
        ASSERT_NE(piece, nullptr);
        EXPECT_EQ(piece->getLevel(), c.level);
        EXPECT_EQ(piece->getState(), PieceState::NEW);
        EXPECT_TRUE(shows(piece, c.firstFrame));
    }
    EXPECT_EQ(Piece::scoreOf(1), 4);
    EXPECT_EQ(Piece::scoreOf(10), 1048576);
    EXPECT_EQ(Piece::scoreOf(11), 4194304);
}

// Frames and rates by action and level, from the pieces' sheets.
TEST_F(PieceTest, AnimationsHaveTheFramesAndRatesOfTheirActionAndLevel) {
    struct Case {
        const char* action;
        int level;
        int frames;
        int fps;
    } cases[] = {
        {"standup", 1, 11, 12}, {"standup", 10, 9, 12}, {"show", 4, 9, 18},  {"show", 11, 12, 18},
        {"bury", 9, 6, 8},      {"sellcute", 7, 7, 10}, {"move", 2, 4, 18},  {"remove", 10, 4, 18},
        {"sitdown", 5, 4, 12},  {"upgrade", 2, 14, 18}, {"upgrade", 1, 0, 18}, {"upgrade", 11, 0, 18},
        {"sitdown", 10, 0, 12}, {"move", 10, 0, 18},    {"bury", 10, 0, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.action) + " " + std::to_string(c.level));
        Piece* piece = Piece::create(c.level, PieceState::IDLE);
        ASSERT_NE(piece, nullptr);
        ge::Animation* animation = piece->createAnimation(c.action);
        ASSERT_EQ(animation->getFrames().size(), c.frames);
        EXPECT_FLOAT_EQ(animation->getDelayPerUnit(), static_cast<float>(1.0 / c.fps));
        EXPECT_EQ(animation->getLoops(), 1u);
        for (int i = 0; i < c.frames; ++i) {
            EXPECT_EQ(animation->getFrames().at(i)->getSpriteFrame(),
                      ge::SpriteFrameCache::getInstance()->getSpriteFrameByName(frameName(c.level, c.action, i + 1)));
        }
    }
    EXPECT_EQ(PIECE_ANIMATION_FPS.at("select"), 8);
}

// A sit-down plays its four frames (a third of a second) unless the piece was
// just shown or is the top piece; then only the call-back runs.
TEST_F(PieceTest, SittingDownSkipsTheAnimationAfterAShowAndForTheTopPiece) {
    struct Case {
        int level;
        PieceState before;
        bool animated;
    } cases[] = {
        {3, PieceState::STOOD_UP, true},  {3, PieceState::UPGRADING, true}, {3, PieceState::SHOWN, false},
        {10, PieceState::UPGRADING, false}, {11, PieceState::MOVING, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.level) + " after " + std::to_string(static_cast<int>(c.before)));
        addBoard();
        Piece* piece = standing(c.level);
        piece->setState(c.before);
        board->sitDownPiece(piece);
        EXPECT_EQ(piece->getState(), PieceState::SITTING);
        step(0.01f);  // the first tick of every action
        step(0.2f);
        EXPECT_EQ(piece->getState(), c.animated ? PieceState::SITTING : PieceState::IDLE);
        step(0.2f);
        EXPECT_EQ(piece->getState(), PieceState::IDLE);
        EXPECT_EQ(board->waits, 1) << "the board waits for the player once nothing moves";
    }
}

// The idle loop waits 4 + 60 u seconds (one draw u), then plays "sellcute".
TEST_F(PieceTest, IdleFlourishComesAfterTheDrawnWait) {
    struct Case {
        int draw;
        float wait;
    } cases[] = {{0, 4.0f}, {1 << 30, 34.0f}, {2147483647, 64.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.wait);
        addBoard();
        Piece* piece = standing(2);
        GameRandom::setSource([&c] { return c.draw; });
        piece->startIdle();
        GameRandom::setSource(nullptr);
        step(0.01f);
        step(c.wait - 0.05f);
        EXPECT_TRUE(shows(piece, "p_2_standup_0001.png"));
        step(0.1f);
        EXPECT_TRUE(shows(piece, "p_2_sellcute_0001.png"));
    }
}

TEST_F(PieceTest, CellsSayWhoMayPassAndWhereAPieceStands) {
    addBoard();
    Grid* grid = board->getGrid(2, 3);
    EXPECT_TRUE(grid->isEmpty() && grid->isPassable() && grid->isOpen());
    Piece* piece = standing(4, 2, 3);
    EXPECT_TRUE(piece->getPosition().equals(grid->getPosition() + ge::Vec2(0, 20)));
    EXPECT_EQ(piece->getLocalZOrder(), -15);
    EXPECT_EQ(grid->getBoard(), board);

    struct Case {
        PieceState state;
        bool passable;
        bool open;
    } cases[] = {
        {PieceState::NEW, true, true},        {PieceState::BURIED, true, true}, {PieceState::STOOD_UP, false, true},
        {PieceState::IDLE, false, false},     {PieceState::SHOWN, false, false}, {PieceState::MOVING, false, false},
        {PieceState::UPGRADING, false, false},
    };
    for (const Case& c : cases) {
        piece->setState(c.state);
        EXPECT_EQ(grid->isPassable(), c.passable) << static_cast<int>(c.state);
        EXPECT_EQ(grid->isOpen(), c.open) << static_cast<int>(c.state);
    }

    // Leaving: the cell forgets the piece, the piece still names the cell.
    piece->setGrid(nullptr, false);
    EXPECT_TRUE(grid->isEmpty());
    EXPECT_EQ(piece->getGrid(), grid);
}

// Marks: only an empty UNREACHABLE cell shows the forbid overlay; NONE and
// UNREACHABLE forget the link, REACHABLE keeps it.
TEST_F(PieceTest, CellMarksShowTheOverlayAndKeepOrForgetTheLink) {
    boardOf(Rows{"......", "......", "......", "......", "..3...", "......"});
    Grid* link = board->getGrid(0, 0);
    struct Case {
        int row;
        GridState state;
        bool overlay;
        bool linkKept;
    } cases[] = {
        {2, GridState::UNREACHABLE, true, false}, {1, GridState::UNREACHABLE, false, false},
        {2, GridState::REACHABLE, false, true},   {2, GridState::NONE, false, false},
    };
    for (const Case& c : cases) {
        Grid* grid = board->getGrid(c.row, 2);
        grid->setState(GridState::UNREACHABLE);
        grid->setLink(link);
        grid->setState(c.state);
        auto* overlay = dynamic_cast<ge::Sprite*>(grid->getChildByTag(Grid::FORBID_TAG));
        EXPECT_EQ(overlay != nullptr, c.overlay) << c.row << " " << static_cast<int>(c.state);
        EXPECT_EQ(grid->getChildrenCount(), c.overlay ? 1 : 0);
        if (overlay) {
            EXPECT_TRUE(shows(overlay, "grid_forbid.png"));
            EXPECT_TRUE(overlay->getPosition().equals(ge::Vec2(62.5f, 62.5f)));
        }
        EXPECT_EQ(grid->getLink(), c.linkKept ? link : nullptr);
    }
}

// A shake tells the board the player acted, and that it waits again once the
// shake is over; the overlay stays only on an UNREACHABLE cell, unforced.
// Without the overlay's frame the shake is logged, shows nothing and takes
// the same time.
TEST_F(PieceTest, ShakeLeavesTheOverlayOnlyOnAnUnreachableCellUnforced) {
    struct Case {
        GridState state;
        bool forced;
        bool frameMissing;
        bool waitsAfterWobbles;  // else after the fade as well
        bool overlayStays;
    } cases[] = {
        {GridState::UNREACHABLE, false, false, true, true},
        {GridState::UNREACHABLE, true, false, false, false},
        {GridState::NONE, false, false, false, false},
        {GridState::UNREACHABLE, false, true, true, false},
        {GridState::NONE, false, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(static_cast<int>(c.state)) + (c.forced ? " forced" : "") +
                     (c.frameMissing ? " without the frame" : ""));
        if (c.frameMissing) {
            ge::SpriteFrameCache::getInstance()->removeSpriteFramesFromDictionary(
                {{"frames", ge::Value(ge::ValueMap{{Grid::FORBID_FRAME, ge::Value(ge::ValueMap{})}})}});
        }
        addBoard();
        Grid* grid = board->getGrid(3, 3);
        grid->setState(c.state);
        testing::internal::CaptureStdout();
        grid->shake(c.forced);
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(board->playerActions, 1);
        EXPECT_EQ(out.find("\"grid_forbid.png\" is missing") != std::string::npos, c.frameMissing) << out;
        EXPECT_EQ(grid->getChildByTag(Grid::FORBID_TAG) == nullptr, c.frameMissing);
        step(0.01f);
        step(0.5f);
        EXPECT_EQ(board->waits, 0);
        step(0.2f);  // three wobbles of 0.2 s are over
        EXPECT_EQ(board->waits, c.waitsAfterWobbles ? 1 : 0);
        step(0.3f);  // and the fade of 0.3 s
        EXPECT_EQ(board->waits, 1);
        step(1.0f);
        EXPECT_EQ(board->waits, 1);
        EXPECT_EQ(grid->getChildByTag(Grid::FORBID_TAG) != nullptr, c.overlayStays);
    }
}

}  // namespace
}  // namespace board_test
