#pragma once
// Times the frames of a screen benchmark one by one: "cpu_ms" (the main
// thread's CPU time of the frame: the frame loop and handing the frame to the
// surface) and "wall_ms" (the same and glFinish, so the software
// rasteriser's drawing too) per frame, "draw_calls" (GL draw calls per
// frame), with the shares of the surface written (PixelCounters.h). Construct it after the screen is reached.
#include <benchmark/benchmark.h>

#include <chrono>

#include "gl/GLFunctions.h"
#include "renderer/Renderer.h"
#include "support/FrameComparison.h"
#include "support/PixelCounters.h"
#include "support/ShellTestHost.h"

namespace ge::bench {

class ScreenFrameTimer {
public:
    ScreenFrameTimer(test::ShellTestHost* host, Renderer* renderer)
        : _host(host), _renderer(renderer), _pixels(renderer) {}

    // One frame of the host, measured.
    void frame() {
        const auto started = Clock::now();
        _cpu += cpuTimed([&] { _host->frame(1); });
        glFinish();
        _wall += std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - started);
        _drawCalls += _renderer ? _renderer->getDrawnBatches() : 0;
        _pixels.addFrame();
        ++_frames;
    }
    long frames() const { return _frames; }

    void report(benchmark::State& state) const {
        const double n = _frames > 0 ? static_cast<double>(_frames) : 1.0;
        state.counters["cpu_ms"] = std::chrono::duration<double, std::milli>(_cpu).count() / n;
        state.counters["wall_ms"] = std::chrono::duration<double, std::milli>(_wall).count() / n;
        state.counters["draw_calls"] = static_cast<double>(_drawCalls) / n;
        _pixels.report(state);
    }

private:
    test::ShellTestHost* _host;
    Renderer* _renderer;
    PixelCounters _pixels;
    int64_t _drawCalls = 0;
    std::chrono::nanoseconds _cpu{0}, _wall{0};
    long _frames = 0;
};

}  // namespace ge::bench
