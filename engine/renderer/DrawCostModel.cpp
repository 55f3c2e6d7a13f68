#include "renderer/DrawCostModel.h"

#include <algorithm>

namespace ge {

void DrawCostModel::addSample(double pixels, double calls, double ms) {
    if (!(pixels >= 0) || !(calls >= 0) || !(ms >= 0)) return;
    _pp = _pp * kKeep + pixels * pixels;
    _pc = _pc * kKeep + pixels * calls;
    _cc = _cc * kKeep + calls * calls;
    _pt = _pt * kKeep + pixels * ms;
    _ct = _ct * kKeep + calls * ms;
    // Frames whose calls grow with their pixels alike tell nothing of
    // either's share: the fit waits for frames of other mixes.
    const double det = _pp * _cc - _pc * _pc;
    if (!(det > 1e-3 * _pp * _cc)) return;
    const double perPixel = (_pt * _cc - _ct * _pc) / det;
    const double perCall = (_ct * _pp - _pt * _pc) / det;
    if (!(perPixel > 0)) return;
    _callPixels = std::clamp(perCall / perPixel, kMinCallPixels, kMaxCallPixels);
}

}  // namespace ge
