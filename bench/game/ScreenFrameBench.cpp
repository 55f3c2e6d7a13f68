// The menu and the arena at the design resolution, 1022 x 1363 pixels,
// reached as a player reaches them (tests/game/support/ScriptedRun.h), and
// the game screen with nothing moving (the director paused: the frames are
// drawn, nothing changes). Each iteration is one frame at 60 frames a second
// of game time. Counters per frame: support/ScreenFrameTimer.h. The
// "/full:1" cases draw every frame in full, as with partial redraw off.
#include <benchmark/benchmark.h>

#include <string>

#include "ScriptedRun.h"
#include "base/Director.h"
#include "renderer/Renderer.h"
#include "support/BenchSurface.h"
#include "support/ScreenFrameTimer.h"
#include "support/ShellTestHost.h"

namespace {

using namespace ge;

const char* const kToTheMenu = "launch 1022 1363\n until MenuScene 60\n seconds 1\n";
const char* const kToTheArena = "launch 1022 1363\n until MenuScene 60\n button 1\n until ArenaScene 5\n seconds 1\n";
const char* const kToTheGame =
    "launch 1022 1363\n until MenuScene 60\n button 1\n until ArenaScene 5\n button 2\n"
    "until GuideGameScene|GameScene 5\n if GuideGameScene button 1\n until GameScene 5\n seconds 1\n";

void measureScreen(benchmark::State& state, const char* script, bool still) {
    bench::releaseBenchSurface();
    game_test::ScriptedRun run({});
    if (!run.run(script)) {
        state.SkipWithError(("the screen was not reached: " + run.error()).c_str());
        return;
    }
    test::ShellTestHost* host = run.host();
    Director* director = Director::getInstance();
    Renderer* renderer = director->getRenderer();
    renderer->setPartialRedraw(state.range(0) == 0);
    if (still) director->pause();
    // A frame to settle what the setting changed.
    host->frame(2);
    bench::ScreenFrameTimer timer(host, renderer);
    for (auto _ : state) timer.frame();
    if (still) director->resume();
    renderer->setPartialRedraw(true);
    timer.report(state);
}

void BM_MenuFrame(benchmark::State& state) { measureScreen(state, kToTheMenu, false); }
void BM_ArenaFrame(benchmark::State& state) { measureScreen(state, kToTheArena, false); }
void BM_GameScreenStillFrame(benchmark::State& state) { measureScreen(state, kToTheGame, true); }

BENCHMARK(BM_MenuFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(120)->ArgName("full")->Arg(0)->Arg(1);
BENCHMARK(BM_ArenaFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(120)->ArgName("full")->Arg(0)->Arg(1);
BENCHMARK(BM_GameScreenStillFrame)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(60)
    ->ArgName("full")
    ->Arg(0)
    ->Arg(1);

}  // namespace
