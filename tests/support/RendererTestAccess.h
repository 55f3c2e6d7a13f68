#pragma once
// What the tests and the benchmarks see of the renderer besides its
// interface: the last frame drawn again in full, the switch between drawing
// where the frame changed and in full, the pixel counters, and its counts.
#include <cstddef>

#include "renderer/BatchInPieces.h"
#include "renderer/Occluders.h"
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
    }
    static bool isPartialRedraw(const Renderer& renderer) { return renderer._partialRedraw; }
    // While on, each frame counts the pixels it writes.
    static void setCountPixels(Renderer& renderer, bool on) { renderer._countPixels = on; }
    static const Renderer::FrameStats& lastFrameStats(const Renderer& renderer) { return renderer._stats; }
    // The weights a frame drawn in part is weighed by (the renderer's own
    // until set).
    static void setCostModel(Renderer& renderer, const DrawCostModel& model) { renderer._costModel = model; }
    static std::size_t renderPasses(const Renderer& renderer) { return renderer._renderPasses; }
    // The sprite batches cut where their texture is clear.
    static BatchInPieces& batchInPieces(Renderer& renderer) { return *renderer._batchInPieces; }
    // What later quads cover, left out of a frame drawn in part.
    static Occluders& occluders(Renderer& renderer) { return *renderer._occluders; }
    static bool isGLViewAssigned(const Renderer& renderer) { return renderer._glViewAssigned; }
};

}  // namespace ge
