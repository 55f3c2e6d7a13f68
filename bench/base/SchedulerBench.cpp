// One scheduler update with many per-frame entries, and with many targets of
// three timers each.
#include <benchmark/benchmark.h>

#include <vector>

#include "base/Scheduler.h"

namespace {

void BM_SchedulerPerFrameEntries(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    ge::Scheduler scheduler;
    // The ints are never read here: their addresses give each entry a target of its own, and the
    // vector gets its full size up front so that those addresses stay put.
    std::vector<int> targets(count);
    long long calls = 0;
    for (int i = 0; i < count; ++i) {
        scheduler.schedulePerFrame([&calls](float) { ++calls; }, &targets[i], 0, false);
    }
    for (auto _ : state) scheduler.update(1.0f / 60);
    benchmark::DoNotOptimize(calls);
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_SchedulerPerFrameEntries)->Arg(10000);

void BM_SchedulerTimers(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    ge::Scheduler scheduler;
    std::vector<int> targets(count);
    long long calls = 0;
    for (int i = 0; i < count; ++i) {
        // Intervals that fire now and then, as game timers do.
        scheduler.schedule([&calls](float) { ++calls; }, &targets[i], 0.0f, false, "every frame");
        scheduler.schedule([&calls](float) { ++calls; }, &targets[i], 0.5f, false, "half second");
        scheduler.schedule([&calls](float) { ++calls; }, &targets[i], 1.0f, false, "second");
    }
    // At 1/60 s a step, a half-second timer falls due about every 30 updates and a one-second
    // timer about every 60, so most updates only count time for them.
    for (auto _ : state) scheduler.update(1.0f / 60);
    benchmark::DoNotOptimize(calls);
    // Items are timers held, not callbacks run: 1000 targets make 3000 items an update, however
    // few fire.
    state.SetItemsProcessed(state.iterations() * count * 3);
}
BENCHMARK(BM_SchedulerTimers)->Arg(1000);

}  // namespace
