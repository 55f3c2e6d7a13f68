#pragma once
// Timing an engine frame against the floor's frame of the same work on the
// same surface. The two alternate frame by frame, so that both see the same
// machine (the benchmarks share it with other work); each frame ends with
// glFinish, so a frame's time is its whole cost, the GL driver's included.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <string>

#include "support/FrameSamples.h"

namespace ge::bench {

using Clock = std::chrono::steady_clock;

struct FrameComparison {
    std::chrono::nanoseconds engine{0};     // whole engine frames
    std::chrono::nanoseconds floor{0};      // whole floor frames
    std::chrono::nanoseconds engineCpu{0};  // thread CPU time of engine frames before glFinish
    std::chrono::nanoseconds floorCpu{0};   // thread CPU time of floor frames before glFinish
    int64_t frames = 0;
    FrameSamples engineFrames;  // each whole engine frame
    FrameSamples floorFrames;   // each whole floor frame

    // Sets the counters "engine_us" and "floor_us" (mean per frame), "ratio"
    // (engine / floor), "engine_ms_median" and "floor_ms_median" with their
    // "ratio_median", "cpu_ns_per_<item>" and "floor_cpu_ns_per_<item>"
    // (the main thread's CPU time before glFinish per item, which holds the
    // GL driver's vertex work) and "<item>s".
    void report(benchmark::State& state, const char* item, int count) const;
};

// The wall-clock time `step` takes.
template <class Step>
std::chrono::nanoseconds timed(Step&& step) {
    const auto start = Clock::now();
    step();
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - start);
}

// The calling thread's CPU time so far: unlike the wall clock it does not
// count the time the thread waits for a core on a busy machine.
std::chrono::nanoseconds threadCpuTime();

// The CPU time of the calling thread that `step` takes.
template <class Step>
std::chrono::nanoseconds cpuTimed(Step&& step) {
    const auto start = threadCpuTime();
    step();
    return threadCpuTime() - start;
}

// Sets "<name>" to nanoseconds per item over the benchmark's iterations.
void reportPerItem(benchmark::State& state, const std::string& name, std::chrono::nanoseconds total, int count);

}  // namespace ge::bench
