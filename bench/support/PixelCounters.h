#pragma once
// What the frames of a drawing benchmark write, from the renderer's
// counters, as shares of the surface per frame: "drawn_share" (the area of
// what is drawn), "blended_share" (of it, drawn with blending),
// "redrawn_share" (cleared and drawn over: the changed rectangles, or all of
// a full frame), "full_share" (frames drawn in full), "rects" (rectangles of
// a frame drawn in part), "calls" and "clears" (the draw calls and the
// glClear calls of a frame) and "tracking_ms" (the CPU time of listing the
// frame, finding what changed and choosing how to draw it).
#include <benchmark/benchmark.h>

#include "renderer/Renderer.h"
#include "support/RendererTestAccess.h"

namespace ge::bench {

class PixelCounters {
public:
    explicit PixelCounters(Renderer* renderer) : _renderer(renderer) {
        if (_renderer) RendererTestAccess::setCountPixels(*_renderer, true);
    }
    ~PixelCounters() {
        if (_renderer) RendererTestAccess::setCountPixels(*_renderer, false);
    }
    PixelCounters(const PixelCounters&) = delete;
    PixelCounters& operator=(const PixelCounters&) = delete;

    // After each measured frame.
    void addFrame() {
        if (!_renderer) return;
        const Renderer::FrameStats& s = RendererTestAccess::lastFrameStats(*_renderer);
        if (s.surfacePixels <= 0) return;
        _drawn += s.drawnPixels / s.surfacePixels;
        _blended += s.blendedPixels / s.surfacePixels;
        _redrawn += s.redrawnPixels / s.surfacePixels;
        _full += s.full ? 1 : 0;
        _rects += s.rects;
        _tracking += s.trackingMs;
        _calls += s.drawCalls;
        _clears += s.clears;
        ++_frames;
    }
    void report(benchmark::State& state) const {
        const double n = _frames > 0 ? static_cast<double>(_frames) : 1.0;
        state.counters["drawn_share"] = _drawn / n;
        state.counters["blended_share"] = _blended / n;
        state.counters["redrawn_share"] = _redrawn / n;
        state.counters["full_share"] = _full / n;
        state.counters["rects"] = _rects / n;
        state.counters["tracking_ms"] = _tracking / n;
        state.counters["calls"] = _calls / n;
        state.counters["clears"] = _clears / n;
    }

private:
    Renderer* _renderer;
    double _drawn = 0, _blended = 0, _redrawn = 0, _full = 0, _rects = 0, _tracking = 0, _calls = 0, _clears = 0;
    long _frames = 0;
};

}  // namespace ge::bench
