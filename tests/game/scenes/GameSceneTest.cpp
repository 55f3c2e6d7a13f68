// The game screen: a game played through the real touch path from a saved
// board to the score board, with the result recorded and posted and the
// share offer; the return and replay buttons; the tap effect's rules; the
// layout by the screen's shape; the game saved on the save notice and
// restored by the next game screen; an alert over it; and its pictures.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "GameScreenTest.h"
#include "ReferenceScreenshot.h"
#include "TestScreens.h"
#include "model/Board.h"
#include "model/GameContext.h"
#include "model/GameSave.h"
#include "model/Grid.h"
#include "model/LocalDataPort.h"
#include "model/Piece.h"
#include "model/SaveFiles.h"
#include "model/User.h"
#include "panels/IncreaseLabel.h"
#include "panels/MoveBanner.h"
#include "panels/ShareBanner.h"
#include "platform/AlertQueue.h"
#include "platform/GLView.h"
#include "platform/MessageBox.h"
#include "scene/Layer.h"
#include "scenes/GameScene.h"

namespace screens_test {
namespace {

// Where the game screen's board lies: 750 points square centred at (509, 597).
ge::Vec2 cellPoint(int row, int col) { return ge::Vec2(134 + 62.5f + 125 * col, 222 + 62.5f + 125 * row); }

// A board where no two neighbours match (so nothing merges): the level of
// (row, col) is (2 row + col) mod 5 + 1. Cells listed in `empty` are left
// empty.
ge::ValueMap patternGame(const std::vector<int>& empty) {
    ge::ValueVector levels(36);
    for (int tag = 0; tag < 36; ++tag) {
        if (std::find(empty.begin(), empty.end(), tag) != empty.end()) continue;
        levels[static_cast<size_t>(tag)] = ge::Value((2 * (tag / 6) + tag % 6) % 5 + 1);
    }
    return {{"state", ge::Value(1)},           {"piece_levels", ge::Value(levels)},
            {"selected_index", ge::Value(-1)}, {"generated_indexes", ge::Value(ge::ValueVector())},
            {"total_score", ge::Value(0)},     {"best_fruit", ge::Value(1)}};
}

// Cell by cell: 0 for an empty cell, else the saved level.
std::vector<int> levelsOf(const ge::ValueVector& cells) {
    std::vector<int> levels;
    for (const ge::Value& cell : cells) levels.push_back(cell.getType() == ge::Value::Type::NONE ? 0 : cell.asInt());
    return levels;
}

// The score of the pattern's pieces: 4 to the power of each level.
int patternScore() {
    int score = 0;
    for (int tag = 0; tag < 36; ++tag) score += Piece::scoreOf((2 * (tag / 6) + tag % 6) % 5 + 1);
    return score;
}

class GameSceneTest : public GameScreenTest {
protected:
    void SetUp() override {
        GameScreenTest::SetUp();
        if (HasFatalFailure()) return;
        load(kBoardResources);
        load(kGameResources);
        BaseScene::setScreen<scene_test::ArenaScreen>(GameScreen::ARENA);
    }

    void saveGame(const ge::ValueMap& game) {
        ASSERT_TRUE(LocalDataPort::getInstance()->writeScrambledFile(game, GameSave::path(), SaveFiles::GAME_KEY));
    }
    ge::ValueMap savedGame() { return context->getGameSave()->load(); }

    ge::Node* notice(GameScene* game) const { return game->getContentLayer()->getChildByTag(GameScene::NOTICE_TAG); }
    ge::Node* replayButton(GameScene* game) const {
        return game->getScorePanel() ? game->getScorePanel()->getChildByTag(GameScene::REPLAY_TAG) : nullptr;
    }
    ShareBanner* shareBanner(GameScene* game) const {
        for (ge::Node* child : game->getBannerLayer()->getChildren()) {
            if (auto* banner = dynamic_cast<ShareBanner*>(child)) return banner;
        }
        return nullptr;
    }
    // The board waits for the player with its pieces at rest.
    bool boardAtRest(GameScene* game) const {
        Board* board = game->getBoard();
        if (board->getState() != BoardState::PLAYER_TURN) return false;
        for (ge::Node* child : board->getPieceLayer()->getChildren()) {
            auto* piece = dynamic_cast<Piece*>(child);
            if (piece && piece->getState() != PieceState::IDLE && piece->getState() != PieceState::BURIED) return false;
        }
        return true;
    }
    // From the full board's notice to the score board: a tap starts the
    // clearing; the replay button comes once the tiles are in.
    void countTheScore(GameScene* game) {
        tap(ge::Vec2(900, 100));
        EXPECT_TRUE(game->isScoring());
        EXPECT_TRUE(game->isBusy());
        EXPECT_EQ(notice(game), nullptr);
        EXPECT_EQ(sounds.music, std::vector<std::string>{GameScene::MUSIC});
        ASSERT_TRUE(runUntil([&] { return replayButton(game) && !game->isBusy(); }, 30.0f));
        EXPECT_FALSE(game->isScoring());
    }
};

TEST_F(GameSceneTest, AGameEndsOnTheScoreBoardWithItsResultRecordedPostedAndOfferedForSharing) {
    ASSERT_TRUE(logInToFacebook());
    const size_t requestsBefore = fakes->gameServer.received().size();
    // One empty cell at (0, 0); the piece beside it walks in.
    saveGame(patternGame({0}));
    GameScene* game = showScreen(GameScene::create());
    ASSERT_NE(game->getBoard(), nullptr);
    ASSERT_TRUE(runUntil([&] { return boardAtRest(game); }, 5.0f));
    const int moves = context->getUser()->getMove();

    tap(cellPoint(0, 1));
    tap(cellPoint(0, 0));
    EXPECT_EQ(context->getUser()->getMove(), moves - 1);
    // The walk leaves one cell; a new piece fills it and the board is full.
    ASSERT_TRUE(runUntil([&] { return notice(game) != nullptr; }, 10.0f));
    EXPECT_EQ(game->getBoard()->getEmptyGridCount(), 0);

    countTheScore(game);
    const int total = game->getBoard()->getTotalScore();
    EXPECT_GT(total, 0);
    ASSERT_NE(game->getScoreLabel(), nullptr);
    EXPECT_EQ(game->getScoreLabel()->getString(), std::to_string(total));
    User* user = context->getUser();
    EXPECT_EQ(user->getLastScore(), total);
    EXPECT_EQ(user->getBestFruit(), 5);
    // The saved game is the empty board: the next game screen starts anew.
    const ge::ValueMap saved = savedGame();
    for (const ge::Value& cell : saved.at("piece_levels").asValueVector()) {
        EXPECT_EQ(cell.getType(), ge::Value::Type::NONE);
    }

    // The share offer comes once the replay button is in.
    ASSERT_TRUE(runUntil([&] { return shareBanner(game) != nullptr; }, 2.0f));
    EXPECT_TRUE(game->hasBanner());
    ASSERT_TRUE(runUntil([&] { return fakes->gameServer.received().size() > requestsBefore; }, 5.0f));
    const game_test::FakeGameServer::Received post = fakes->gameServer.received()[requestsBefore];
    EXPECT_EQ(post.type, ServerRequestType::POST_SCORE);
    EXPECT_EQ(post.data.asValueMap().at("best_score").asInt(), total);
}

TEST_F(GameSceneTest, WithoutALoginTheResultIsKeptAndNoShareIsOffered) {
    saveGame(patternGame({}));
    GameScene* game = showScreen(GameScene::create());
    // A full board restored: the notice at once.
    ASSERT_NE(notice(game), nullptr);
    countTheScore(game);
    EXPECT_EQ(game->getBoard()->getTotalScore(), patternScore());
    EXPECT_EQ(context->getUser()->getBestScore(), patternScore());
    run(2.0f, 0.1f);
    EXPECT_EQ(shareBanner(game), nullptr);
    EXPECT_FALSE(game->hasBanner());
    EXPECT_TRUE(fakes->gameServer.received().empty());
}

TEST_F(GameSceneTest, TheReturnButtonWaitsForTheScoreBoardAndReplayStartsANewGame) {
    saveGame(patternGame({}));
    GameScene* game = showScreen(GameScene::create());
    ge::Node* back = game->getContentLayer()->getChildByTag(GameScene::RETURN_TAG);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(replayButton(game), nullptr);

    tap(ge::Vec2(900, 100));  // the clearing starts
    ASSERT_TRUE(game->isScoring());
    // Touches are swallowed while the score counts; the button itself would
    // ignore the return too.
    tap(back->getPosition());
    game->onButton(back, ge::ui::Widget::TouchEventType::ENDED);
    run(0.5f, 0.1f);
    EXPECT_FALSE(game->isChangingScene());

    ASSERT_TRUE(runUntil([&] { return replayButton(game) && !game->isBusy(); }, 30.0f));
    const ge::Size replaySize = replayButton(game)->getContentSize();
    tap(replayButton(game)->convertToWorldSpace(ge::Vec2(replaySize.width / 2, replaySize.height / 2)));
    GameScene* next = runUntilScreen<GameScene>(2.0f);
    ASSERT_NE(next, nullptr);
    ASSERT_NE(next, game);
    // A new game: twelve pieces and their first bubbles.
    int pieces = 0;
    for (const ge::Value& cell : next->getBoard()->getPieceLevels()) pieces += cell.getType() != ge::Value::Type::NONE;
    EXPECT_GT(pieces, 12);
    EXPECT_EQ(next->getBoard()->getTotalScore(), 0);

    tap(next->getContentLayer()->getChildByTag(GameScene::RETURN_TAG)->getPosition());
    EXPECT_NE(runUntilScreen<scene_test::ArenaScreen>(2.0f), nullptr);
}

TEST_F(GameSceneTest, TheTapEffectShowsOnlyForTouchesNobodyElseTook) {
    saveGame(patternGame({0}));
    GameScene* game = showScreen(GameScene::create());
    ASSERT_TRUE(runUntil([&] { return boardAtRest(game); }, 5.0f));
    ge::Layer* content = game->getContentLayer();
    auto effects = [&] { return sounds.count("button_1.mp3"); };
    const ssize_t children = content->getChildrenCount();

    // Beside the board: the two sprites and the sound.
    tap(ge::Vec2(900, 100));
    EXPECT_EQ(effects(), 1);
    EXPECT_EQ(content->getChildrenCount(), children + 2);
    run(1.0f, 0.1f);
    EXPECT_EQ(content->getChildrenCount(), children) << "the sprites removed themselves";

    // A board cell at the player's turn: the board takes it.
    tap(cellPoint(3, 3));
    EXPECT_EQ(effects(), 1);
    EXPECT_NE(game->getBoard()->getSelectedPiece(), nullptr);
    tap(cellPoint(3, 3));  // put down again
    ASSERT_TRUE(runUntil([&] { return boardAtRest(game); }, 5.0f));

    // With a panel open neither the board nor the effect hears the touch.
    game->pushBannerMask(-1);
    tap(cellPoint(3, 3));
    tap(ge::Vec2(900, 100));
    EXPECT_EQ(effects(), 1);
    EXPECT_EQ(game->getBoard()->getSelectedPiece(), nullptr);
    game->popBannerMask();
    frame();

    // On the board while pieces move: the board refuses, the effect shows.
    tap(cellPoint(0, 1));
    tap(cellPoint(0, 0));
    ASSERT_NE(game->getBoard()->getState(), BoardState::PLAYER_TURN);
    tap(cellPoint(3, 3));
    EXPECT_EQ(effects(), 2);
}

TEST_F(GameSceneTest, TheGameIsSavedOnTheSaveNoticeAndRestoredByTheNextGameScreen) {
    saveGame(patternGame({0, 35}));
    GameScene* game = showScreen(GameScene::create());
    ASSERT_TRUE(runUntil([&] { return boardAtRest(game); }, 5.0f));
    tap(cellPoint(0, 1));
    tap(cellPoint(0, 0));
    ASSERT_TRUE(runUntil([&] { return boardAtRest(game); }, 10.0f));
    const ge::ValueVector played = game->getBoard()->getPieceLevels();

    // Going to the background posts the save notice (and purges the caches;
    // the return loads the sheets again).
    context->onEnterBackground();
    EXPECT_EQ(levelsOf(savedGame().at("piece_levels").asValueVector()), levelsOf(played));
    load(kBoardResources);
    load(kGameResources);

    GameScene* next = showScreen(GameScene::create());
    ASSERT_NE(next->getBoard(), nullptr);
    ASSERT_TRUE(runUntil([&] { return boardAtRest(next); }, 5.0f));
    EXPECT_EQ(levelsOf(next->getBoard()->getPieceLevels()), levelsOf(played));
}

TEST_F(GameSceneTest, TheButtonAndTheMovesPanelFollowTheScreensShape) {
    struct Case {
        float width, height;  // the window, in pixels
        ge::Vec2 button, panel;
    };
    const Case cases[] = {
        {240, 320, {159, 1221}, {820, 1223}},  // 1.33
        {240, 360, {183, 1227}, {776, 1226}},  // 1.5
        {200, 355, {233, 1214}, {726, 1219}},  // 1.775
        {200, 330, {159, 1221}, {820, 1223}},  // 1.65
    };
    ge::GLView* view = director->getOpenGLView();
    for (const Case& c : cases) {
        view->setFrameSize(c.width, c.height);
        view->setDesignResolutionSize(kDesignWidth, kDesignHeight, ge::ResolutionPolicy::NO_BORDER);
        GameScene* game = GameScene::create();
        ASSERT_NE(game, nullptr);
        const ge::Node* button = game->getContentLayer()->getChildByTag(GameScene::RETURN_TAG);
        ASSERT_NE(button, nullptr);
        EXPECT_TRUE(button->getPosition().equals(c.button)) << c.height / c.width;
        bool panelFound = false;
        for (const ge::Node* child : game->getContentLayer()->getChildren()) {
            if (dynamic_cast<const MoveBanner*>(child)) {
                panelFound = true;
                EXPECT_TRUE(child->getPosition().equals(c.panel)) << c.height / c.width;
            }
        }
        EXPECT_TRUE(panelFound);
    }
}

// An alert over the game screen: drawn over the board; while it shows the
// board and the tap effect hear no touch; a tap on its button closes it and
// the board hears the next touch.
TEST_F(GameSceneTest, AnAlertOverTheGameScreenKeepsTouchesFromTheBoard) {
    saveGame(patternGame({0, 7, 14}));
    GameScene* game = showScreen(GameScene::create());
    run(1.0f, 0.25f);
    ASSERT_TRUE(boardAtRest(game));
    ge::MessageBox("The Facebook sign-in page cannot open: no application id is set for Facebook.", "Facebook");
    frame();
    EXPECT_TRUE(game_test::matchesReference("game_alert", screenshot(), kWidth, kHeight));

    ge::AlertQueue* alerts = director->getAlertQueue();
    ASSERT_NE(alerts->getView(), nullptr);
    tap(cellPoint(3, 3));
    tap(ge::Vec2(900, 100));
    run(0.5f, 0.1f);
    EXPECT_EQ(game->getBoard()->getSelectedPiece(), nullptr);
    EXPECT_EQ(sounds.count("button_1.mp3"), 0);
    EXPECT_EQ(alerts->size(), 1u);

    const ge::Rect ok = alerts->getView()->getButtonRect();
    const ge::Vec2 middle((ok.getMinX() + ok.getMaxX()) / 2, (ok.getMinY() + ok.getMaxY()) / 2);
    tap(alerts->getView()->convertToWorldSpace(middle));
    EXPECT_EQ(alerts->size(), 0u);
    tap(cellPoint(3, 3));
    EXPECT_NE(game->getBoard()->getSelectedPiece(), nullptr);
}

TEST_F(GameSceneTest, PicturesOfTheGameScreen) {
    saveGame(patternGame({0, 7, 14}));
    GameScene* game = showScreen(GameScene::create());
    run(1.0f, 0.25f);
    EXPECT_TRUE(game_test::matchesReference("game_restored", screenshot(), kWidth, kHeight));
    showScreen(BaseScene::create());  // the first board saves itself as it goes
    saveGame(patternGame({}));
    game = showScreen(GameScene::create());
    countTheScore(game);
    run(1.5f, 0.25f);
    EXPECT_TRUE(game_test::matchesReference("game_score_board", screenshot(), kWidth, kHeight));
}

}  // namespace
}  // namespace screens_test
