#pragma once
// What drawing a frame costs, in pixels written: the pixels cleared and
// covered by what is drawn there, plus a number of pixels per draw call;
// where the frame is drawn in part (scissored to rectangles), plus a number
// of pixels per rectangle. The weights are the renderer's own (weightsOf),
// measured once per kind of renderer: no frame is timed, so a frame is
// drawn as what changed asks, the same on every run.
namespace ge {

class DrawCostModel {
public:
    struct Weights {
        double callPixels;  // a draw call, in pixels
        double rectPixels;  // a rectangle of a frame drawn in part, in pixels
    };
    // A GPU's: a draw call weighs a few thousand pixels, a rectangle
    // nothing to speak of.
    static constexpr double kCallPixels = 4096;
    static constexpr Weights kGeneralWeights{kCallPixels, 0};
    // A draw call weighs at least a small square's pixels.
    static constexpr double kMinCallPixels = 256;

    // Whether the GL renderer of that name spends its time filling pixels
    // (a software one: Mesa's llvmpipe, softpipe, swrast), where shading
    // fewer pixels pays for more vertices and more work of the CPU before
    // the draw; on a GPU it does not.
    static bool isFillBound(const char* glRenderer);
    // The weights of a renderer of that name.
    static Weights weightsOf(const char* glRenderer);

    explicit DrawCostModel(Weights weights = kGeneralWeights);

    double callPixels() const { return _callPixels; }
    double rectPixels() const { return _rectPixels; }
    double cost(double pixels, double calls) const { return pixels + _callPixels * calls; }
    double partCost(double pixels, double calls, double rects) const {
        return cost(pixels, calls) + _rectPixels * rects;
    }

private:
    double _callPixels;
    double _rectPixels;
};

}  // namespace ge
