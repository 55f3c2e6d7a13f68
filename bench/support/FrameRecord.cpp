/*
 * Keeps one entry per timed frame and reduces them to counters at the end of the run. The report
 * walks the entries twice, because the test for unexplained spikes needs medians that are known
 * only after the first walk. Frames that drew nothing still count in the times and tile figures,
 * but not in the means of calls, clears and hidden pixels.
 */
#include "support/FrameRecord.h"

#include <algorithm>
#include <string>

namespace ge::bench {

namespace {

constexpr double kRefreshMs = 1000.0 / 60.0;

double percentile(std::vector<double> values, double share) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const auto at = static_cast<std::size_t>(share * static_cast<double>(values.size() - 1) + 0.5);
    return values[std::min(at, values.size() - 1)];
}

// The per-reason counts in report follow this order. A reason absent from the list would still
// raise "whole_share" but get no counter of its own.
constexpr Renderer::Whole kReasons[] = {
    Renderer::Whole::NO_FRAME_BEFORE, Renderer::Whole::BUFFER_AGE, Renderer::Whole::VIEW,
    Renderer::Whole::OWN_CODE,        Renderer::Whole::PASSES,     Renderer::Whole::EVERY_TILE,
    Renderer::Whole::CHEAPER,         Renderer::Whole::ASKED,
};

}  // namespace

void FrameRecord::add(double ms, const Renderer::FrameStats& stats, bool drewNothing) {
    // Filled by position, so the order must match the fields of Frame; the literal 0 is cover.
    Frame frame{ms,          stats.changedTiles, stats.totalTiles, stats.whole,       0,
                stats.drawCalls, stats.clears,   stats.hiddenPixels, drewNothing};
    if (!stats.full && !drewNothing && stats.changedPixels > 0) frame.cover = stats.coverPixels / stats.changedPixels;
    // Whatever reason the stats hold, a frame that drew nothing must not count as drawn whole.
    if (drewNothing) frame.whole = Renderer::Whole::NOT;
    _frames.push_back(frame);
}

void FrameRecord::report(benchmark::State& state) const {
    std::vector<double> ms, tiles, covers;
    double calls = 0, clears = 0, hidden = 0;
    int drawn = 0, whole = 0, wholeUnder70 = 0;
    int byReason[sizeof kReasons / sizeof kReasons[0]] = {};
    for (const Frame& f : _frames) {
        ms.push_back(f.ms);
        tiles.push_back(f.changedTiles);
        if (f.cover > 0) covers.push_back(f.cover);
        if (!f.drewNothing) {
            ++drawn;
            calls += f.calls;
            clears += f.clears;
            hidden += f.hiddenPixels;
        }
        if (f.whole == Renderer::Whole::NOT) continue;
        ++whole;
        if (f.changedTiles < 0.7 * f.totalTiles) ++wholeUnder70;
        for (std::size_t i = 0; i < sizeof kReasons / sizeof kReasons[0]; ++i) byReason[i] += f.whole == kReasons[i];
    }
    const double median = percentile(ms, 0.5);
    const double medianTiles = percentile(tiles, 0.5);
    int over = 0, unexplained = 0;
    for (const Frame& f : _frames) {
        if (f.ms <= kRefreshMs) continue;
        ++over;
        // With a median of 10 ms, a 25 ms frame counts here if it changed no more tiles than the
        // median; an 18 ms frame is only over the refresh.
        if (f.ms > 2 * median && f.changedTiles <= medianTiles) ++unexplained;
    }
    const double frames = static_cast<double>(_frames.size());
    state.counters["frames"] = frames;
    state.counters["median_ms"] = median;
    state.counters["p95_ms"] = percentile(ms, 0.95);
    state.counters["p99_ms"] = percentile(ms, 0.99);
    state.counters["max_ms"] = ms.empty() ? 0 : *std::max_element(ms.begin(), ms.end());
    // A number of frames, not a time.
    state.counters["over_ms"] = over;
    state.counters["unexplained"] = unexplained;
    state.counters["whole_share"] = frames > 0 ? whole / frames : 0;
    state.counters["whole_under_70"] = wholeUnder70;
    for (std::size_t i = 0; i < sizeof kReasons / sizeof kReasons[0]; ++i) {
        state.counters[std::string("whole_") + Renderer::wholeName(kReasons[i])] = byReason[i];
    }
    state.counters["cover_median"] = percentile(covers, 0.5);
    state.counters["cover_worst"] = covers.empty() ? 0 : *std::max_element(covers.begin(), covers.end());
    state.counters["calls_per_frame"] = drawn > 0 ? calls / drawn : 0;
    state.counters["clears_per_frame"] = drawn > 0 ? clears / drawn : 0;
    state.counters["hidden_kpx_per_frame"] = drawn > 0 ? hidden / drawn / 1000 : 0;
}

}  // namespace ge::bench
