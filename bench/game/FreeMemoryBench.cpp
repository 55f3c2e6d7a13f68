// Giving the freed memory back to the system (the platform layer's
// returnFreeMemoryToSystem, glibc's malloc_trim) at the points of a first
// start where the game has just freed much, reached as a player reaches them
// at the game's window size (768 x 1024):
// - "preloads": a call once the loading screen has left (the start's
//   preloads all taken; the game makes none there);
// - "screen_change": the frame that replaces the menu with the arena, in
//   which the director makes the call once the menu is freed; and the
//   longest other frame of the change ("screen_change_other"), its static
//   drawn over both screens;
// - "purge": the director's cache purge of the background, which ends with
//   the call.
// Counters: wall time and the calling thread's CPU time (ms), and for the
// calls of their own the resident anonymous memory given back (MB). While it runs, the call holds
// the allocator's arenas one after another, the main thread's too: made on
// another thread it holds up the main thread's next allocation all the same.
#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>
#include <string>

#include "ScriptedRun.h"
#include "director/Director.h"
#include "base/FreeMemory.h"
#include "scene/Scene.h"
#include "scenes/ArenaScene.h"
#include "support/BenchSurface.h"
#include "support/FreshPlayer.h"
#include "support/ShellTestHost.h"
#include "support/ResidentMemory.h"

namespace {

double threadCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// Times `work` and counts it as "<point>_ms", "<point>_cpu_ms" and
// "<point>_MB".
void timePoint(benchmark::State& state, const std::string& point, const std::function<void()>& work) {
    const double before = ge::test::residentAnonymousMB(), cpu = threadCpuMs();
    const auto start = std::chrono::steady_clock::now();
    work();
    state.counters[point + "_ms"] =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    state.counters[point + "_cpu_ms"] = threadCpuMs() - cpu;
    state.counters[point + "_MB"] = before - ge::test::residentAnonymousMB();
}

void BM_ReturnFreeMemory(benchmark::State& state) {
    ge::bench::releaseBenchSurface();
    for (auto _ : state) {
        const ge::bench::FreshPlayer freshPlayer;
        game_test::ScriptedRun run({});
        if (!run.run("launch 768 1024\n until LoadingScene 2\n until GuideScene 30\n")) {
            state.SkipWithError(("the intro was not reached: " + run.error()).c_str());
            return;
        }
        timePoint(state, "preloads", ge::returnFreeMemoryToSystem);

        if (!run.run("until MenuScene 60\n seconds 1\n button 1\n")) {
            state.SkipWithError(("the arena button was not reached: " + run.error()).c_str());
            return;
        }
        // Frame by frame until the arena runs, then through its static.
        ge::Director* director = ge::Director::getInstance();
        double longestOther = 0;
        bool replaced = false;
        for (int i = 0; i < 180; ++i) {
            const bool arenaBefore = dynamic_cast<ArenaScene*>(director->getRunningScene()) != nullptr;
            const double cpu = threadCpuMs();
            const auto start = std::chrono::steady_clock::now();
            run.host()->frame(1);
            const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
            if (!arenaBefore && dynamic_cast<ArenaScene*>(director->getRunningScene())) {
                state.counters["screen_change_ms"] = ms;
                state.counters["screen_change_cpu_ms"] = threadCpuMs() - cpu;
                replaced = true;
            } else {
                longestOther = std::max(longestOther, ms);
            }
        }
        if (!replaced) {
            state.SkipWithError("the arena did not replace the menu");
            return;
        }
        state.counters["screen_change_other_ms"] = longestOther;

        timePoint(state, "purge", [] { ge::Director::getInstance()->purgeCachedData(); });
    }
}
BENCHMARK(BM_ReturnFreeMemory)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace
