// One whole game on the game's own resources, from a fixed seed, as a player
// would play it: touches through the GL view, the rules, the animations
// stepped by a manual clock with one drawn frame a step (on the headless
// surface), the full board's picture and the final clearing to the score
// board. Reports the time of a game and of one turn (a game's time divided
// by its turns), for frames of 1/10 s and of 1/60 s of game time. The wall
// time holds the drawing threads of the software GL and the player record's
// saves (each move rewrites its file and flushes it to disk); the CPU time is
// the main thread's.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <limits>
#include <memory>
#include <string>

#include "app/GameContext.h"
#include "base/AutoreleasePool.h"
#include "common/ScreenPictures.h"
#include "director/Director.h"
#include "game/model/BoardPlayer.h"
#include "model/Board.h"
#include "model/BoardScene.h"
#include "model/GameRandom.h"
#include "model/User.h"
#include "files/FileUtils.h"
#include "platform/GLView.h"
#include "files/FileUtilsApple.h"
#include "scene/Scene.h"
#include "sprites/SpriteFrameCache.h"
#include "support/BenchSurface.h"
#include "support/ManualClock.h"
#include "support/SmokeRun.h"

namespace {

using namespace ge;

constexpr float kWidth = 1022.0f;
constexpr float kHeight = 1363.0f;

// The game's design size over the bench surface.
class BoardGLView : public GLView {
public:
    BoardGLView() { setFrameSize(kWidth, kHeight); }
    void end() override { release(); }
    bool isOpenGLReady() override { return true; }
    void swapBuffers() override {}
};

class EndOfGame : public BoardScene {
public:
    bool hasBanner() const override { return false; }
    void showScoreNotice() override { full = true; }
    void startScoring() override {}
    void updateScore() override {}
    void showScoreBoard() override { over = true; }
    bool full = false;
    bool over = false;
};

// The game's services on the bundle the build made, with the player's files
// in a folder of the benchmark's own.
struct GameSetup {
    GameSetup() {
        const std::string data = std::filesystem::temp_directory_path() / "quorvel-varn-bench";
        std::filesystem::create_directories(data);
        ::setenv("XDG_DATA_HOME", data.c_str(), 1);
        FileUtils::destroyInstance();
        FileUtilsApple::setResourceDirectory(GE_GAME_RESOURCE_DIR);
        context = std::make_unique<app::GameContext>();
        context->init();
        // The start loads the loading screen's sheets and leaves the shared
        // ones (the pieces') to the loading screen's frames; the board's
        // cells come with the game screen.
        context->loadPendingSheets(std::numeric_limits<double>::infinity());
        context->getScreenPictures()->show(Board::pictures());
        context->getScreenPictures()->load(std::numeric_limits<double>::infinity());
    }
    std::unique_ptr<app::GameContext> context;
};

// What the board draws with: its cells' and pieces' frames.
bool boardSheetsLoaded() {
    SpriteFrameCache* frames = SpriteFrameCache::getInstance();
    for (const char* frame : {"grid_0_0.png", "grid_1.png", "p_1_standup_0001.png"}) {
        if (!frames->getSpriteFrameByName(frame)) return false;
    }
    return true;
}

void BM_BoardWholeGame(benchmark::State& state) {
    if (!bench::benchSurface().ok) {
        state.SkipWithError("no headless GL surface");
        return;
    }
    Director* director = Director::getInstance();
    GLView* previous = director->getOpenGLView();
    if (previous) previous->retain();
    auto* view = new BoardGLView();
    director->setOpenGLView(view);
    view->release();
    director->setProjection(Director::Projection::_2D);
    bench::ManualClock clock;
    static GameSetup* setup = new GameSetup();
    if (!boardSheetsLoaded()) {
        state.SkipWithError("the board's sheets did not load from " GE_GAME_RESOURCE_DIR);
        if (previous) {
            director->setOpenGLView(previous);
            previous->release();
        }
        return;
    }
    User* user = setup->context->getUser();

    const long frameUs = state.range(0);
    // A frame: the clock moves one step, then the frame loop runs and draws.
    auto frame = [&] {
        clock.advance(frameUs);
        director->mainLoop();
    };
    Scene* screen = Scene::create();
    if (director->getRunningScene()) {
        director->replaceScene(screen);
    } else {
        director->runWithScene(screen);
    }
    frame();
    frame();

    int turns = 0;
    int frames = 0;
    for (auto _ : state) {
        EndOfGame scene;
        GameRandom::seed(7);
        user->setMove(1000);
        Board* board = Board::create(6, 6, Size(125, 125), &scene);
        board->setServices(GameContext::getBoardServices());
        board->setPosition(509, 597);
        screen->addChild(board);
        board->loadGame({});
        BoardPlayer player(7);
        auto settle = [&] {
            do {
                frame();
                ++frames;
            } while (board->getState() != BoardState::PLAYER_TURN && !scene.over);
        };
        auto tap = [&](int tag, bool) {
            const Vec2 at = board->convertToWorldSpace(board->getGridPosition(tag / 6, tag % 6));
            intptr_t id = 1;
            float x = at.x;
            float y = kHeight - at.y;
            view->handleTouchesBegin(1, &id, &x, &y);
            view->handleTouchesEnd(1, &id, &x, &y);
        };
        settle();
        while (!scene.full) {
            if (player.playTurn(*board, tap).empty()) break;
            ++turns;
            settle();
        }
        tap(0, false);  // the final clearing
        while (!scene.over) {
            frame();
            ++frames;
        }
        board->removeFromParent();
    }
    state.counters["turns"] = benchmark::Counter(turns, benchmark::Counter::kAvgIterations);
    state.counters["frames"] = benchmark::Counter(frames, benchmark::Counter::kAvgIterations);
    // Seconds of a turn: the time of the games over their turns.
    state.counters["s_per_turn"] = benchmark::Counter(turns, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);

    director->replaceScene(Scene::create());
    frame();
    if (previous) {
        director->setOpenGLView(previous);
        previous->release();
    }
}
BENCHMARK(BM_BoardWholeGame)
    ->Arg(100000)
    ->Arg(16667)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(bench::iterations(4));

}  // namespace
