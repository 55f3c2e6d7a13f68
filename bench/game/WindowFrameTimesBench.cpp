// BM_WindowFrameTimes: a minute of the game in an X11 window (the
// benchmarks' own Xvfb, support/ScreenSurface.h) at the design resolution,
// 1022 x 1363, played at the display link's pace as a player sees it: the
// game's clock follows the wall clock, a frame waits for its refresh and a
// late one makes the next refreshes wait. Every frame's time is recorded:
// from its refresh to its end, the swap and the GL driver's drawing
// (glFinish) included. Screens: "menu", "arena", "turns" (the game screen
// while the scripted player plays turn after turn; a game near its end
// makes way for a new one, untimed) and "still" (the game screen, nobody
// playing). Each case launches the game anew, so that it starts from the
// same state (the renderer's cost model's weights too).
// Counters: "frames", "median_ms", "p95_ms", "p99_ms", "max_ms", "over_ms"
// (frames longer than a refresh, 16.7 ms) and "unexplained" (of those, the
// spikes the screen's own changes do not explain: longer than twice the
// median frame, while what changed was no more than in the median frame, by
// the damage tracker's changed tiles).
// Run it pinned with its X server, e.g. `taskset -c 0,1 ge-bench
// --benchmark_filter=BM_WindowFrameTimes`; scripts/frame-figures --window
// does that and prints the table.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "ScriptedRun.h"
#include "director/Director.h"
#include "game/model/BoardPlayer.h"
#include "model/Board.h"
#include "renderer/Renderer.h"
#include "support/RendererTestAccess.h"
#include "support/ScreenRun.h"
#include "support/ShellTestHost.h"
#include "support/SmokeRun.h"

namespace {

using namespace ge;

constexpr double kRefreshMs = 1000.0 / 60.0;

const char* const kWindowToTheMenu = "until MenuScene 60\n seconds 1\n";
const char* const kWindowToTheArena = "until MenuScene 60\n button 1\n until ArenaScene 5\n seconds 1\n";
const char* const kWindowToTheGame =
    "until MenuScene 60\n button 1\n until ArenaScene 5\n button 2\n"
    "until GuideGameScene|GameScene 5\n if GuideGameScene button 1\n until GameScene 5\n seconds 1\n";

enum class WindowScreen { MENU, ARENA, TURNS, STILL };

// Each frame's time and what changed in it.
struct TimedFrame {
    double ms;
    int changedTiles;
};

double percentile(std::vector<double> sorted, double share) {
    if (sorted.empty()) return 0;
    std::sort(sorted.begin(), sorted.end());
    const auto at = static_cast<std::size_t>(share * static_cast<double>(sorted.size() - 1) + 0.5);
    return sorted[std::min(at, sorted.size() - 1)];
}

void reportFrames(benchmark::State& state, const std::vector<TimedFrame>& frames) {
    std::vector<double> ms, tiles;
    for (const TimedFrame& f : frames) {
        ms.push_back(f.ms);
        tiles.push_back(f.changedTiles);
    }
    const double median = percentile(ms, 0.5);
    const double medianTiles = percentile(tiles, 0.5);
    int over = 0, unexplained = 0;
    for (const TimedFrame& f : frames) {
        if (f.ms <= kRefreshMs) continue;
        ++over;
        if (f.ms > 2 * median && f.changedTiles <= medianTiles) ++unexplained;
    }
    state.counters["frames"] = static_cast<double>(frames.size());
    state.counters["median_ms"] = median;
    state.counters["p95_ms"] = percentile(ms, 0.95);
    state.counters["p99_ms"] = percentile(ms, 0.99);
    state.counters["max_ms"] = ms.empty() ? 0 : *std::max_element(ms.begin(), ms.end());
    state.counters["over_ms"] = over;
    state.counters["unexplained"] = unexplained;
}

void BM_WindowFrameTimes(benchmark::State& state, WindowScreen screen) {
    // A fresh game for this case alone.
    bench::endScreenRun();
    const char* script = screen == WindowScreen::MENU    ? kWindowToTheMenu
                         : screen == WindowScreen::ARENA ? kWindowToTheArena
                                                         : kWindowToTheGame;
    game_test::ScriptedRun* run = bench::screenRun(state, bench::Surface::X11, script);
    if (!run) return;
    test::ShellTestHost* host = run->host();
    Renderer* renderer = Director::getInstance()->getRenderer();
    const auto length = std::chrono::milliseconds(bench::smokeRun() ? 500 : 60000);
    std::vector<TimedFrame> frames;
    frames.reserve(8000);
    const auto timeFrames = [&] {
        host->setFrameTimer([&](std::chrono::nanoseconds took) {
            const Renderer::FrameStats& s = RendererTestAccess::lastFrameStats(*renderer);
            frames.push_back({std::chrono::duration<double, std::milli>(took).count(),
                              s.listed ? s.changedTiles : s.totalTiles});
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
    reportFrames(state, frames);
    // The next case starts its own game.
    bench::endScreenRun();
}

void windowMinute(benchmark::internal::Benchmark* b) {
    b->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);
}
BENCHMARK_CAPTURE(BM_WindowFrameTimes, menu, WindowScreen::MENU)->Apply(windowMinute);
BENCHMARK_CAPTURE(BM_WindowFrameTimes, arena, WindowScreen::ARENA)->Apply(windowMinute);
BENCHMARK_CAPTURE(BM_WindowFrameTimes, turns, WindowScreen::TURNS)->Apply(windowMinute);
BENCHMARK_CAPTURE(BM_WindowFrameTimes, still, WindowScreen::STILL)->Apply(windowMinute);

}  // namespace
