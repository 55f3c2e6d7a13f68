#pragma once
// What each frame of a timed run was, from the renderer's own account
// (Renderer::FrameStats), for the window benchmarks: its time, how much
// changed, whether it was drawn whole and why, how closely its rectangles
// cover the changed tiles, its draw calls and clears. Counters (report):
//  - "frames", "median_ms", "p95_ms", "p99_ms", "max_ms";
//  - "over_ms": frames longer than a refresh (16.7 ms), and of those
//    "unexplained": the spikes the screen's own changes do not explain
//    (longer than twice the median frame while no more tiles changed than
//    in the median frame), frames drawn whole among them;
//  - "whole_share": frames drawn whole, of all frames; "whole_<reason>":
//    how many for each reason (Renderer::wholeName), and
//    "whole_under_70": of those, the ones where less than 70% of the tiles
//    changed;
//  - "cover_median", "cover_worst": of the frames drawn in part, the area
//    of the rectangles drawn over the area of the tiles to redraw;
//  - "calls_per_frame", "clears_per_frame", "hidden_kpx_per_frame" (pixels
//    left out of commands where later quads cover them, in thousands): the
//    mean over the frames that drew something.
#include <benchmark/benchmark.h>

#include <vector>

#include "renderer/Renderer.h"

namespace ge::bench {

class FrameRecord {
public:
    // After each timed frame, with its time.
    void add(double ms, const Renderer::FrameStats& stats, bool drewNothing);
    void report(benchmark::State& state) const;
    bool empty() const { return _frames.empty(); }

private:
    struct Frame {
        double ms;
        int changedTiles;
        int totalTiles;
        Renderer::Whole whole;
        double cover;  // 0: not drawn in part
        int calls;
        int clears;
        double hiddenPixels;
        bool drewNothing;
    };
    std::vector<Frame> _frames;
};

}  // namespace ge::bench
