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

// A software renderer's, from the pixel-cost benchmark (BM_PixelCost, the
// sprites' form of drawing, on 2 cores): drawn in 64 draw calls, a screen
// took what 2,300 more pixels a call take; in 16 scissored strips, each a
// draw call of its own, what about 1,000 more pixels a strip take beyond its
// call; under one scissor, what it took at once (within 3%).
DrawCostModel::Weights DrawCostModel::weightsOf(const char* glRenderer) {
    if (isFillBound(glRenderer)) return {2048, 1024};
    return kGeneralWeights;
}

DrawCostModel::DrawCostModel(Weights weights)
    : _callPixels(std::max(weights.callPixels, kMinCallPixels)), _rectPixels(std::max(weights.rectPixels, 0.0)) {}

}  // namespace ge
