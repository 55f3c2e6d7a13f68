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

// A software renderer's, from the pixel-cost benchmark (BM_PixelCost, the
// sprites' form of drawing, on 2 cores): drawn in 64 draw calls, a screen
// took what 2,900 more pixels a call take; in 16 scissored strips, what
// 18,000 more pixels a strip take beyond its call; under one scissor, what it
// took at once.
DrawCostModel::Weights DrawCostModel::startingWeights(const char* glRenderer) {
    if (timesFramesOn(glRenderer)) return {2048, 16384, 1};
    return kStartWeights;
}

DrawCostModel::DrawCostModel(Weights start)
    : _callPixels(std::clamp(start.callPixels, kMinCallPixels, kMaxCallPixels)),
      _rectPixels(std::max(start.rectPixels, 0.0)),
      _startPartFactor(std::clamp(start.partFactor, 1.0, kMaxPartFactor)),
      _partFactor(_startPartFactor) {}

void DrawCostModel::addSample(double pixels, double calls, double ms) {
    if (learn(pixels, calls, ms)) ++_fullFrames;
}

void DrawCostModel::addPartSample(double pixels, double calls, double rects, double wholeCost, double ms) {
    if (!(pixels >= 0) || !(calls >= 0) || !(rects >= 0) || !(ms >= 0)) return;
    const double predicted = predictMs(partCost(pixels, calls, rects));
    if (predicted > 0 && _partRatios.isOutlier(ms / predicted)) return;
    const double unweighed = cost(pixels, calls) + _rectPixels * rects;
    const double inFull = _msPerPixel * unweighed;
    const double share = unweighed / wholeCost;
    if (_fullFrames < kTrustAfter || !(inFull > 0) || !(share >= 0.5) || !(share <= 1)) return;
    _partMs = _partMs * kKeep + (ms - _fixedMs);
    _partInFullMs = _partInFullMs * kKeep + inFull;
    if (++_partFrames >= kTrustAfter) _partFactor = std::clamp(_partMs / _partInFullMs, 1.0, kMaxPartFactor);
}

void DrawCostModel::startNewScreen() {
    _partRatios = RecentRatios();
    _partMs = 0;
    _partInFullMs = 0;
    _partFrames = 0;
    _partFactor = _startPartFactor;
}

bool DrawCostModel::RecentRatios::isOutlier(double ratio) {
    double recent[kKept];
    const int count = std::min(_count, kKept);
    std::copy(_ratios, _ratios + count, recent);
    _ratios[_count++ % kKept] = ratio;
    if (count < 5) return false;
    std::nth_element(recent, recent + count / 2, recent + count);
    return ratio > kOutlier * recent[count / 2];
}

bool DrawCostModel::learn(double pixels, double calls, double ms) {
    if (!(pixels >= 0) || !(calls >= 0) || !(ms >= 0)) return false;
    const double predicted = predictMs(cost(pixels, calls));
    if (predicted > 0 && _fullRatios.isOutlier(ms / predicted)) return false;
    Sums& s = _sums;
    for (double* sum : {&s.n, &s.p, &s.k, &s.t, &s.pp, &s.pk, &s.kk, &s.pt, &s.kt}) *sum *= kKeep;
    s.n += 1;
    s.p += pixels;
    s.k += calls;
    s.t += ms;
    s.pp += pixels * pixels;
    s.pk += pixels * calls;
    s.kk += calls * calls;
    s.pt += pixels * ms;
    s.kt += calls * ms;
    fit();
    return true;
}

void DrawCostModel::fit() {
    const Sums& s = _sums;
    const double mp = s.p / s.n, mk = s.k / s.n, mt = s.t / s.n;
    const double vpp = s.pp / s.n - mp * mp, vkk = s.kk / s.n - mk * mk, vpk = s.pk / s.n - mp * mk;
    const double vpt = s.pt / s.n - mp * mt, vkt = s.kt / s.n - mk * mt;
    // Pixels and calls that vary (by a tenth of their means at least), and
    // apart from each other (correlated by less than 0.99).
    const double det = vpp * vkk - vpk * vpk;
    if (vpp > 0.01 * mp * mp && vkk > 0.01 * mk * mk && det > 0.02 * vpp * vkk) {
        const double perPixel = (vpt * vkk - vkt * vpk) / det;
        const double perCall = (vkt * vpp - vpt * vpk) / det;
        const double fixed = mt - perPixel * mp - perCall * mk;
        if (perPixel > 0 && fixed >= 0) {
            _msPerPixel = perPixel;
            _fixedMs = fixed;
            _callPixels = std::clamp(perCall / perPixel, kMinCallPixels, kMaxCallPixels);
            return;
        }
    }
    // The time per pixel alone, for the cost as the model weighs it.
    const double c = _callPixels;
    const double uu = s.pp + 2 * c * s.pk + c * c * s.kk;
    const double ut = s.pt + c * s.kt - _fixedMs * (s.p + c * s.k);
    if (uu > 0 && ut > 0) _msPerPixel = ut / uu;
}

}  // namespace ge
