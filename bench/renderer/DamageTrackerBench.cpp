// The damage tracker alone on the design surface (1022 x 1363): a
// background and N small records (8 x 8 pixels) spread over the surface,
// each moving a pixel every frame, as scattered particles or sprites list
// themselves. One iteration is one frame: the records listed, compared with
// the frame before and turned into rectangles (or a full frame) for a buffer
// that holds the frame before. "rects" and "full_share" per frame.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "renderer/DamageTracker.h"

namespace {

using ge::DamageTracker;
using ge::PixelRect;

constexpr int kFrameWidth = 1022;
constexpr int kFrameHeight = 1363;

void BM_DamageTrackerScattered(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    DamageTracker tracker;
    int frame = 0;
    double rects = 0, full = 0;
    for (auto _ : state) {
        ++frame;
        tracker.beginFrame(kFrameWidth, kFrameHeight);
        tracker.add(1, {0, 0, kFrameWidth, kFrameHeight});
        for (int i = 0; i < count; ++i) {
            const int x = (i * 397 + frame) % (kFrameWidth - 8), y = (i * 211 + (i % 3) * frame) % (kFrameHeight - 8);
            tracker.add((static_cast<uint64_t>(x) << 32) ^ static_cast<uint64_t>(y) ^ (static_cast<uint64_t>(i) << 48),
                        PixelRect{x, y, 8, 8});
        }
        const DamageTracker::Damage damage = tracker.endFrame(1);
        rects += static_cast<double>(damage.rects.size());
        full += damage.full ? 1 : 0;
    }
    state.counters["rects"] = rects / static_cast<double>(frame);
    state.counters["full_share"] = full / static_cast<double>(frame);
}

BENCHMARK(BM_DamageTrackerScattered)->ArgName("records")->Arg(50)->Arg(100)->Arg(300)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace
