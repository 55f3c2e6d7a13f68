#pragma once
// What drawing a frame costs, in pixels written: the pixels cleared and
// covered by what is drawn there, plus a number of pixels per draw call.
// That number is learnt from frames timed as they are drawn (in full and in
// part, whose mixes of pixels and calls differ): the least-squares fit of
// time = a * pixels + b * calls over the recent ones gives b / a. Until the
// frames tell it apart, it stays at its starting value.
namespace ge {

class DrawCostModel {
public:
    static constexpr double kStartCallPixels = 4096;
    // Where the fit may put it: a call costs at least a small square's
    // pixels and at most a quarter of a large window's.
    static constexpr double kMinCallPixels = 256;
    static constexpr double kMaxCallPixels = 1 << 18;

    // One frame drawn: its pixels, its draw calls and its time.
    void addSample(double pixels, double calls, double ms);
    double callPixels() const { return _callPixels; }
    double cost(double pixels, double calls) const { return pixels + _callPixels * calls; }

private:
    // The weight of the samples before each new one.
    static constexpr double kKeep = 0.9;
    // The sums of the normal equations, older samples weighing less.
    double _pp = 0, _pc = 0, _cc = 0, _pt = 0, _ct = 0;
    double _callPixels = kStartCallPixels;
};

}  // namespace ge
