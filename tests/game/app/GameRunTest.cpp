// The game run through the real launch path with the resources the build
// made: a first run offline goes from the loading screen through the intro
// video to the menu, a later run straight to the menu and on by its buttons; a game in progress is saved in the background and
// when the window closes.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <limits>
#include <thread>

#include "OnlineFakes.h"
#include "ReferenceScreenshot.h"
#include "app/AppController.h"
#include "app/AppDelegate.h"
#include "director/Director.h"
#include "common/Localization.h"
#include "common/ScreenPictures.h"
#include "engine/platform/TempFolder.h"
#include "model/Board.h"
#include "model/GameContext.h"
#include "model/GameSave.h"
#include "model/User.h"
#include "network/HttpClient.h"
#include "files/FileUtils.h"
#include "platform/GLView.h"
#include "files/FileUtilsApple.h"
#include "platform/device/GEEAGLView.h"
#include "scenes/ArenaScene.h"
#include "scenes/CreditScene.h"
#include "scenes/GameScene.h"
#include "scenes/GuideScene.h"
#include "scenes/LoadingScene.h"
#include "scenes/MenuScene.h"
#include "support/ScopedEnvironment.h"
#include "support/ShellTestHost.h"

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
    // Display-link frames until the condition holds; false after `frames`
    // frames and at least 10 s of real time (the game server's answers come
    // from another thread, however fast the frames go).
    bool frameUntil(const std::function<bool()>& done, int frames) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        for (int i = 0; i < frames || std::chrono::steady_clock::now() < deadline; ++i) {
            if (done()) return true;
            host.frame(1);
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
        return done();
    }
    // A click of the mouse on a point of the design resolution (origin at
    // the bottom left, as the screens place their buttons).
    void click(const Vec2& design) {
        const GLView* view = Director::getInstance()->getOpenGLView();
        const Rect& port = view->getViewPortRect();
        const float x = port.origin.x + design.x * view->getScaleX();
        const float y = view->getFrameSize().height - (port.origin.y + design.y * view->getScaleY());
        host.mouseDown(x, y);
        host.mouseUp(x, y);
    }
    // Frames until a screen of class T runs and its scene change has ended.
    template <class T>
    T* frameUntilScreen(int frames) {
        const bool shown = frameUntil(
            [this] {
                T* scene = running<T>();
                return scene && !scene->isChangingScene();
            },
            frames);
        return shown ? running<T>() : nullptr;
    }
    std::vector<uint8_t> screenshot() const {
        GEEAGLView* view = host.surface();
        return view->readPixels(0, 0, view->getWidth(), view->getHeight());
    }

    // Each run starts the HTTP client anew: its worker belongs to one run.
    struct FreshHttpClient {
        ~FreshHttpClient() { network::HttpClient::destroyInstance(); }
    } httpClient;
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

// A later run reaches the menu straight from the loading screen; the menu's
// buttons, clicked in the window, lead to the credits and back, and to the
// arena. The screen is 1.775 times as high as wide: the credits' button and
// the back button sit where that shape puts them.
TEST_F(GameRunTest, ALaterRunGoesToTheMenuWhoseButtonsLeadToTheCreditsAndTheArena) {
    fakes.gameServer.stop();
    GameContext::getInstance()->getUser()->setFirstVideo(false);
    launch(kScreen);
    host.frame(1);
    ASSERT_NE(running<LoadingScene>(), nullptr);
    ASSERT_NE(frameUntilScreen<MenuScene>(60 * 5), nullptr);

    click(Vec2(739, 196));  // credits
    ASSERT_NE(frameUntilScreen<CreditScene>(60 * 2), nullptr);
    click(Vec2(225, 1216));  // back
    ASSERT_NE(frameUntilScreen<MenuScene>(60 * 2), nullptr);
    click(Vec2(608, 688));  // arena
    EXPECT_NE(frameUntilScreen<ArenaScene>(60 * 2), nullptr);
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
    // Straight to the game, without the loading screen's time: the sheets it
    // loads meanwhile are loaded first, and the game screen's, as a change
    // of screen would load them.
    GameContext::getInstance()->loadPendingSheets(std::numeric_limits<double>::infinity());
    GameContext::getInstance()->getScreenPictures()->show(GameScene::pictures());
    GameContext::getInstance()->getScreenPictures()->load(std::numeric_limits<double>::infinity());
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
