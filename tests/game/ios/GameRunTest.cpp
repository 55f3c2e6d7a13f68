// The game run through the real launch path with the resources the build
// made: a first run offline goes from the loading screen through the intro
// video to the menu; a game in progress is saved in the background and
// when the window closes.
#include <gtest/gtest.h>

#include <functional>

#include "ReferenceScreenshot.h"
#include "OnlineFakes.h"
#include "engine/platform/TempFolder.h"
#include "ios/AppController.h"
#include "ios/AppDelegate.h"
#include "support/ScopedEnvironment.h"
#include "support/ShellTestHost.h"
#include "base/Director.h"
#include "model/Board.h"
#include "model/GameContext.h"
#include "model/GameSave.h"
#include "model/User.h"
#include "platform/FileUtils.h"
#include "platform/ios/FileUtilsApple.h"
#include "platform/ios/GEEAGLView.h"
#include "scenes/GameScene.h"
#include "scenes/GuideScene.h"
#include "scenes/LoadingScene.h"
#include "scenes/Localization.h"
#include "scenes/MenuScene.h"

namespace ge::test {
namespace {

// A small portrait screen: the pixels stay few.
const Size kScreen(240, 426);

// The game's bundle and a data folder of its own, set before the game's
// application object reads the player's files.
struct FreshDataHome {
    explicit FreshDataHome(const std::string& path) {
        environment.set("XDG_DATA_HOME", path);
        FileUtils::destroyInstance();
        FileUtilsApple::setResourceDirectory(GE_GAME_RESOURCE_DIR);
    }
    ~FreshDataHome() {
        Localization::destroyInstance();
        FileUtils::destroyInstance();
        FileUtilsApple::setResourceDirectory("");
    }
    ScopedEnvironment environment;
};

class GameRunTest : public ::testing::Test {
protected:
    void launch(const Size& screen) {
        ASSERT_TRUE(host.launch(std::make_unique<AppController>(), screen));
        host.pump();
    }
    void TearDown() override { host.shutDown(); }

    template <class T>
    T* running() const {
        return dynamic_cast<T*>(Director::getInstance()->getRunningScene());
    }
    // Display-link frames until the condition holds; false after `frames`.
    bool frameUntil(const std::function<bool()>& done, int frames) {
        for (int i = 0; i < frames; ++i) {
            if (done()) return true;
            host.frame(1);
        }
        return done();
    }
    std::vector<uint8_t> screenshot() const {
        GEEAGLView* view = host.surface();
        return view->readPixels(0, 0, view->getWidth(), view->getHeight());
    }

    TempFolder folder;
    FreshDataHome home{folder / "data"};
    // The first screen asks the game server: the fakes answer.
    game_test::OnlineFakes fakes;
    // Destroyed after the host: the application outlives the shell.
    AppDelegate application;
    ShellTestHost host;
};

TEST_F(GameRunTest, AFirstRunOfflineGoesFromTheLoadingScreenThroughTheIntroVideoToTheMenu) {
    fakes.gameServer.stop();  // nobody answers: offline
    launch(kScreen);
    host.frame(1);
    ASSERT_NE(running<LoadingScene>(), nullptr);
    ASSERT_TRUE(GameContext::getInstance()->getUser()->isFirstVideo());

    // Two seconds of loading and the scene change.
    ASSERT_TRUE(frameUntil(
        [this] {
            GuideScene* intro = running<GuideScene>();
            return intro && intro->getVideoPlayer() && intro->getVideoPlayer()->isPlaying();
        },
        60 * 5));
    host.frame(60 * 3);
    GEEAGLView* view = host.surface();
    EXPECT_TRUE(game_test::matchesReference("intro_video_3s", screenshot(), view->getWidth(), view->getHeight()));

    ASSERT_TRUE(frameUntil([this] { return running<MenuScene>() != nullptr; }, 60 * 6));
    EXPECT_FALSE(GameContext::getInstance()->getUser()->isFirstVideo());
    host.frame(60 * 2);
    EXPECT_TRUE(game_test::matchesReference("menu_after_intro", screenshot(), view->getWidth(), view->getHeight()));
}

// The pieces of a saved game, cell by cell (0 for an empty cell).
std::vector<int> savedLevels(const ValueMap& saved) {
    std::vector<int> levels;
    if (!saved.count("piece_levels")) return levels;
    for (const Value& level : saved.at("piece_levels").asValueVector()) {
        levels.push_back(level.getType() == Value::Type::NONE ? 0 : level.asInt());
    }
    return levels;
}

TEST_F(GameRunTest, AGameIsSavedInTheBackgroundGoesOnOnReturnAndIsSavedWhenTheWindowCloses) {
    launch(kScreen);
    host.frame(1);
    GameScene* game = GameScene::create();
    ASSERT_NE(game, nullptr);
    Director::getInstance()->replaceScene(game);
    ASSERT_TRUE(frameUntil([&] { return running<GameScene>() == game && game->getBoard(); }, 10));
    Board* board = game->getBoard();
    ASSERT_TRUE(frameUntil([&] { return board->getState() == BoardState::PLAYER_TURN; }, 60 * 5));
    const std::vector<int> levels = savedLevels(ValueMap{{"piece_levels", Value(board->getPieceLevels())}});
    ASSERT_EQ(levels.size(), 36u);
    GameSave* save = GameContext::getInstance()->getGameSave();
    ASSERT_TRUE(save->load().empty()) << "nothing saved yet";

    // To the background: the game file holds the board.
    host.enterBackground();
    EXPECT_EQ(savedLevels(save->load()), levels);
    save->setAsideDamaged();
    ASSERT_TRUE(save->load().empty());

    // Back: the same game goes on, its sheets reloaded.
    host.enterForeground();
    host.frame(30);
    EXPECT_EQ(running<GameScene>(), game);
    EXPECT_EQ(game->getBoard(), board);
    EXPECT_EQ(board->getState(), BoardState::PLAYER_TURN);

    // The window closes in the middle of the game: the game file holds it.
    host.closeWindow();
    EXPECT_EQ(savedLevels(save->load()), levels);
}

}  // namespace
}  // namespace ge::test
