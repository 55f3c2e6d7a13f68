// BM_FirstAlertFrame: the frame that shows the first alert of a run (the
// alert of a sign-in page that cannot open), beside the frames before and
// after it, with the game at its menu, reached as a player reaches it: the
// application launched on the offscreen driver at the design resolution (a
// small window in a smoke run).
// Wall time per frame, glFinish included. Counters: "alert_ms" (the frame
// that shows the alert), "median_ms" and "max_ms" (the 120 frames before
// it), "under_median_ms" and "under_max_ms" (the 60 frames after it, with
// the alert on screen: drawing it costs those frames too).
//
// Only the first alert of a process is measured, so the benchmark runs once
// per process: run it alone (--benchmark_filter=BM_FirstAlertFrame) and
// compare several processes. The benchmarks that run before it in a whole
// run (actions, armature, base) draw no system-font text.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "ScriptedRun.h"
#include "gl/GLFunctions.h"
#include "platform/MessageBox.h"
#include "support/BenchSurface.h"
#include "support/FrameComparison.h"
#include "support/FreshPlayer.h"
#include "support/ShellTestHost.h"
#include "support/SmokeRun.h"

namespace {

using namespace ge;

double frameMs(test::ShellTestHost* host) {
    const auto started = bench::Clock::now();
    host->frame(1);
    glFinish();
    return std::chrono::duration<double, std::milli>(bench::Clock::now() - started).count();
}

void BM_FirstAlertFrame(benchmark::State& state) {
    bench::releaseBenchSurface();
    const bench::FreshPlayer freshPlayer(true);
    game_test::ScriptedRun run({});
    if (!run.run(bench::launchStep() + "until MenuScene 60\n")) {
        state.SkipWithError(("the menu was not reached: " + run.error()).c_str());
        return;
    }
    test::ShellTestHost* host = run.host();
    std::vector<double> before;
    std::vector<double> under;
    double alert = 0;
    for (auto _ : state) {
        for (int i = 0; i < 120; ++i) before.push_back(frameMs(host));
        MessageBox("The Facebook sign-in page cannot open: no application id is set for Facebook.", "Facebook",
                   "OK!");
        alert = frameMs(host);
        for (int i = 0; i < 60; ++i) under.push_back(frameMs(host));
    }
    std::sort(before.begin(), before.end());
    std::sort(under.begin(), under.end());
    state.counters["alert_ms"] = alert;
    state.counters["median_ms"] = before[before.size() / 2];
    state.counters["max_ms"] = before.back();
    state.counters["under_median_ms"] = under[under.size() / 2];
    state.counters["under_max_ms"] = under.back();
}
BENCHMARK(BM_FirstAlertFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace
