// The menu and the arena at the design resolution, 1022 x 1363 pixels,
// reached as a player reaches them in a later run, after the loading screen
// (support/ScreenRun.h), and
// the game screen with nothing moving (the director paused: the frames are
// drawn, nothing changes). Each iteration is one frame at 60 frames a second
// of game time. Counters per frame: support/ScreenFrameTimer.h. Each screen
// is measured on three surfaces (support/ScreenSurface.h): "/pbuffer",
// "/x11" and "/wayland", the two windows with the swap in each frame's
// time. The "/full:1" cases draw every frame in full, as with partial
// redraw off. The menu also in the X11 window with EGL forced ("/x11_egl"),
// which is to cost what the X11 window costs.
#include <benchmark/benchmark.h>

#include <string>

#include "ScriptedRun.h"
#include "director/Director.h"
#include "renderer/Renderer.h"
#include "support/ScreenFrameTimer.h"
#include "support/ScreenRun.h"
#include "support/ShellTestHost.h"
#include "support/SmokeRun.h"
#include "support/RendererTestAccess.h"

namespace {

using namespace ge;

const char* const kToTheMenu = "until MenuScene 60\n seconds 1\n";
const char* const kToTheArena = "until MenuScene 60\n button 1\n until ArenaScene 5\n seconds 1\n";
const char* const kToTheGame =
    "until MenuScene 60\n button 1\n until ArenaScene 5\n button 2\n"
    "until GuideGameScene|GameScene 5\n if GuideGameScene button 1\n until GameScene 5\n seconds 1\n";

void measureScreen(benchmark::State& state, const char* script, bool still, bench::Surface surface) {
    game_test::ScriptedRun* run = bench::screenRun(state, surface, script);
    if (!run) return;
    test::ShellTestHost* host = run->host();
    Director* director = Director::getInstance();
    Renderer* renderer = director->getRenderer();
    RendererTestAccess::setPartialRedraw(*renderer, state.range(0) == 0);
    if (still) director->pause();
    // A frame to settle what the setting changed.
    host->frame(2);
    bench::ScreenFrameTimer timer(host, renderer);
    for (auto _ : state) timer.frame();
    if (still) director->resume();
    RendererTestAccess::setPartialRedraw(*renderer, true);
    timer.report(state);
}

void BM_MenuFrame(benchmark::State& state, bench::Surface surface) { measureScreen(state, kToTheMenu, false, surface); }
void BM_ArenaFrame(benchmark::State& state, bench::Surface surface) {
    measureScreen(state, kToTheArena, false, surface);
}
void BM_GameScreenStillFrame(benchmark::State& state, bench::Surface surface) {
    measureScreen(state, kToTheGame, true, surface);
}

void moving(benchmark::internal::Benchmark* b) {
    b->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(bench::iterations(120));
    b->ArgName("full")->Arg(0)->Arg(1);
}
void still(benchmark::internal::Benchmark* b) {
    b->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(bench::iterations(60));
    b->ArgName("full")->Arg(0)->Arg(1);
}

BENCHMARK_CAPTURE(BM_MenuFrame, pbuffer, bench::Surface::PBUFFER)->Apply(moving);
BENCHMARK_CAPTURE(BM_MenuFrame, x11, bench::Surface::X11)->Apply(moving);
BENCHMARK_CAPTURE(BM_MenuFrame, wayland, bench::Surface::WAYLAND)->Apply(moving);
BENCHMARK_CAPTURE(BM_MenuFrame, x11_egl, bench::Surface::X11_EGL)->Apply(moving);
BENCHMARK_CAPTURE(BM_ArenaFrame, pbuffer, bench::Surface::PBUFFER)->Apply(moving);
BENCHMARK_CAPTURE(BM_ArenaFrame, x11, bench::Surface::X11)->Apply(moving);
BENCHMARK_CAPTURE(BM_ArenaFrame, wayland, bench::Surface::WAYLAND)->Apply(moving);
BENCHMARK_CAPTURE(BM_GameScreenStillFrame, pbuffer, bench::Surface::PBUFFER)->Apply(still);
BENCHMARK_CAPTURE(BM_GameScreenStillFrame, x11, bench::Surface::X11)->Apply(still);
BENCHMARK_CAPTURE(BM_GameScreenStillFrame, wayland, bench::Surface::WAYLAND)->Apply(still);

}  // namespace
