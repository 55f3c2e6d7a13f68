#include "renderer/DrawCostModel.h"

#include <algorithm>
#include <cstring>

namespace ge {

bool DrawCostModel::timesFramesOn(const char* glRenderer) {
    if (!glRenderer) return false;
    for (const char* name : {"llvmpipe", "softpipe", "swrast", "Software Rasterizer"}) {
        if (std::strstr(glRenderer, name)) return true;
    }
    return false;
}

void DrawCostModel::Recent::add(double value) {
    mean = samples == 0 ? value : mean * kKeep + value * (1 - kKeep);
    ++samples;
}

void DrawCostModel::addSample(double pixels, double calls, double ms) {
    if (fit(pixels, calls, ms)) _fullMs.add(ms);
}

void DrawCostModel::addPartSample(double pixels, double calls, double wholeCost, double ms) {
    if (!fit(pixels, calls, ms) || _fullMs.samples < kTrustAfter || !(_fullMs.mean > 0)) return;
    const double share = cost(pixels, calls) / wholeCost;
    if (!(share >= 0.5) || !(share <= 1)) return;
    _partExcess.add(ms / _fullMs.mean / share);
    if (_partExcess.samples >= kTrustAfter) _partFactor = std::clamp(_partExcess.mean, 1.0, kMaxPartFactor);
}

bool DrawCostModel::fit(double pixels, double calls, double ms) {
    if (!(pixels >= 0) || !(calls >= 0) || !(ms >= 0)) return false;
    _pp = _pp * kKeep + pixels * pixels;
    _pc = _pc * kKeep + pixels * calls;
    _cc = _cc * kKeep + calls * calls;
    _pt = _pt * kKeep + pixels * ms;
    _ct = _ct * kKeep + calls * ms;
    // Frames whose calls grow with their pixels alike tell nothing of
    // either's share: the fit waits for frames of other mixes.
    const double det = _pp * _cc - _pc * _pc;
    if (!(det > 1e-3 * _pp * _cc)) return true;
    const double perPixel = (_pt * _cc - _ct * _pc) / det;
    const double perCall = (_ct * _pp - _pt * _pc) / det;
    if (perPixel > 0) _callPixels = std::clamp(perCall / perPixel, kMinCallPixels, kMaxCallPixels);
    return true;
}

}  // namespace ge
