#pragma once
// What drawing a frame costs, in pixels written: the pixels cleared and
// covered by what is drawn there, plus a number of pixels per draw call
// and per quad each draw call sends (a batch drawn under k scissors sends
// its quads k times); where the frame is drawn in part (scissored to
// rectangles), plus a number of pixels per rectangle. A clear under a
// scissor may cost a draw call besides its pixels (a software renderer
// draws it as a quad), and the whole surface cleared at once less than as
// many pixels drawn (it clears its tiles without drawing them). The weights are the
// renderer's own (weightsOf), measured once per kind of renderer: no
// frame is timed, so a frame is drawn as what changed asks, the same on
// every run.
namespace ge {

class DrawCostModel {
public:
    struct Weights {
        double callPixels;       // a draw call, in pixels
        double rectPixels;       // a rectangle of a frame drawn in part, in pixels
        double quadPixels = 0;       // a quad sent with a draw call, in pixels
        double wholeClearShare = 1;  // a pixel of the surface cleared at once, in pixels
        double clearCallPixels = 0;  // a clear under a scissor, beyond its pixels
    };
    // A GPU's: a draw call weighs a few thousand pixels, a rectangle
    // nothing to speak of, a quad's vertices a few pixels.
    static constexpr double kCallPixels = 4096;
    static constexpr Weights kGeneralWeights{kCallPixels, 0, 4, 1, 0};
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
    double quadPixels() const { return _quadPixels; }
    double wholeClearShare() const { return _wholeClearShare; }
    double clearCallPixels() const { return _clearCallPixels; }
    double cost(double pixels, double calls, double quads = 0) const {
        return pixels + _callPixels * calls + _quadPixels * quads;
    }
    double partCost(double pixels, double calls, double rects, double quads = 0) const {
        return cost(pixels, calls, quads) + _rectPixels * rects;
    }

private:
    double _callPixels;
    double _rectPixels;
    double _quadPixels;
    double _wholeClearShare;
    double _clearCallPixels;
};

}  // namespace ge
