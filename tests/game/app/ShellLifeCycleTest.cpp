// Background, foreground and closing, as the window system reports them.
#include <vector>

#include "ShellTestFixture.h"
#include "base/AutoreleasePool.h"
#include "director/Director.h"
#include "base/Ref.h"
#include "base/Scheduler.h"
#include "platform/linux/app/RunLoop.h"

namespace ge::test {
namespace {

// Knows whether it still exists.
class Probe : public Ref {
public:
    explicit Probe(bool* alive) : _alive(alive) { *_alive = true; }
    ~Probe() override { *_alive = false; }

private:
    bool* _alive;
};

class ShellLifeCycleTest : public ShellTest {
protected:
    void SetUp() override {
        launch(Size(640, 960));
        host.frame(3);
        Director::getInstance()->getScheduler()->schedulePerFrame([this](float dt) { steps.push_back(dt); }, this,
                                                                  0, false);
    }
    void TearDown() override {
        Director::getInstance()->getScheduler()->unscheduleAllForTarget(this);
        ShellTest::TearDown();
    }
    DisplayLinkDirector* director() const { return static_cast<DisplayLinkDirector*>(Director::getInstance()); }

    std::vector<float> steps;
};

TEST_F(ShellLifeCycleTest, BackgroundStopsDrawingAndLeavesThePoolAlone) {
    host.enterBackground();
    EXPECT_TRUE(director()->isInvalid());
    EXPECT_TRUE(host.platform()->isInBackground());

    bool alive = false;
    (new Probe(&alive))->autorelease();
    const unsigned int frames = director()->getTotalFrames();
    host.frame(10);
    // The display link keeps calling; nothing is drawn or drained.
    EXPECT_EQ(RunLoop::main()->timerCount(), 1u);
    EXPECT_EQ(director()->getTotalFrames(), frames);
    EXPECT_TRUE(steps.empty());
    EXPECT_TRUE(alive);

    host.enterForeground();
    EXPECT_FALSE(director()->isInvalid());
    host.frame(1);  // the zero step: nothing drawn yet, the pool drained again
    EXPECT_EQ(director()->getTotalFrames(), frames);
    EXPECT_TRUE(steps.empty());
    EXPECT_FALSE(alive);
    host.frame(1);
    EXPECT_EQ(director()->getTotalFrames(), frames + 1);
    // The time spent in the background is not a time step.
    ASSERT_EQ(steps.size(), 1u);
    EXPECT_NEAR(steps[0], 1.0 / 60, 1e-5);
}

TEST_F(ShellLifeCycleTest, RestoreWithoutMinimiseChangesNothing) {
    host.enterForeground();
    host.frame(2);
    EXPECT_EQ(steps.size(), 2u);
    EXPECT_FALSE(host.platform()->isInBackground());
}

TEST_F(ShellLifeCycleTest, ClosingRunsTheBackgroundPathAndEndsTheLoop) {
    host.closeWindow();
    EXPECT_TRUE(host.platform()->isTerminated());
    EXPECT_TRUE(director()->isInvalid());
    EXPECT_TRUE(RunLoop::main()->isStopped());
    // A second close request (the session's quit after the window's) is harmless.
    host.closeWindow();
    EXPECT_TRUE(host.platform()->isTerminated());
}

}  // namespace
}  // namespace ge::test
