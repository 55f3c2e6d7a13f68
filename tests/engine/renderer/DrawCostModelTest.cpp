// The draw cost model: what a draw call weighs in pixels, learnt from timed
// frames of different mixes of pixels and calls; what drawing in part costs
// beyond that; and where frames are timed at all.
#include <gtest/gtest.h>

#include "renderer/DrawCostModel.h"

namespace ge {
namespace {

// Frames as a frame drawn in full (many pixels, few calls) and frames drawn
// in part (fewer pixels, more calls) cost them, ms = perPixel * pixels +
// perCall * calls, in turn.
void feed(DrawCostModel& model, double perPixel, double perCall, int frames) {
    for (int i = 0; i < frames; ++i) {
        const double pixels = i % 2 == 0 ? 1.4e6 : 3.0e5 + 1.0e4 * (i % 5);
        const double calls = i % 2 == 0 ? 10 : 55 + (i % 3);
        model.addSample(pixels, calls, perPixel * pixels + perCall * calls);
    }
}

TEST(DrawCostModelTest, LearnsTheWeightOfACallFromFramesOfDifferentMixes) {
    struct Case {
        double perPixel, perCall, expected;
    };
    const Case cases[] = {
        {1e-5, 0.05, 5000},                            // a call costs 5000 pixels
        {1e-5, 0.2, 20000},                            // then four times as much
        {1e-5, 0.0, DrawCostModel::kMinCallPixels},    // calls free: the least weight
        {1e-7, 0.5, DrawCostModel::kMaxCallPixels},    // pixels nearly free: the most
    };
    for (const Case& c : cases) {
        DrawCostModel model;
        feed(model, c.perPixel, c.perCall, 12);
        EXPECT_NEAR(model.callPixels(), c.expected, c.expected * 0.01) << c.perPixel << " " << c.perCall;
    }
}

TEST(DrawCostModelTest, FollowsACostThatChanges) {
    DrawCostModel model;
    feed(model, 1e-5, 0.05, 12);
    // The machine gets busier with calls: the recent frames outweigh the old.
    feed(model, 1e-5, 0.2, 60);
    EXPECT_NEAR(model.callPixels(), 20000, 200);
}

TEST(DrawCostModelTest, FramesOfOneMixOrNonsenseTimesKeepTheWeight) {
    DrawCostModel model;
    // Calls in proportion to pixels: either could be the cost.
    for (int i = 1; i <= 20; ++i) model.addSample(1e5 * i, 5.0 * i, 0.3 * i);
    EXPECT_EQ(model.callPixels(), DrawCostModel::kStartCallPixels);
    model.addSample(-1, 3, 1);
    model.addSample(1e6, 3, -0.5);
    EXPECT_EQ(model.callPixels(), DrawCostModel::kStartCallPixels);
    EXPECT_DOUBLE_EQ(model.cost(1000, 2), 1000 + 2 * DrawCostModel::kStartCallPixels);
}

// Frames without calls, so that a unit of cost is a pixel: full ones of a
// million pixels in fullMs, and ones drawn in part over `share` of that in
// partMs, in turn.
DrawCostModel fedInTurn(double fullMs, double share, double partMs, int rounds) {
    DrawCostModel model;
    for (int i = 0; i < rounds; ++i) {
        model.addSample(1e6, 0, fullMs);
        model.addPartSample(share * 1e6, 0, 1e6, partMs);
    }
    return model;
}

TEST(DrawCostModelTest, WeighsDrawingInPartByWhatLargeFramesInPartTook) {
    struct Case {
        const char* what;
        double share, partMs;
        int rounds;
        double factor;
    };
    const Case cases[] = {
        {"0.8 of the cost took 0.9 of the time", 0.8, 9, 6, 1.125},
        {"in part as dear as its share", 0.8, 8, 6, 1},
        {"in part cheaper than its share", 0.9, 7, 6, 1},
        {"in part far dearer: no more than the bound", 0.6, 30, 6, DrawCostModel::kMaxPartFactor},
        {"small frames in part tell nothing", 0.3, 9, 6, 1},
        {"too few frames of each kind yet", 0.8, 12, DrawCostModel::kTrustAfter, 1},
    };
    for (const Case& c : cases) {
        const DrawCostModel model = fedInTurn(10, c.share, c.partMs, c.rounds);
        EXPECT_NEAR(model.partFactor(), c.factor, 1e-9) << c.what;
        EXPECT_DOUBLE_EQ(model.partCost(1000, 0), 1000 * c.factor) << c.what;
    }
}

TEST(DrawCostModelTest, TimesFramesOnlyOnASoftwareRenderer) {
    struct Case {
        const char* renderer;
        bool timed;
    };
    const Case cases[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
        {"softpipe", true},
        {"Software Rasterizer", true},
        {"Mesa DRI swrast", true},
        {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
        {"AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49, 6.1.0-13-amd64)", false},
        {"NVIDIA GeForce GTX 1080/PCIe/SSE2", false},
        {"virgl (Mesa Intel(R) Xe Graphics)", false},
        {"", false},
        {nullptr, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DrawCostModel::timesFramesOn(c.renderer), c.timed) << (c.renderer ? c.renderer : "(none)");
    }
}

}  // namespace
}  // namespace ge
