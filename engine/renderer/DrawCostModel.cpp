#include "renderer/DrawCostModel.h"

#include <algorithm>
#include <cstring>

namespace ge {

bool DrawCostModel::isFillBound(const char* glRenderer) {
    if (!glRenderer) return false;
    for (const char* name : {"llvmpipe", "softpipe", "swrast", "Software Rasterizer"}) {
        if (std::strstr(glRenderer, name)) return true;
    }
    return false;
}

// A software renderer's, from the pixel-cost benchmarks (BM_PixelCost and
// BM_ScissorCost, BM_QuadCost: the sprites' form of drawing, on 2 cores):
// drawn in 64 draw calls, a screen took what 2,300 more pixels a call
// take; in 16 scissored strips, each a draw call of its own, what about
// 1,000 more pixels a strip take beyond its call (in squares of 32 to 256
// pixels, 2,000 to 4,400 with the call); under one scissor, what it took
// at once (within 3%). A small quad a draw call sends takes what 45 to 85
// pixels take where the scissor leaves it out, more where it is drawn.
// Clearing the whole surface at once added 0 to 15% of drawing over it; a
// clear under a scissor, about what a draw call takes beyond its pixels.
DrawCostModel::Weights DrawCostModel::weightsOf(const char* glRenderer) {
    if (isFillBound(glRenderer)) return {2048, 1024, 64, 0.125, 2048};
    return kGeneralWeights;
}

DrawCostModel::DrawCostModel(Weights weights)
    : _callPixels(std::max(weights.callPixels, kMinCallPixels)),
      _rectPixels(std::max(weights.rectPixels, 0.0)),
      _quadPixels(std::max(weights.quadPixels, 0.0)),
      _wholeClearShare(std::clamp(weights.wholeClearShare, 0.0, 1.0)),
      _clearCallPixels(std::max(weights.clearCallPixels, 0.0)) {}

}  // namespace ge
