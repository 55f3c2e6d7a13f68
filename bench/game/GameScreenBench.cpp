// The game screen (scenery, lights, moves panel, board) at the design
// resolution, 1022 x 1363 pixels, during turns, reached as a player reaches
// it in a later run: the application launched, the loading screen, the menu,
// the arena, the tutorial skipped (support/ScreenRun.h). Each iteration is
// one turn of the scripted player (the piece walks, lines merge, bubbles
// open, new pieces come), drawn frame by frame at 60 frames a second of game
// time until the board rests. Counters per frame: support/ScreenFrameTimer.h;
// and "frames" per turn. On three surfaces, "/pbuffer", "/x11" and
// "/wayland" (support/ScreenSurface.h), the two windows with the swap in
// each frame's time. The "/full:1" case draws every frame in full, as with
// partial redraw off.
#include <benchmark/benchmark.h>

#include <string>

#include "ScriptedRun.h"
#include "director/Director.h"
#include "game/model/BoardPlayer.h"
#include "model/Board.h"
#include "renderer/Renderer.h"
#include "support/ScreenFrameTimer.h"
#include "support/ScreenRun.h"
#include "support/ShellTestHost.h"
#include "support/SmokeRun.h"
#include "support/RendererTestAccess.h"

namespace {

using namespace ge;

void BM_GameScreenTurnFrame(benchmark::State& state, bench::Surface surface) {
    game_test::ScriptedRun* found = bench::screenRun(
        state, surface,
        "until MenuScene 60\n button 1\n until ArenaScene 5\n button 2\n"
        "until GuideGameScene|GameScene 5\n if GuideGameScene button 1\n until GameScene 5\n");
    if (!found) return;
    game_test::ScriptedRun& run = *found;
    test::ShellTestHost* host = run.host();
    Renderer* renderer = Director::getInstance()->getRenderer();
    RendererTestAccess::setPartialRedraw(*renderer, state.range(0) == 0);
    bench::ScreenFrameTimer timer(host, renderer);
    BoardPlayer player(7);
    for (auto _ : state) {
        state.PauseTiming();
        // A game near its end makes way for a new one. The game's draws are
        // its own, so a player that keeps merging may go on for long.
        if (run.board() && run.board()->getEmptyGridCount() < 4 &&
            !run.run("play 20000\n button 2 10\n until GameScene 5\n")) {
            state.SkipWithError(run.error().c_str());
            break;
        }
        for (int i = 0; i < 600 && !game_test::isAtRest(run.board()); ++i) host->frame(1);
        state.ResumeTiming();
        Board* board = run.board();
        if (!board || player.playTurn(*board, [&](int tag, bool) { run.tapCell(tag / 6, tag % 6); }).empty()) {
            state.SkipWithError("no piece can move");
            break;
        }
        for (int i = 0; i < 600 && !game_test::isAtRest(run.board()); ++i) timer.frame();
    }
    timer.report(state);
    state.counters["frames"] = benchmark::Counter(static_cast<double>(timer.frames()), benchmark::Counter::kAvgIterations);
    RendererTestAccess::setPartialRedraw(*renderer, true);
}
void turns(benchmark::internal::Benchmark* b) {
    b->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(bench::iterations(20));
    b->ArgName("full")->Arg(0)->Arg(1);
}
BENCHMARK_CAPTURE(BM_GameScreenTurnFrame, pbuffer, bench::Surface::PBUFFER)->Apply(turns);
BENCHMARK_CAPTURE(BM_GameScreenTurnFrame, x11, bench::Surface::X11)->Apply(turns);
BENCHMARK_CAPTURE(BM_GameScreenTurnFrame, wayland, bench::Surface::WAYLAND)->Apply(turns);

}  // namespace
