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
    // no frame is drawn in full for it.
    static void setFrameTiming(Renderer& renderer, bool on) { renderer._timeFrames = on; }
    static std::size_t renderPasses(const Renderer& renderer) { return renderer._renderPasses; }
    static bool isGLViewAssigned(const Renderer& renderer) { return renderer._glViewAssigned; }
};

}  // namespace ge
