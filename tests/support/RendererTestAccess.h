#pragma once
// What the tests and the benchmarks see of the renderer besides its
// interface: the last frame drawn again in full, the switch between drawing
// where the frame changed and in full, the pixel counters, and its counts.
#include <cstddef>

#include "renderer/Renderer.h"

namespace ge {

struct RendererTestAccess {
    // Draws the last frame again, in full: a frame drawn where it changed
    // must equal it. Valid until the next beginFrame.
    static void redrawLastFrameInFull(Renderer& renderer);
    // Drawing only where the frame changed (on by default, off with the
    // environment's GE_PARTIAL_REDRAW=0); off, every frame is drawn in full.
    // The next frame is drawn in full either way.
    static void setPartialRedraw(Renderer& renderer, bool on) {
        renderer._partialRedraw = on;
        renderer._damage.reset();
        renderer._changedEverywhere = 0;
        renderer._unlistedLeft = 0;
    }
    static bool isPartialRedraw(const Renderer& renderer) { return renderer._partialRedraw; }
    // While on, each frame counts the pixels it writes.
    static void setCountPixels(Renderer& renderer, bool on) { renderer._countPixels = on; }
    static const Renderer::FrameStats& lastFrameStats(const Renderer& renderer) { return renderer._stats; }
    // What a draw call weighs in pixels by the cost model, learnt so far,
    // and what drawing in part costs more.
    static double callPixels(const Renderer& renderer) { return renderer._costModel.callPixels(); }
    static double partFactor(const Renderer& renderer) { return renderer._costModel.partFactor(); }
    // Off, no frame is timed: the cost model keeps the weights it has (its
    // starting ones in a new renderer), whatever the machine's timings, and
    // no frame is drawn otherwise for it. The tests' environment has it off
    // (GE_DRAW_COST=fixed, tests/support/TestMain.cpp).
    static void setFrameTiming(Renderer& renderer, bool on) { renderer._timeFrames = on; }
    // The cost model back at the renderer's starting weights, with what it
    // counted towards its timed frames: each benchmark case starts alike,
    // whatever the cases before it learnt.
    static void restartCostModel(Renderer& renderer) {
        renderer._costModel = DrawCostModel(renderer._startWeights);
        renderer._framesSinceTimed = 0;
        renderer._timedSinceFull = 0;
        renderer._wholeOverPart = 0;
    }
    static const DrawCostModel& costModel(const Renderer& renderer) { return renderer._costModel; }
    static void setCostModel(Renderer& renderer, const DrawCostModel& model) { renderer._costModel = model; }
    static double frameMs(const Renderer& renderer) { return renderer._frameMs; }
    static std::size_t renderPasses(const Renderer& renderer) { return renderer._renderPasses; }
    static bool isGLViewAssigned(const Renderer& renderer) { return renderer._glViewAssigned; }
};

}  // namespace ge
