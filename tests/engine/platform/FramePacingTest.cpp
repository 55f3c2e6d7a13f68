// Frames on an offscreen surface are paced as a display paces them: a swap
// returns once the frame before it has been drawn, so the driver never queues
// more than one frame; a frame that is never drawn holds the loop for a
// bounded time only.
#include <gtest/gtest.h>

#include <vector>

#include "gl/GLFunctions.h"
#include "platform/linux/window/FramePacer.h"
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

// Fences of a GPU that never finishes a frame: each wait runs out.
struct HungFences {
    static std::vector<uint64_t>& waits() {
        static std::vector<uint64_t> w;
        return w;
    }
    static int& live() {
        static int n = 0;
        return n;
    }
    static FramePacer::Fences calls() {
        FramePacer::Fences f;
        f.create = [](void*) -> void* {
            ++live();
            return &live();
        };
        f.wait = [](void*, void*, uint64_t timeoutNs) {
            waits().push_back(timeoutNs);
            return false;
        };
        f.destroy = [](void*, void*) { --live(); };
        return f;
    }
};

TEST(FramePacerTest, AFrameThatIsNeverDrawnHoldsTheLoopABoundedTimeAndIsLoggedOnce) {
    HungFences::waits().clear();
    HungFences::live() = 0;
    testing::internal::CaptureStdout();
    {
        FramePacer pacer(HungFences::calls(), nullptr);
        for (int frame = 0; frame < 4; ++frame) pacer.frameSwapped();
        EXPECT_EQ(pacer.timeouts(), 3);
        EXPECT_EQ(HungFences::live(), 1);  // the last frame's mark only
    }
    const std::string output = testing::internal::GetCapturedStdout();
    EXPECT_EQ(HungFences::live(), 0);
    ASSERT_EQ(HungFences::waits().size(), 3u);
    for (uint64_t timeout : HungFences::waits()) {
        EXPECT_GT(timeout, 0u);
        EXPECT_LE(timeout, 100'000'000u);  // 100 ms
    }
    std::size_t lines = 0;
    for (std::size_t at = output.find("GL: a frame was not drawn"); at != std::string::npos;
         at = output.find("GL: a frame was not drawn", at + 1)) {
        ++lines;
    }
    EXPECT_EQ(lines, 1u) << output;
}

// Pacing follows the surface: a window of the offscreen driver, which no
// display paces, waits whatever it was made as. (A window on a display
// leaves the pacing to the display; none exists here.)
TEST_F(FramePacingTest, WindowsOfTheOffscreenDriverArePacedWhateverTheyWereMadeAs) {
    SDLGLWindowConfig config;
    config.headless = false;
    config.visible = false;
    std::unique_ptr<SDLGLWindow> window = SDLGLWindow::create(config);
    ASSERT_TRUE(window);
    window->swapBuffers();
    EXPECT_TRUE(window->pacesFrames());
    window.reset();
    _window->makeCurrent();
}

}  // namespace
}  // namespace ge
