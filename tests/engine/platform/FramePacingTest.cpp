// Frames on an offscreen surface are paced as a display paces them: a swap
// returns once the frame before it has been drawn, so the driver never queues
// more than one frame.
#include <gtest/gtest.h>

#include "platform/GLFunctions.h"
#include "support/GLTestContext.h"

namespace ge {
namespace {

class FramePacingTest : public test::GLTestContext {};

TEST_F(FramePacingTest, SwapsOfAnOffscreenWindowArePaced) {
    for (int frame = 0; frame < 3; ++frame) {
        gl().ClearColor(0.0f, frame * 0.5f, 0.0f, 1.0f);
        gl().Clear(GL_COLOR_BUFFER_BIT);
        _window->swapBuffers();
    }
    EXPECT_TRUE(_window->pacesFrames());
    // Drawing goes on as usual after paced swaps.
    gl().ClearColor(1.0f, 0.0f, 0.0f, 1.0f);
    gl().Clear(GL_COLOR_BUFFER_BIT);
    EXPECT_EQ(pixelAt(1, 1)[0], 255);
}

}  // namespace
}  // namespace ge
