/*
 * Draws the last frame again in full, then puts its statistics and scene calls back, so the repeat
 * does not show in those counts.
 */
#include "support/RendererTestAccess.h"

#include "gl/GLFunctions.h"

namespace ge {

void RendererTestAccess::redrawLastFrameInFull(Renderer& renderer) {
    if (!renderer._glViewAssigned || !glFunctionsLoaded() || renderer._inFrame) return;
    const Renderer::FrameStats kept = renderer._stats;
    const Renderer::Calls keptCalls = renderer._sceneCalls;
    renderer.drawFrameInFull();
    renderer._stats = kept;
    renderer._sceneCalls = keptCalls;
    renderer.clean();
}

}  // namespace ge
