/*
 * Turns the time totals of a run into benchmark counters and reads the calling thread's CPU clock.
 * The wall-clock means divide by the frames counted in the struct, while the CPU figures divide by
 * the benchmark's iterations, so the two describe the same frames only when each iteration times
 * one frame of each kind.
 */
#include "support/FrameComparison.h"

#include <time.h>

#include <string>

namespace ge::bench {

std::chrono::nanoseconds threadCpuTime() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

void reportPerItem(benchmark::State& state, const std::string& name, std::chrono::nanoseconds total, int count) {
    const double items = static_cast<double>(state.iterations()) * count;
    // With no iterations or a count of 0 the counter stays unset, so nothing divides by zero.
    if (items > 0) state.counters[name] = static_cast<double>(total.count()) / items;
}

void FrameComparison::report(benchmark::State& state, const char* item, int count) const {
    state.counters[std::string(item) + "s"] = count;
    if (frames <= 0) return;
    // Nanoseconds to microseconds and the mean in one factor: 3,000,000 ns over 2 frames give
    // 3,000,000 * 0.0005 = 1500 us.
    const double perFrame = 1e-3 / static_cast<double>(frames);
    state.counters["engine_us"] = static_cast<double>(engine.count()) * perFrame;
    state.counters["floor_us"] = static_cast<double>(floor.count()) * perFrame;
    if (floor.count() > 0) state.counters["ratio"] = static_cast<double>(engine.count()) / static_cast<double>(floor.count());
    if (!engineFrames.empty() && !floorFrames.empty()) {
        state.counters["engine_ms_median"] = engineFrames.medianMs();
        state.counters["floor_ms_median"] = floorFrames.medianMs();
        if (floorFrames.medianMs() > 0) state.counters["ratio_median"] = engineFrames.medianMs() / floorFrames.medianMs();
    }
    reportPerItem(state, std::string("cpu_ns_per_") + item, engineCpu, count);
    reportPerItem(state, std::string("floor_cpu_ns_per_") + item, floorCpu, count);
    state.SetItemsProcessed(state.iterations() * count);
}

}  // namespace ge::bench
