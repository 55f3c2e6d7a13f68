// The draw cost model: what a frame costs in time (a fixed cost and a time
// per pixel), what a draw call weighs in pixels, learnt from timed frames of
// different mixes of pixels and calls; what drawing in part costs beyond
// that; frames slowed by other work left out; where frames are timed at all,
// and the weights a renderer starts from.
#include <gtest/gtest.h>

#include "renderer/DrawCostModel.h"

namespace ge {
namespace {

// A machine's costs: ms = fixed + perPixel * pixels + perCall * calls, and
// drawing in part costs perRect more a rectangle, and `inPart` times all
// that without the fixed cost.
struct Costs {
    double fixed, perPixel, perCall, inPart = 1, perRect = 0;
    double ms(double pixels, double calls, double rects = 0) const {
        if (rects == 0) return fixed + perPixel * pixels + perCall * calls;
        return fixed + inPart * (perPixel * pixels + perCall * calls + perRect * rects);
    }
};

// Frames of three mixes in turn: one drawn in full (many pixels, few calls)
// and two others (fewer pixels, more calls), all timed as drawn in full.
void feed(DrawCostModel& model, const Costs& costs, int frames) {
    for (int i = 0; i < frames; ++i) {
        const double pixels = i % 3 == 0 ? 1.4e6 : i % 3 == 1 ? 3.0e5 : 7.0e5;
        const double calls = i % 3 == 0 ? 10 : i % 3 == 1 ? 55 : 25;
        model.addSample(pixels, calls, costs.ms(pixels, calls));
    }
}

TEST(DrawCostModelTest, LearnsTheFixedCostAndTheWeightOfACallFromFramesOfDifferentMixes) {
    struct Case {
        Costs costs;
        double callPixels;
    };
    const Case cases[] = {
        {{0, 1e-5, 0.05}, 5000},                           // a call costs 5000 pixels
        {{2, 1e-5, 0.05}, 5000},                           // the same, and 2 ms any frame
        {{1, 1e-5, 0.2}, 20000},                           // then four times as much
        {{1, 1e-5, 0.0}, DrawCostModel::kMinCallPixels},   // calls free: the least weight
        {{0.5, 1e-7, 0.5}, DrawCostModel::kMaxCallPixels}, // pixels nearly free: the most
    };
    for (const Case& c : cases) {
        DrawCostModel model;
        feed(model, c.costs, 30);
        EXPECT_NEAR(model.callPixels(), c.callPixels, c.callPixels * 0.01) << c.costs.fixed << " " << c.costs.perCall;
        EXPECT_NEAR(model.fixedMs(), c.costs.fixed, 0.01) << c.costs.fixed << " " << c.costs.perCall;
        if (c.callPixels > DrawCostModel::kMinCallPixels && c.callPixels < DrawCostModel::kMaxCallPixels) {
            EXPECT_NEAR(model.predictMs(model.cost(1e6, 40)), c.costs.ms(1e6, 40), 0.01);
        }
    }
}

TEST(DrawCostModelTest, FollowsACostThatChanges) {
    DrawCostModel model;
    feed(model, {1, 1e-5, 0.05}, 30);
    // The machine gets busier with calls: the recent frames outweigh the old.
    feed(model, {1, 1e-5, 0.2}, 150);
    EXPECT_NEAR(model.callPixels(), 20000, 200);
}

TEST(DrawCostModelTest, FramesOfOneMixTellTheTimeAloneAndNonsenseTimesNothing) {
    DrawCostModel model;
    EXPECT_LT(model.predictMs(1e6), 0) << "no time known before a timed frame";
    // Calls in proportion to pixels: either could be the cost.
    for (int i = 1; i <= 20; ++i) model.addSample(1e5 * i, 5.0 * i, 0.3 * i);
    EXPECT_EQ(model.callPixels(), DrawCostModel::kStartCallPixels);
    EXPECT_EQ(model.fixedMs(), 0);
    EXPECT_NEAR(model.predictMs(model.cost(1e6, 50)), 3.0, 1e-6);
    model.addSample(-1, 3, 1);
    model.addSample(1e6, 3, -0.5);
    EXPECT_EQ(model.callPixels(), DrawCostModel::kStartCallPixels);
    EXPECT_NEAR(model.predictMs(model.cost(1e6, 50)), 3.0, 1e-6);
    EXPECT_DOUBLE_EQ(model.cost(1000, 2), 1000 + 2 * DrawCostModel::kStartCallPixels);
}

TEST(DrawCostModelTest, LeavesOutAFrameSlowedByOtherWorkYetFollowsALastingChange) {
    const Costs costs{1, 1e-5, 0.05};
    DrawCostModel steady, spiked;
    feed(steady, costs, 30);
    feed(spiked, costs, 30);
    // One frame five times as long as it should be, then frames as before.
    spiked.addSample(1.4e6, 10, 5 * costs.ms(1.4e6, 10));
    feed(steady, costs, 3);
    feed(spiked, costs, 3);
    EXPECT_DOUBLE_EQ(spiked.callPixels(), steady.callPixels());
    EXPECT_DOUBLE_EQ(spiked.predictMs(spiked.cost(1e6, 40)), steady.predictMs(steady.cost(1e6, 40)));

    // Every frame three times as long from now on: no longer an outlier
    // once it is what recent frames take.
    feed(spiked, {3, 3e-5, 0.15}, 90);
    EXPECT_NEAR(spiked.predictMs(spiked.cost(1e6, 40)), 3 * costs.ms(1e6, 40), 0.05 * 3 * costs.ms(1e6, 40));
}

// Frames drawn in full of three screens, of 4e5, 8e5 and 1.4e6 pixels, and
// frames of the largest drawn in part over `share` of its cost, in turn, in
// 2 to 4 rectangles. The model weighs a rectangle as the machine does: 2e4
// pixels.
DrawCostModel fedInTurn(const Costs& costs, double share, int rounds,
                        DrawCostModel model = DrawCostModel({DrawCostModel::kStartCallPixels, 2e4, 1})) {
    for (int i = 0; i < rounds; ++i) {
        model.addSample(4e5, 40, costs.ms(4e5, 40));
        model.addSample(8e5, 20, costs.ms(8e5, 20));
        model.addSample(1.4e6, 10, costs.ms(1.4e6, 10));
        const double whole = model.cost(1.4e6, 10);
        const double calls = 20 + 5 * (i % 3), rects = 2 + i % 3;
        const double pixels = share * whole * (1 - 0.02 * (i % 4)) - model.callPixels() * calls - 2e4 * rects;
        model.addPartSample(pixels, calls, rects, whole, costs.ms(pixels, calls, rects));
    }
    return model;
}

TEST(DrawCostModelTest, WeighsDrawingInPartByWhatLargeFramesInPartTookAgainstTheirPrediction) {
    struct Case {
        const char* what;
        double inPart, share;
        int rounds;
        double factor;
    };
    const Case cases[] = {
        {"partial frames 1.25 times dearer", 1.25, 0.8, 40, 1.25},
        {"in part as dear as in full", 1, 0.8, 40, 1},
        {"in part cheaper than in full", 0.8, 0.9, 40, 1},
        {"in part far dearer: no more than the bound", 3, 0.6, 40, DrawCostModel::kMaxPartFactor},
        {"small frames in part tell nothing", 1.5, 0.3, 40, 1},
        {"too few frames of each kind yet", 1.5, 0.8, DrawCostModel::kTrustAfter - 1, 1},
    };
    for (const Case& c : cases) {
        // With a fixed cost of 2 ms, which frames drawn in part pay as any
        // frame does, and 0.2 ms a rectangle, which the model weighs.
        const DrawCostModel model = fedInTurn({2, 1e-5, 0.05, c.inPart, 0.2}, c.share, c.rounds);
        EXPECT_NEAR(model.partFactor(), c.factor, 0.01) << c.what;
        EXPECT_NEAR(model.partCost(1000, 0, 1), 21000 * c.factor, 200) << c.what;
    }
}

TEST(DrawCostModelTest, APartFactorLearntHighComesDownWhenFramesInPartGetCheaper) {
    const DrawCostModel high = fedInTurn({2, 1e-5, 0.05, 1.8, 0.2}, 0.8, 40);
    ASSERT_NEAR(high.partFactor(), 1.8, 0.01);
    const DrawCostModel later = fedInTurn({2, 1e-5, 0.05, 1.1, 0.2}, 0.8, 200, high);
    EXPECT_NEAR(later.partFactor(), 1.1, 0.01);
}

// On a new screen the part factor the last one taught is forgotten: the new
// screen's own frames in part make it from its starting value, while what a
// frame, a pixel and a call cost is the machine's and stays.
TEST(DrawCostModelTest, ANewScreenLearnsItsPartFactorAfreshAndKeepsTheTimes) {
    DrawCostModel model =
        fedInTurn({2, 1e-5, 0.05, 1.8, 0.2}, 0.8, 40, DrawCostModel({DrawCostModel::kStartCallPixels, 2e4, 1.2}));
    ASSERT_NEAR(model.partFactor(), 1.8, 0.01);
    const double callPixels = model.callPixels(), fixedMs = model.fixedMs();
    const double predicted = model.predictMs(model.cost(1e6, 40));
    model.startNewScreen();
    EXPECT_EQ(model.partFactor(), 1.2);
    EXPECT_EQ(model.callPixels(), callPixels);
    EXPECT_EQ(model.fixedMs(), fixedMs);
    EXPECT_EQ(model.predictMs(model.cost(1e6, 40)), predicted);
    // As few frames in part as it takes to trust them tell the new factor,
    // unmixed with the last screen's.
    model = fedInTurn({2, 1e-5, 0.05, 1.4, 0.2}, 0.8, DrawCostModel::kTrustAfter, model);
    EXPECT_NEAR(model.partFactor(), 1.4, 0.01);
}

TEST(DrawCostModelTest, StartsFromTheWeightsItIsGivenWithinTheirBounds) {
    const DrawCostModel given({9000, 20000, 1.5});
    EXPECT_EQ(given.callPixels(), 9000);
    EXPECT_EQ(given.rectPixels(), 20000);
    EXPECT_EQ(given.partFactor(), 1.5);
    EXPECT_DOUBLE_EQ(given.partCost(1000, 2, 3), (1000 + 2 * 9000 + 3 * 20000) * 1.5);
    const DrawCostModel bounded({1, -5, 7});
    EXPECT_EQ(bounded.callPixels(), DrawCostModel::kMinCallPixels);
    EXPECT_EQ(bounded.rectPixels(), 0);
    EXPECT_EQ(bounded.partFactor(), DrawCostModel::kMaxPartFactor);
}

// A software renderer also starts from weights of its own: there each
// rectangle of a frame drawn in part weighs what many pixels do (on a GPU,
// nothing to speak of).
TEST(DrawCostModelTest, TimesFramesOnlyOnASoftwareRendererWhichStartsFromWeightsOfItsOwn) {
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
        const DrawCostModel::Weights start = DrawCostModel::startingWeights(c.renderer);
        EXPECT_EQ(start.rectPixels > 0, c.timed) << (c.renderer ? c.renderer : "(none)");
    }
}

}  // namespace
}  // namespace ge
