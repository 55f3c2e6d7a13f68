// The window resized while the game runs: the GL view follows the window's
// new size and fits the design resolution to it again, the views over the
// game take their places in the new window, and the game goes on being
// played with the mouse at the new size.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "E2ETestSupport.h"
#include "director/Director.h"
#include "platform/GLView.h"
#include "platform/MessageBox.h"
#include "platform/device/GEEAGLView.h"
#include "support/ScopedEnvironment.h"
#include "support/ShellTestHost.h"
#include "support/XvfbServer.h"

namespace game_test {
namespace {

class ResizeTest : public E2ETest {};

TEST_F(ResizeTest, TheGameFollowsTheWindowsNewSize) {
    ScriptedRun run({});
    ASSERT_TRUE(run.run("launch 240 426\n until MenuScene 60\n")) << run.error();
    const struct {
        int width, height;
    } sizes[] = {{300, 400}, {360, 640}, {420, 300}};
    for (const auto& size : sizes) {
        SCOPED_TRACE(std::to_string(size.width) + " x " + std::to_string(size.height));
        ASSERT_TRUE(run.run("resize " + std::to_string(size.width) + " " + std::to_string(size.height) +
                            "\n frames 2\n"))
            << run.error();
        ge::GLView* view = ge::Director::getInstance()->getOpenGLView();
        const float scale = run.host()->surface()->getContentScaleFactor();
        EXPECT_FLOAT_EQ(view->getFrameSize().width, size.width * scale);
        EXPECT_FLOAT_EQ(view->getFrameSize().height, size.height * scale);
        // No border: the design fills the window along its longer fit.
        const float fit = std::max(size.width * scale / 1022.0f, size.height * scale / 1363.0f);
        EXPECT_FLOAT_EQ(view->getScaleX(), fit);
    }
    // Played at the last size: the arena's sign and the start button.
    EXPECT_TRUE(run.run("button 1\n until ArenaScene 5\n button 2\n until GuideGameScene|GameScene 5\n"))
        << run.error();
}

struct Frame {
    std::vector<uint8_t> rgba;
    int width = 0, height = 0;
};

Frame frameOf(const ScriptedRun& run) {
    Frame frame;
    frame.rgba = run.frame(&frame.width, &frame.height);
    return frame;
}

// Pixels that differ by more than a rounding step in any channel; -1 when
// the sizes differ.
int differingPixels(const Frame& a, const Frame& b) {
    if (a.width != b.width || a.height != b.height || a.rgba.size() != b.rgba.size()) return -1;
    int differing = 0;
    for (size_t i = 0; i < a.rgba.size(); i += 4) {
        bool differs = false;
        for (size_t c = 0; c < 4; ++c) differs = differs || std::abs(a.rgba[i + c] - b.rgba[i + c]) > 2;
        differing += differs ? 1 : 0;
    }
    return differing;
}

// Turns of the run loop until the window system has given the window its
// new size (an X server answers in its own time).
bool waitForSize(ScriptedRun& run, int width, int height) {
    for (int i = 0; i < 500; ++i) {
        const ge::GEEAGLView* view = run.host()->surface();
        if (view->getWidth() == width && view->getHeight() == height) return true;
        run.host()->pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// In a window of an X server of the test's own (the offscreen driver's
// surface keeps its first size): the loading screen's first frame, stood
// still (the director paused: every frame draws the same scene), with an
// alert over it; then the window is resized to a larger and to a smaller
// size of the same shape (the same design area shows). What the window
// shows then is what a game started at that size shows: the screen-corner
// pictures lie in the new corners at the new scale, the alert is laid out
// for it.
TEST_F(ResizeTest, TheViewsOverTheGameShowAsInAGameStartedAtTheNewSize) {
    ge::test::XvfbServer x;
    if (!x.started()) GTEST_SKIP() << x.problem();
    ge::test::ScopedEnvironment driver, display;
    driver.set("SDL_VIDEODRIVER", "x11");
    display.set("DISPLAY", x.display());
    const struct {
        int width, height;
    } sizes[] = {{300, 400}, {450, 600}};
    Frame started[2], resized[2];
    for (int i = 0; i < 2; ++i) {
        const auto& from = sizes[i];
        const auto& to = sizes[1 - i];
        ScriptedRun run({});
        ASSERT_TRUE(run.run("launch " + std::to_string(from.width) + " " + std::to_string(from.height) +
                            "\n frames 2\n"))
            << run.error();
        ge::Director::getInstance()->pause();
        ge::MessageBox("The network cannot be reached.", "Offline");
        ASSERT_TRUE(run.run("frames 2\n")) << run.error();
        started[i] = frameOf(run);
        ASSERT_TRUE(run.run("resize " + std::to_string(to.width) + " " + std::to_string(to.height) + "\n"))
            << run.error();
        ASSERT_TRUE(waitForSize(run, to.width, to.height));
        ASSERT_TRUE(run.run("frames 2\n")) << run.error();
        resized[1 - i] = frameOf(run);
        ge::Director::getInstance()->resume();
    }
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(std::to_string(sizes[i].width) + " x " + std::to_string(sizes[i].height));
        ASSERT_EQ(started[i].width, sizes[i].width);
        EXPECT_EQ(differingPixels(resized[i], started[i]), 0);
    }
}

}  // namespace
}  // namespace game_test
