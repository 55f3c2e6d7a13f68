// BM_WindowFrameTimes: a minute of the game in an X11 window (the
// benchmarks' own Xvfb, support/ScreenSurface.h) at the design resolution,
// 1022 x 1363, played at the display link's pace as a player sees it: the
// game's clock follows the wall clock, a frame waits for its refresh and a
// late one makes the next refreshes wait. Every frame's time is recorded:
// from its refresh to its end, the swap and the GL driver's drawing
// (glFinish) included. Screens: "menu", "arena", "turns" (the game screen
// while the scripted player plays turn after turn; a game near its end
// makes way for a new one, untimed) and "still" (the game screen, nobody
// playing); each also as "<screen>_egl", the window presenting through EGL
// (GE_X11_PRESENT=egl), the way of a desktop with a GPU, whose present
// costs show there (on the benchmarks' Xvfb, EGL's software swap). Each
// case launches the game anew, so that it starts from the same state.
// Counters: the frame record's (support/FrameRecord.h): the frames' times,
// those longer than a refresh and the spikes the screen's changes do not
// explain, the frames drawn whole and why, the rectangles' cover of the
// changed tiles, draw calls and clears.
// Run it pinned with its X server, e.g. `taskset -c 0,1 ge-bench
// --benchmark_filter=BM_WindowFrameTimes`; scripts/frame-figures --window
// does that and prints the tables.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "ScriptedRun.h"
#include "director/Director.h"
#include "game/model/BoardPlayer.h"
#include "model/Board.h"
#include "renderer/Renderer.h"
#include "support/FrameRecord.h"
#include "support/RendererTestAccess.h"
#include "support/ScopedEnvironment.h"
#include "support/ScreenRun.h"
#include "support/ShellTestHost.h"
#include "support/SmokeRun.h"

namespace {

using namespace ge;

const char* const kWindowToTheMenu = "until MenuScene 60\n seconds 1\n";
const char* const kWindowToTheArena = "until MenuScene 60\n button 1\n until ArenaScene 5\n seconds 1\n";
const char* const kWindowToTheGame =
    "until MenuScene 60\n button 1\n until ArenaScene 5\n button 2\n"
    "until GuideGameScene|GameScene 5\n if GuideGameScene button 1\n until GameScene 5\n seconds 1\n";

enum class WindowScreen { MENU, ARENA, TURNS, STILL };
// How the window shows its frames: the way it chooses (on the benchmarks'
// Xvfb, GLX's copy of the changed boxes), or through EGL.
enum class Present { CHOSEN, EGL };

void BM_WindowFrameTimes(benchmark::State& state, WindowScreen screen, Present present) {
    // A fresh game for this case alone.
    bench::endScreenRun();
    test::ScopedEnvironment presentPath;
    if (present == Present::EGL) presentPath.set("GE_X11_PRESENT", "egl");
    const char* script = screen == WindowScreen::MENU    ? kWindowToTheMenu
                         : screen == WindowScreen::ARENA ? kWindowToTheArena
                                                         : kWindowToTheGame;
    game_test::ScriptedRun* run = bench::screenRun(state, bench::Surface::X11, script);
    if (!run) return;
    test::ShellTestHost* host = run->host();
    Renderer* renderer = Director::getInstance()->getRenderer();
    const auto length = std::chrono::milliseconds(bench::smokeRun() ? 500 : 60000);
    bench::FrameRecord record;
    const auto timeFrames = [&] {
        host->setFrameTimer([&](std::chrono::nanoseconds took) {
            record.add(std::chrono::duration<double, std::milli>(took).count(),
                       RendererTestAccess::lastFrameStats(*renderer), renderer->isLastFrameUnchanged());
        });
    };
    BoardPlayer player(7);
    for (auto _ : state) {
        host->followWallClock();
        timeFrames();
        auto timed = std::chrono::steady_clock::duration::zero();
        auto from = std::chrono::steady_clock::now();
        while (timed + (std::chrono::steady_clock::now() - from) < length) {
            if (screen != WindowScreen::TURNS || !game_test::isAtRest(run->board())) {
                host->frame(1);
                continue;
            }
            Board* board = run->board();
            if (board && board->getEmptyGridCount() < 4) {
                // A new game, untimed and on the manual clock.
                timed += std::chrono::steady_clock::now() - from;
                host->setFrameTimer({});
                host->followWallClock(false);
                if (!run->run("play 20000\n button 2 10\n until GameScene 5\n")) {
                    state.SkipWithError(run->error().c_str());
                    break;
                }
                host->followWallClock();
                timeFrames();
                from = std::chrono::steady_clock::now();
                continue;
            }
            if (!board || player.playTurn(*board, [&](int tag, bool) { run->tapCell(tag / 6, tag % 6); }).empty()) {
                state.SkipWithError("no piece can move");
                break;
            }
        }
        host->setFrameTimer({});
        host->followWallClock(false);
    }
    record.report(state);
    // The next case starts its own game, with the environment it sets.
    bench::endScreenRun();
}

void windowMinute(benchmark::internal::Benchmark* b) {
    b->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);
}
BENCHMARK_CAPTURE(BM_WindowFrameTimes, menu, WindowScreen::MENU, Present::CHOSEN)->Apply(windowMinute);
BENCHMARK_CAPTURE(BM_WindowFrameTimes, arena, WindowScreen::ARENA, Present::CHOSEN)->Apply(windowMinute);
BENCHMARK_CAPTURE(BM_WindowFrameTimes, turns, WindowScreen::TURNS, Present::CHOSEN)->Apply(windowMinute);
BENCHMARK_CAPTURE(BM_WindowFrameTimes, still, WindowScreen::STILL, Present::CHOSEN)->Apply(windowMinute);
BENCHMARK_CAPTURE(BM_WindowFrameTimes, menu_egl, WindowScreen::MENU, Present::EGL)->Apply(windowMinute);
BENCHMARK_CAPTURE(BM_WindowFrameTimes, arena_egl, WindowScreen::ARENA, Present::EGL)->Apply(windowMinute);
BENCHMARK_CAPTURE(BM_WindowFrameTimes, turns_egl, WindowScreen::TURNS, Present::EGL)->Apply(windowMinute);
BENCHMARK_CAPTURE(BM_WindowFrameTimes, still_egl, WindowScreen::STILL, Present::EGL)->Apply(windowMinute);

}  // namespace
