// The draw cost model: what a frame costs in pixels, a draw call and a
// rectangle of a frame drawn in part weighed in pixels by the renderer's
// own weights; which renderers fill pixels as their cost, and their
// weights.
#include <gtest/gtest.h>

#include "renderer/DrawCostModel.h"

namespace ge {
namespace {

TEST(DrawCostModelTest, WeighsCallsAndRectanglesByItsWeightsWithinTheirBounds) {
    const DrawCostModel given({9000, 20000});
    EXPECT_DOUBLE_EQ(given.cost(1000, 2), 1000 + 2 * 9000);
    EXPECT_DOUBLE_EQ(given.partCost(1000, 2, 3), 1000 + 2 * 9000 + 3 * 20000);
    const DrawCostModel bounded({1, -5});
    EXPECT_EQ(bounded.callPixels(), DrawCostModel::kMinCallPixels);
    EXPECT_EQ(bounded.rectPixels(), 0);
}

// A software renderer fills pixels as its cost, and weighs a rectangle of a
// frame drawn in part (on a GPU, nothing to speak of).
TEST(DrawCostModelTest, OnlyASoftwareRendererIsFillBoundAndItHasWeightsOfItsOwn) {
    struct Case {
        const char* renderer;
        bool fillBound;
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
        EXPECT_EQ(DrawCostModel::isFillBound(c.renderer), c.fillBound) << (c.renderer ? c.renderer : "(none)");
        const DrawCostModel::Weights weights = DrawCostModel::weightsOf(c.renderer);
        EXPECT_EQ(weights.rectPixels > 0, c.fillBound) << (c.renderer ? c.renderer : "(none)");
    }
}

}  // namespace
}  // namespace ge
