#pragma once
// The measured frame loop of the drawing benchmarks: per iteration the
// benchmark's own work for the frame and a main-loop pass, ended by
// glFinish. Counters: "frame_ms_median" (the Time column is the mean, with
// UseManualTime), "cpu_ms" (thread CPU time of a frame before glFinish) and
// "draw_calls" (of the last frame).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>

#include "director/Director.h"
#include "gl/GLFunctions.h"
#include "renderer/Renderer.h"
#include "support/FrameComparison.h"
#include "support/FrameSamples.h"

namespace ge::bench {

// `frameWork(frame)` runs before each pass, with the frame's number from 1.
template <class Work>
void runFrames(benchmark::State& state, Work&& frameWork) {
    Director* director = Director::getInstance();
    FrameSamples frames;
    std::chrono::nanoseconds cpu{0};
    int64_t drawCalls = 0;
    int frame = 0;
    for (auto _ : state) {
        const auto wall = timed([&] {
            cpu += cpuTimed([&] {
                frameWork(++frame);
                director->mainLoop();
            });
            gl().Finish();
        });
        frames.add(wall);
        drawCalls = director->getRenderer()->getDrawnBatches();
        state.SetIterationTime(std::chrono::duration<double>(wall).count());
    }
    if (state.iterations() > 0) {
        state.counters["frame_ms_median"] = frames.medianMs();
        state.counters["cpu_ms"] =
            std::chrono::duration<double, std::milli>(cpu).count() / static_cast<double>(state.iterations());
    }
    state.counters["draw_calls"] = static_cast<double>(drawCalls);
}

}  // namespace ge::bench
