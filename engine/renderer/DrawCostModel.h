#pragma once
// What drawing a frame costs, in pixels written: the pixels cleared and
// covered by what is drawn there, plus a number of pixels per draw call;
// where the frame is drawn in part (scissored to rectangles), plus a number
// of pixels per rectangle, the whole times the part factor. Drawing in part
// pays what pixels and calls do not tell: a scissored clear is drawn as a
// quad, each rectangle changes the driver's state twice, and the rasteriser
// no longer drops what an opaque quad covers tile by tile. In time: a fixed
// cost of any frame drawn, plus a time per pixel of that cost.
//
// The weights start from the renderer's own (startingWeights) and, where
// frames are timed, are learnt from them:
// - time = fixed + perPixel * pixels + perCall * calls: least squares over
//   the recent frames drawn in full (older ones weighing less). The call's
//   weight is perCall / perPixel. Frames whose pixels and calls do not vary
//   apart (one screen drawn again and again) tell the time per pixel alone:
//   the fixed cost and the call's weight are kept;
// - the part factor: how much longer the recent frames drawn in part over at
//   least half the whole frame's cost took (their fixed cost aside) than the
//   model predicts for their pixels, calls and rectangles. It counts once
//   both kinds were timed a few times, and stays within [1, kMaxPartFactor],
//   so that drawing in part what costs under half the whole frame is never
//   given up. A new screen starts it again from its starting value: what
//   drawing in part cost on one screen tells little of the next;
// - a frame that took more than kOutlier times its prediction, against the
//   median of that ratio over the recent frames of its kind, is left out:
//   the machine was busy with other work.
namespace ge {

class DrawCostModel {
public:
    struct Weights {
        double callPixels;  // a draw call, in pixels
        double rectPixels;  // a rectangle of a frame drawn in part, in pixels
        double partFactor;  // drawing in part, times
    };
    static constexpr double kStartCallPixels = 4096;
    static constexpr Weights kStartWeights{kStartCallPixels, 0, 1};
    // Where the fit may put the call's weight: at least a small square's
    // pixels and at most a quarter of a large window's.
    static constexpr double kMinCallPixels = 256;
    static constexpr double kMaxCallPixels = 1 << 18;
    static constexpr double kMaxPartFactor = 2;
    // Timed frames of each kind before the part factor counts.
    static constexpr int kTrustAfter = 2;
    static constexpr double kOutlier = 2;

    // Whether frames are timed on the GL renderer of that name: only on a
    // software one (Mesa's llvmpipe, softpipe, swrast), where waiting for the
    // frame waits for the CPU's own drawing. On a GPU the wait would stall
    // the pipeline between the two; the model keeps its starting weights.
    static bool timesFramesOn(const char* glRenderer);
    // The weights a renderer of that name starts from, and keeps where they
    // are not learnt (a rectangle's weight never is).
    static Weights startingWeights(const char* glRenderer);

    explicit DrawCostModel(Weights start = kStartWeights);

    // One frame drawn in full: its pixels, its draw calls and its time.
    void addSample(double pixels, double calls, double ms);
    // One frame drawn in part, in `rects` rectangles, with the cost of the
    // whole frame.
    void addPartSample(double pixels, double calls, double rects, double wholeCost, double ms);
    // The screen was replaced: the part factor starts again from its
    // starting value, its frames forgotten. The fixed cost and the weights
    // of a pixel and a call are the machine's, and stay.
    void startNewScreen();

    double callPixels() const { return _callPixels; }
    double rectPixels() const { return _rectPixels; }
    double partFactor() const { return _partFactor; }
    double fixedMs() const { return _fixedMs; }
    double cost(double pixels, double calls) const { return pixels + _callPixels * calls; }
    double partCost(double pixels, double calls, double rects) const {
        return (cost(pixels, calls) + _rectPixels * rects) * _partFactor;
    }
    // The time of a frame of that cost (cost() or partCost()) in ms;
    // negative until timed frames told it.
    double predictMs(double cost) const { return _msPerPixel > 0 ? _fixedMs + _msPerPixel * cost : -1; }

private:
    // The weight of the samples before each new one.
    static constexpr double kKeep = 0.95;

    // Recent frames' ratios of time to prediction.
    class RecentRatios {
    public:
        // Whether the ratio is far above the recent ones' median (five at
        // least); kept either way, so that a cost that stays higher soon
        // moves the median.
        bool isOutlier(double ratio);

    private:
        static constexpr int kKept = 15;
        double _ratios[kKept] = {};
        int _count = 0;
    };
    // Adds a frame drawn in full to the fit; false for a frame left out.
    bool learn(double pixels, double calls, double ms);
    void fit();

    // The sums of the normal equations, older frames weighing less.
    struct Sums {
        double n = 0, p = 0, k = 0, t = 0, pp = 0, pk = 0, kk = 0, pt = 0, kt = 0;
    } _sums;
    double _callPixels;
    double _rectPixels;
    double _fixedMs = 0;
    double _msPerPixel = 0;
    RecentRatios _fullRatios, _partRatios;
    int _fullFrames = 0;
    // Of the large frames drawn in part: their times (the fixed cost aside)
    // and the model's for them drawn in full, older ones weighing less.
    double _partMs = 0, _partInFullMs = 0;
    int _partFrames = 0;
    double _startPartFactor;
    double _partFactor;
};

}  // namespace ge
