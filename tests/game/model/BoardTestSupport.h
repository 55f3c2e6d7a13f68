#pragma once
// Boards on the headless GL context: a director with the game's design size
// (one point a pixel), the stand-in sheets of the board and the pieces, a
// fresh writable folder, the game context with its player record, a running
// scene for the board, touches through the GL view, and animations stepped by
// hand. Boards are written as text, top row first: '.' an empty cell, '1' to
// '9' a standing piece of that level, 'T' the top piece (10), 'W' a wildcard
// (11); 'a' to 'i' and 'w' the same levels in bubbles.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/GameContext.h"
#include "base/AutoreleasePool.h"
#include "director/Director.h"
#include "base/Scheduler.h"
#include "engine/platform/TempFolder.h"
#include "model/Board.h"
#include "model/BoardScene.h"
#include "model/GameRandom.h"
#include "model/Grid.h"
#include "model/Piece.h"
#include "model/User.h"
#include "piece_sheets/PieceSheets.h"
#include "files/FileUtils.h"
#include "files/FileUtilsApple.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLProgramStateCache.h"
#include "renderer/GLStateCache.h"
#include "scene/Scene.h"
#include "sprites/SpriteFrame.h"
#include "sprites/SpriteFrameCache.h"
#include "support/ScopedEnvironment.h"
#include "support/FrameTestSupport.h"
#include "support/GLTestContext.h"
#include "support/RenderTestSupport.h"

namespace board_test {

using Rows = std::vector<std::string>;

// A screen that records what the board tells it.
class RecordingScene : public BoardScene {
public:
    bool hasBanner() const override { return banner; }
    void showScoreNotice() override { ++notices; }
    void startScoring() override { ++scorings; }
    void updateScore() override { scores.push_back(board ? board->getTotalScore() : -1); }
    void showScoreBoard() override { ++scoreBoards; }

    bool banner = false;
    int notices = 0;
    int scorings = 0;
    int scoreBoards = 0;
    // The board's total score at each update.
    std::vector<int> scores;
    Board* board = nullptr;
};

// A board whose turn bookkeeping a test may set.
class TestBoard : public Board {
public:
    static TestBoard* create(BoardScene* scene) {
        auto* board = new TestBoard();
        if (board->init(6, 6, ge::Size(125, 125), scene)) {
            board->autorelease();
            return board;
        }
        delete board;
        return nullptr;
    }
    void onPlayerAction() override { ++playerActions; }
    void onWaitingForPlayer() override { ++waits; }

    void setRemovedThisTurn(int removed) { _removedThisTurn = removed; }
    int getTopRegularLevel() const { return _topRegularLevel; }
    const ge::Vector<Piece*>& appearing() const { return _appearing; }
    const ge::Vector<Piece*>& upgrading() const { return _upgrading; }

    // How often the hooks were called.
    int playerActions = 0;
    int waits = 0;
};

// The character of a saved cell value (see above), and back.
inline char cellChar(int v) {
    if (v == 0) return '.';
    const int level = v < 0 ? -v : v;
    const char standing = level == 10 ? 'T' : level == 11 ? 'W' : static_cast<char>('0' + level);
    if (v > 0) return standing;
    return level == 11 ? 'w' : static_cast<char>('a' + level - 1);
}

inline int cellValue(char c) {
    if (c >= '1' && c <= '9') return c - '0';
    if (c == 'T') return 10;
    if (c == 'W') return 11;
    if (c >= 'a' && c <= 'i') return -(c - 'a' + 1);
    if (c == 'w') return -11;
    return 0;
}

// "piece_levels" of a 6 x 6 board written as text.
inline ge::ValueVector pieceLevels(const Rows& rows) {
    ge::ValueVector levels(36);
    for (int i = 0; i < 6; ++i) {
        const std::string& row = rows[static_cast<size_t>(5 - i)];
        for (int j = 0; j < 6; ++j) {
            const int v = cellValue(row[static_cast<size_t>(j)]);
            if (v != 0) levels[static_cast<size_t>(j + i * 6)] = ge::Value(v);
        }
    }
    return levels;
}

// A saved game of the board at a state.
inline ge::ValueMap savedGame(const Rows& rows, BoardState state = BoardState::PLAYER_TURN, int selected = -1,
                              const ge::ValueVector& generated = {}, int totalScore = 0, int bestFruit = 1) {
    return {{"state", ge::Value(static_cast<int>(state))},
            {"piece_levels", ge::Value(pieceLevels(rows))},
            {"selected_index", ge::Value(selected)},
            {"generated_indexes", ge::Value(generated)},
            {"total_score", ge::Value(totalScore)},
            {"best_fruit", ge::Value(bestFruit)}};
}

// The board as text; bubbles (NEW or BURIED pieces) left out when asked.
inline Rows boardText(const Board* board, bool withBubbles = true) {
    Rows rows;
    const ge::ValueVector levels = board->getPieceLevels();
    for (int i = board->getRows() - 1; i >= 0; --i) {
        std::string row;
        for (int j = 0; j < board->getCols(); ++j) {
            const ge::Value& v = levels[static_cast<size_t>(j + i * board->getCols())];
            const int value = v.getType() == ge::Value::Type::NONE ? 0 : v.asInt();
            row += (!withBubbles && value < 0) ? '.' : cellChar(value);
        }
        rows.push_back(row);
    }
    return rows;
}

inline std::string joined(const Rows& rows) {
    std::string text;
    for (const std::string& row : rows) text += row + "\n";
    return text;
}

// True when the sprite shows the named frame of the sprite-frame cache.
inline bool shows(const ge::Sprite* sprite, const std::string& frame) {
    const ge::SpriteFrame* cached = ge::SpriteFrameCache::getInstance()->getSpriteFrameByName(frame);
    return sprite && cached && cached->getTexture() == sprite->getTexture() &&
           cached->getRect().equals(sprite->getTextureRect());
}

// The folder of the stand-in sheets, written once per test program, with a
// system font in place of the score font.
inline const std::string& sheetFolder() {
    static const std::string folder = [] {
        const std::string path = std::string(GE_BINARY_DIR) + "/test-home/piece-sheets";
        EXPECT_TRUE(piece_sheets::writeAll(path)) << path;
        std::error_code error;
        std::filesystem::copy_file("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf", path + "/erasbd.ttf",
                                   std::filesystem::copy_options::overwrite_existing, error);
        EXPECT_FALSE(error) << "no stand-in for the score font: " << error.message();
        return path;
    }();
    return folder;
}

class BoardTest : public ge::test::GLTestContext {
public:
    static constexpr float kWidth = 1022.0f;
    static constexpr float kHeight = 1363.0f;
    // Where the game screen puts its board.
    const ge::Vec2 kBoardPosition{509.0f, 597.0f};

    void SetUp() override {
        GLTestContext::SetUp();
        if (HasFatalFailure()) return;
        _dataHome.set("XDG_DATA_HOME", folder / "data");
        ge::FileUtilsApple::setResourceDirectory(sheetFolder());
        std::filesystem::create_directories(ge::FileUtils::getInstance()->getWritablePath() + "upcache");

        director = ge::Director::getInstance();
        ge::GL::invalidateStateCache();
        view = ge::test::FakeGLView::create(kWidth, kHeight);
        director->setOpenGLView(view);
        director->setProjection(ge::Director::Projection::_2D);
        for (const std::string& sheet : piece_sheets::sheetNames()) {
            ge::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(sheet);
        }
        context = std::make_unique<app::GameContext>();
        GameRandom::seed(0);

        screen = ge::Scene::create();
        director->runWithScene(screen);
        frame();
        frame();
    }

    void TearDown() override {
        if (director) {
            removeBoard();
            context.reset();
            ge::test::endDrawingDirector(director);
        }
        GameRandom::setSource(nullptr);
        ge::FileUtilsApple::setResourceDirectory("");
        _dataHome.restore();
        GLTestContext::TearDown();
    }

    // A new 6 x 6 board of 125-point cells on the screen, where the game puts
    // it; the previous one leaves the screen.
    TestBoard* addBoard() {
        removeBoard();
        board = TestBoard::create(&scene);
        if (!board) {
            ADD_FAILURE() << "no board";
            return nullptr;
        }
        board->setServices(GameContext::getBoardServices());
        board->setPosition(kBoardPosition);
        screen->addChild(board);
        scene.board = board;
        return board;
    }
    // A board restored from the map.
    TestBoard* boardOf(const ge::ValueMap& saved) {
        TestBoard* made = addBoard();
        if (made) made->loadGame(saved);
        return made;
    }
    TestBoard* boardOf(const Rows& rows) { return boardOf(savedGame(rows)); }

    void removeBoard() {
        if (!board) return;
        board->removeFromParentAndCleanup(true);
        board = nullptr;
        scene.board = nullptr;
    }

    // One drawn frame; a microsecond passes (a frame without time draws
    // nothing).
    void frame() {
        clock.advanceMicroseconds(1);
        director->mainLoop();
    }

    // Time passes for the actions and timers only; nothing is drawn.
    void step(float seconds) {
        director->getScheduler()->update(seconds);
        ge::PoolManager::getInstance()->getCurrentPool()->clear();
        if (afterStep) afterStep();
    }
    // Called after every step (a test may watch the board's states).
    std::function<void()> afterStep;

    // Steps until the board is back at the player's turn with its pieces at
    // rest (at most a minute of game time).
    void settle(float dt = 0.5f) {
        for (int i = 0; i < static_cast<int>(60 / dt); ++i) {
            step(dt);
            if (board->getState() == BoardState::PLAYER_TURN && atRest()) return;
        }
        ADD_FAILURE() << "the board did not come to rest";
    }

    // No piece is on its way anywhere: every piece on a cell is idle, a
    // bubble or the selected piece.
    bool atRest() const {
        for (ge::Node* child : board->getPieceLayer()->getChildren()) {
            auto* piece = dynamic_cast<Piece*>(child);
            if (!piece) continue;
            const PieceState state = piece->getState();
            if (state != PieceState::IDLE && state != PieceState::BURIED && state != PieceState::STOOD_UP) {
                return false;
            }
        }
        return true;
    }

    // A touch through the GL view at a point of the screen (design points,
    // origin bottom-left): down and up at once.
    void touchAt(const ge::Vec2& point) {
        intptr_t id = 1;
        float x = point.x;
        float y = kHeight - point.y;
        view->handleTouchesBegin(1, &id, &x, &y);
        view->handleTouchesEnd(1, &id, &x, &y);
    }
    // A touch on the centre of a cell.
    void tap(int row, int col) { touchAt(board->convertToWorldSpace(board->getGridPosition(row, col))); }

    Piece* pieceAt(int row, int col) const { return board->getGrid(row, col)->getPiece(); }
    User* user() const { return context->getUser(); }

    ge::test::TempFolder folder;
    ge::test::FakeClock clock;
    ge::Director* director = nullptr;
    ge::test::FakeGLView* view = nullptr;
    ge::Scene* screen = nullptr;
    RecordingScene scene;
    std::unique_ptr<app::GameContext> context;
    TestBoard* board = nullptr;

private:
    ge::test::ScopedEnvironment _dataHome;
};

}  // namespace board_test
