// The draw cost model: what a draw call weighs in pixels, learnt from timed
// frames of different mixes of pixels and calls.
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

}  // namespace
}  // namespace ge
