// The launch path: the shell builds its views and the GL view, the
// delegate sets the design resolution and the first scene, and the display
// link drives frames at a known pace.
#include <vector>

#include "ShellTestFixture.h"
#include "director/Director.h"
#include "base/Scheduler.h"
#include "platform/device/GEDirectorCaller.h"
#include "platform/device/GEEAGLView.h"
#include "platform/device/GLViewImpl.h"
#include "platform/linux/app/DisplayLink.h"
#include "platform/linux/app/RunLoop.h"

namespace ge::test {
namespace {

TEST_F(ShellTest, LaunchBuildsTheShellAndAttachesTheGLView) {
    launch(Size(640, 960));
    Director* director = Director::getInstance();
    GLView* glview = director->getOpenGLView();
    ASSERT_NE(glview, nullptr);
    GEEAGLView* surface = controller()->getSurfaceView();
    ASSERT_NE(surface, nullptr);
    EXPECT_EQ(glview->getEAGLView(), surface);
    EXPECT_TRUE(controller()->getWindow()->isVisible());

    // The surface was made with the game's context attributes.
    const GLContextAttrs attrs = GLView::getGLContextAttrs();
    EXPECT_EQ(attrs.alphaBits, 8);
    EXPECT_EQ(attrs.depthBits, 24);
    EXPECT_EQ(attrs.stencilBits, 8);
    EXPECT_EQ(surface->pixelFormat(), GEEAGLView::kColorFormatRGBA8);
    EXPECT_EQ(surface->depthFormat(), static_cast<GLenum>(GL_DEPTH24_STENCIL8_OES));

    // The overlay container sits in the surface view with its frame.
    PlatformView* container = surface->viewWithTag(AppController::kOverlayContainerTag);
    ASSERT_NE(container, nullptr);
    EXPECT_EQ(container->getSuperview(), surface);
    EXPECT_TRUE(container->getFrame().equals(surface->getFrame()));

    // Frame size in pixels; the design resolution with the no-border policy,
    // which the director's window follows.
    EXPECT_EQ(glview->getFrameSize().width, float(surface->getWidth()));
    EXPECT_EQ(glview->getFrameSize().height, float(surface->getHeight()));
    EXPECT_EQ(glview->getDesignResolutionSize().width, 1022.0f);
    EXPECT_EQ(glview->getDesignResolutionSize().height, 1363.0f);
    EXPECT_EQ(glview->getResolutionPolicy(), ResolutionPolicy::NO_BORDER);
    EXPECT_EQ(director->getWinSize().width, 1022.0f);
    EXPECT_EQ(director->getWinSize().height, 1363.0f);
    EXPECT_FALSE(director->isDisplayStats());

    // One display link, calling at every refresh.
    EXPECT_EQ(RunLoop::main()->timerCount(), 1u);
    EXPECT_EQ(GEDirectorCaller::sharedDirectorCaller()->interval(), 1);

    host.frame(2);
    ASSERT_NE(director->getRunningScene(), nullptr);
    EXPECT_TRUE(director->getRunningScene()->isRunning());
}

// Each frame's time step as the scheduler sees it.
std::vector<float> runFrames(ShellTestHost& host, int frames) {
    std::vector<float> steps;
    int key = 0;
    Director::getInstance()->getScheduler()->schedulePerFrame([&steps](float dt) { steps.push_back(dt); }, &key, 0,
                                                              false);
    host.frame(frames);
    Director::getInstance()->getScheduler()->unscheduleAllForTarget(&key);
    return steps;
}

TEST_F(ShellTest, HundredTwentyFramesRunAtTheDisplayRate) {
    launch(Size(640, 1136));
    const unsigned int before = Director::getInstance()->getTotalFrames();
    const std::vector<float> steps = runFrames(host, 120);

    EXPECT_EQ(Director::getInstance()->getTotalFrames() - before, 120u);
    ASSERT_EQ(steps.size(), 120u);
    // Refresh k comes at k x 1/60 s, in whole microseconds from the launch.
    double total = 0;
    for (int k = 1; k <= 120; ++k) {
        const long expected = k * 1000000L / 60 - (k - 1) * 1000000L / 60;
        EXPECT_NEAR(steps[k - 1], expected / 1e6, 1e-6) << "frame " << k;
        total += steps[k - 1];
    }
    EXPECT_NEAR(total, 2.0, 1e-5);

    // The empty scene shows the clear colour over the whole window.
    EXPECT_EQ(host.pixelAt(0, 0), (RGBA{0, 0, 0, 255}));
    EXPECT_EQ(host.pixelAt(320, 568), (RGBA{0, 0, 0, 255}));
    EXPECT_EQ(host.pixelAt(639, 1135), (RGBA{0, 0, 0, 255}));
}

TEST_F(ShellTest, ChangingTheAnimationIntervalRebuildsTheOneDisplayLink) {
    launch(Size(320, 480));
    Director* director = Director::getInstance();
    director->setAnimationInterval(1.0 / 30);
    EXPECT_EQ(RunLoop::main()->timerCount(), 1u);
    EXPECT_EQ(GEDirectorCaller::sharedDirectorCaller()->displayLink()->frameInterval(), 2);

    const std::vector<float> steps = runFrames(host, 3);
    ASSERT_EQ(steps.size(), 2u);  // the first call after the restart has a zero step
    EXPECT_NEAR(steps[0], 1.0 / 30, 1e-5);
    EXPECT_NEAR(steps[1], 1.0 / 30, 1e-5);
}

}  // namespace
}  // namespace ge::test
