#pragma once
// What drawing a frame costs, in pixels written: the pixels cleared and
// covered by what is drawn there, plus a number of pixels per draw call.
// That number is learnt from frames timed as they are drawn (in full and in
// part, whose mixes of pixels and calls differ): the least-squares fit of
// time = a * pixels + b * calls over the recent ones gives b / a. Until the
// frames tell it apart, it stays at its starting value.
//
// A frame drawn in part (scissored to rectangles) pays what pixels and calls
// do not tell: a scissored clear is drawn as a quad, and the rasteriser no
// longer drops what an opaque quad covers tile by tile. The part factor is
// how much larger a share of the whole frame's time the recent frames drawn
// in part took than the model gave them, against the recent frames drawn in
// full. Only frames drawn in part over at least half of the whole frame's
// cost count (on smaller ones what any frame costs, its cost model aside,
// weighs more); it counts once both kinds were timed a few times, and stays
// within [1, kMaxPartFactor], so that drawing in part what costs under a
// half of the whole frame is never given up.
namespace ge {

class DrawCostModel {
public:
    static constexpr double kStartCallPixels = 4096;
    // Where the fit may put it: a call costs at least a small square's
    // pixels and at most a quarter of a large window's.
    static constexpr double kMinCallPixels = 256;
    static constexpr double kMaxCallPixels = 1 << 18;
    static constexpr double kMaxPartFactor = 2;
    // Timed frames of each kind before the part factor counts.
    static constexpr int kTrustAfter = 2;

    // Whether frames are timed on the GL renderer of that name: only on a
    // software one (Mesa's llvmpipe, softpipe, swrast), where waiting for the
    // frame waits for the CPU's own drawing. On a GPU the wait would stall
    // the pipeline between the two; the model keeps its starting weights.
    static bool timesFramesOn(const char* glRenderer);

    // One frame drawn in full: its pixels, its draw calls and its time.
    void addSample(double pixels, double calls, double ms);
    // One frame drawn in part, with the cost of the whole frame.
    void addPartSample(double pixels, double calls, double wholeCost, double ms);
    double callPixels() const { return _callPixels; }
    double partFactor() const { return _partFactor; }
    double cost(double pixels, double calls) const { return pixels + _callPixels * calls; }
    double partCost(double pixels, double calls) const { return cost(pixels, calls) * _partFactor; }

private:
    // The weight of the samples before each new one.
    static constexpr double kKeep = 0.9;
    // Fits the call's weight; false for a sample that makes no sense.
    bool fit(double pixels, double calls, double ms);
    // The sums of the normal equations, older samples weighing less.
    double _pp = 0, _pc = 0, _cc = 0, _pt = 0, _ct = 0;
    double _callPixels = kStartCallPixels;
    // A mean of recent values, older ones weighing less.
    struct Recent {
        double mean = 0;
        int samples = 0;
        void add(double value);
    };
    Recent _fullMs;      // of frames drawn in full
    Recent _partExcess;  // per frame drawn in part: its share of the time over its share of the cost
    double _partFactor = 1;
};

}  // namespace ge
