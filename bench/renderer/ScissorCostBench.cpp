// What a frame drawn in part pays beyond its pixels, on the headless
// surface at the game's size, in the sprites' form of drawing (blended,
// texture times colour, bilinear), each frame ended by glFinish. The
// pixels' own cost is measured in the same run: the surface covered by one
// quad, unscissored. Both figures are the weights of the renderer's cost
// model (DrawCostModel), in pixels of that cost.
//
// BM_ScissorCost/square:S/clear:C: the quad drawn (C = 0), or the colour
// cleared (C = 1), under the scissor of each square of S x S pixels of a
// checkerboard over the surface (squares on multiples of S, as the damage
// tracker's rectangles lie on its tiles), one draw call or clear each.
// "rect_pixels": what a square costs beyond its pixels (cleared: beyond
// what as many pixels drawn cost); "clear_share": what clearing the whole
// surface at once adds to a frame that draws over all of it, as a share
// of that drawing.
//
// BM_QuadCost/quads:N/inside:I: N small quads (2 x 2 pixels, spread over
// the surface) in one draw call, under a scissor that holds them all
// (I = 1) or none of them (I = 0: what a batch costs in a rectangle that
// none of its quads touch). "quad_pixels": what a quad costs beyond its
// pixels.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include "gl/GLFunctions.h"
#include "renderer/Texture2D.h"
#include "renderer/VertexFormat.h"
#include "support/BenchSurface.h"
#include "support/FloorProgram.h"
#include "support/FrameComparison.h"

namespace {

using namespace ge;

V3F_C4B_T2F_Quad quadAt(float x, float y, float w, float h) {
    const Color4B white(255, 255, 255, 255);
    V3F_C4B_T2F_Quad q;
    q.tl = {Vec3(x, y + h, 0), white, {0, 0}};
    q.bl = {Vec3(x, y, 0), white, {0, 1}};
    q.tr = {Vec3(x + w, y + h, 0), white, {1, 0}};
    q.br = {Vec3(x + w, y, 0), white, {1, 1}};
    return q;
}

// The frame's time in ms, the median of `frames` runs of `draw` (after one
// that lets the driver build its code).
template <class Draw>
double medianFrameMs(int frames, Draw&& draw) {
    std::vector<double> times;
    draw();
    gl().Finish();
    for (int i = 0; i < frames; ++i) {
        times.push_back(std::chrono::duration<double, std::milli>(bench::timed([&] {
                            draw();
                            gl().Finish();
                        })).count());
    }
    std::nth_element(times.begin(), times.begin() + static_cast<std::ptrdiff_t>(times.size() / 2), times.end());
    return times[times.size() / 2];
}

// Times one frame per iteration (manual time); the mean frame in ms.
template <class Draw>
double timedFrames(benchmark::State& state, Draw&& frame) {
    double totalMs = 0;
    for (auto _ : state) {
        const double ms = medianFrameMs(1, frame);
        totalMs += ms;
        state.SetIterationTime(ms / 1000);
    }
    return totalMs / static_cast<double>(std::max<int64_t>(state.iterations(), 1));
}

// The surface, the floor program over the bench's opaque texture, and the
// time of a pixel: the whole surface covered by one quad.
struct Drawing {
    bench::BenchSurface& surface = bench::benchSurface(bench::kDesignWidth, bench::kDesignHeight);
    std::unique_ptr<bench::FloorProgram> floor;
    double msPerPixel = 0;
    double clearMs = 0;
    double clearShare = 0;  // what clearing the surface at once adds to a frame, as a share of drawing it

    explicit Drawing(int maxQuads) {
        if (!surface.ok) return;
        floor = std::make_unique<bench::FloorProgram>(surface.width, surface.height, surface.texture->getName(),
                                                      maxQuads);
        floor->use();
        gl().Disable(GL_SCISSOR_TEST);
        const V3F_C4B_T2F_Quad whole = quadAt(0, 0, static_cast<float>(surface.width), static_cast<float>(surface.height));
        floor->upload(&whole, 1);
        clearMs = medianFrameMs(20, [] { gl().Clear(GL_COLOR_BUFFER_BIT); });
        const double wholeMs = medianFrameMs(20, [&] {
            gl().Clear(GL_COLOR_BUFFER_BIT);
            floor->draw(0, 1);
        });
        const double unclearedMs = medianFrameMs(20, [&] { floor->draw(0, 1); });
        const double pixels = static_cast<double>(surface.width) * surface.height;
        msPerPixel = std::max(wholeMs - clearMs, 1e-9) / pixels;
        clearShare = (wholeMs - unclearedMs) / msPerPixel / pixels;
    }
    ~Drawing() {
        if (!floor) return;
        gl().Disable(GL_SCISSOR_TEST);
        floor->release();
    }
};

void BM_ScissorCost(benchmark::State& state) {
    Drawing d(1);
    if (!d.floor) {
        state.SkipWithError("no headless GL surface");
        return;
    }
    const int size = static_cast<int>(state.range(0));
    const bool clear = state.range(1) != 0;
    const int width = d.surface.width, height = d.surface.height;
    struct Square {
        int x, y, w, h;
    };
    std::vector<Square> squares;
    double pixels = 0;
    for (int y = 0; y * size < height; ++y) {
        for (int x = (y % 2); x * size < width; x += 2) {
            const Square s{x * size, y * size, std::min(size, width - x * size), std::min(size, height - y * size)};
            squares.push_back(s);
            pixels += static_cast<double>(s.w) * s.h;
        }
    }
    const auto frame = [&] {
        gl().Clear(GL_COLOR_BUFFER_BIT);
        gl().Enable(GL_SCISSOR_TEST);
        for (const Square& s : squares) {
            gl().Scissor(s.x, s.y, s.w, s.h);
            if (clear) {
                gl().Clear(GL_COLOR_BUFFER_BIT);
            } else {
                d.floor->draw(0, 1);
            }
        }
        gl().Disable(GL_SCISSOR_TEST);
    };
    const double meanMs = timedFrames(state, frame);
    state.counters["squares"] = static_cast<double>(squares.size());
    state.counters["ns_per_pixel"] = d.msPerPixel * 1e6;
    state.counters["clear_share"] = d.clearShare;
    state.counters["rect_pixels"] =
        (meanMs - d.clearMs - pixels * d.msPerPixel) / d.msPerPixel / static_cast<double>(squares.size());
}

void BM_QuadCost(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const bool inside = state.range(1) != 0;
    Drawing d(count);
    if (!d.floor) {
        state.SkipWithError("no headless GL surface");
        return;
    }
    std::vector<V3F_C4B_T2F_Quad> quads;
    const int perRow = d.surface.width / 4;
    for (int i = 0; i < count; ++i) {
        quads.push_back(quadAt(static_cast<float>((i % perRow) * 4), static_cast<float>(((i / perRow) * 4) % d.surface.height),
                               2, 2));
    }
    d.floor->upload(quads.data(), count);
    const auto frame = [&] {
        gl().Clear(GL_COLOR_BUFFER_BIT);
        gl().Enable(GL_SCISSOR_TEST);
        // Outside: a rectangle beyond the spread of the quads.
        if (inside) {
            gl().Scissor(0, 0, d.surface.width, d.surface.height);
        } else {
            gl().Scissor(d.surface.width - 1, d.surface.height - 1, 1, 1);
        }
        d.floor->draw(0, count);
        gl().Disable(GL_SCISSOR_TEST);
    };
    const double meanMs = timedFrames(state, frame);
    const double pixels = inside ? 4.0 * count : 0;
    state.counters["ns_per_pixel"] = d.msPerPixel * 1e6;
    state.counters["quad_pixels"] = (meanMs - d.clearMs - pixels * d.msPerPixel) / d.msPerPixel / count;
}

BENCHMARK(BM_ScissorCost)
    ->ArgNames({"square", "clear"})
    ->ArgsProduct({{32, 64, 128, 256}, {0, 1}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QuadCost)
    ->ArgNames({"quads", "inside"})
    ->ArgsProduct({{1000, 10000}, {0, 1}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
