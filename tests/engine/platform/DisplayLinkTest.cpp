// The display link and its caller: the frame-interval table, one link at a
// time, and the pace of the calls on a manual clock.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/Application.h"
#include "platform/device/GEDirectorCaller.h"
#include "platform/linux/app/DisplayLink.h"
#include "platform/linux/app/RunLoop.h"
#include "support/FrameTestSupport.h"

namespace ge::test {
namespace {

// Drives DisplayLink and GEDirectorCaller on a FakeClock, so link time moves only when a test
// advances it, and a link calls back only inside a turn of RunLoop::main(). Setting an animation
// interval or starting the main loop both end at the shared caller, which keeps a single link. A
// link added to the main loop shows up there as one timer, so the tests count timers to see links
// come and go. The last test uses a loop of its own and real threads instead.
class LaunchingApplication : public Application {
public:
    bool applicationDidFinishLaunching() override { return launches; }
    void applicationDidEnterBackground() override {}
    void applicationWillEnterForeground() override {}
    bool launches = true;
};

class DisplayLinkTest : public ::testing::Test {
protected:
    // The caller goes first, while the main loop that its link may still have a timer in exists.
    void TearDown() override {
        GEDirectorCaller::destroy();
        RunLoop::destroyMain();
    }
    // The calls a link with the interval makes in one second of 1 ms turns.
    int callsPerSecond(int interval) {
        int calls = 0;
        DisplayLink link([&calls](DisplayLink*) { ++calls; });
        link.setFrameInterval(interval);
        link.addToRunLoop(RunLoop::main());
        for (int ms = 0; ms < 1000; ++ms) {
            clock.advanceMicroseconds(1000);
            RunLoop::main()->runOnce(0);
        }
        return calls;
    }
    FakeClock clock;
};

TEST_F(DisplayLinkTest, AnimationIntervalGivesTheFrameInterval) {
    LaunchingApplication application;
    const struct {
        double seconds;
        int interval;
    } table[] = {{1.0 / 60, 1}, {1.0 / 30, 2}, {0.25, 15}, {0.001, 1}, {0.0, 1}, {-1.0, 1}};
    // An interval is the seconds times 60 refreshes: 0.25 gives 15. 0.001 gives 0.06, which is
    // raised to 1 just as zero and negative values are. The rows share one caller, so a timer
    // count of 1 also shows that no earlier row's link is left behind.
    for (const auto& row : table) {
        application.setAnimationInterval(row.seconds);
        GEDirectorCaller* caller = GEDirectorCaller::sharedDirectorCaller();
        EXPECT_EQ(caller->interval(), row.interval) << row.seconds;
        ASSERT_NE(caller->displayLink(), nullptr);
        EXPECT_EQ(caller->displayLink()->frameInterval(), row.interval) << row.seconds;
        EXPECT_EQ(RunLoop::main()->timerCount(), 1u);
    }
}

TEST_F(DisplayLinkTest, CallsComeEveryIntervalRefreshesWithoutDrift) {
    // The 60th refresh is due at 1,000,000 µs, which is the very last turn. Timing each call from
    // the turn that made the previous one would stretch the period to 17 ms and give only 58.
    EXPECT_EQ(callsPerSecond(1), 60);
    EXPECT_EQ(callsPerSecond(2), 30);
    EXPECT_EQ(callsPerSecond(15), 4);
}

TEST_F(DisplayLinkTest, MissedRefreshesAreSkippedNotMadeUp) {
    int calls = 0;
    DisplayLink link([&calls](DisplayLink*) { ++calls; });
    link.addToRunLoop(RunLoop::main());
    clock.advanceMicroseconds(500000);  // the main thread was busy for 30 refreshes
    RunLoop::main()->runOnce(0);
    RunLoop::main()->runOnce(0);
    EXPECT_EQ(calls, 1);
    // Brings the clock to 516,667 µs, just past the 31st refresh at 516,666.7.
    clock.advanceMicroseconds(16667);
    RunLoop::main()->runOnce(0);
    EXPECT_EQ(calls, 2);
}

TEST_F(DisplayLinkTest, StartingTwiceKeepsOneLinkAndStoppingRemovesIt) {
    GEDirectorCaller* caller = GEDirectorCaller::sharedDirectorCaller();
    caller->startMainLoop();
    caller->startMainLoop();
    EXPECT_EQ(RunLoop::main()->timerCount(), 1u);
    caller->stopMainLoop();
    EXPECT_EQ(RunLoop::main()->timerCount(), 0u);
    EXPECT_EQ(caller->displayLink(), nullptr);
}

TEST_F(DisplayLinkTest, RunStartsTheMainLoopOnlyWhenTheLaunchSucceeds) {
    LaunchingApplication application;
    application.launches = false;
    // The result is 0 whether or not the launch succeeds, so the timer count has to tell the two
    // apart.
    EXPECT_EQ(application.run(), 0);
    EXPECT_EQ(RunLoop::main()->timerCount(), 0u);
    application.launches = true;
    EXPECT_EQ(application.run(), 0);
    EXPECT_EQ(RunLoop::main()->timerCount(), 1u);
}

TEST_F(DisplayLinkTest, ALinkMayReplaceItselfFromItsOwnCall) {
    GEDirectorCaller* caller = GEDirectorCaller::sharedDirectorCaller();
    int calls = 0;
    auto* link = new DisplayLink([&](DisplayLink* self) {
        ++calls;
        delete self;  // as the caller does when the interval changes mid-frame
        caller->startMainLoop();
    });
    link->addToRunLoop(RunLoop::main());
    clock.advanceMicroseconds(16667);
    RunLoop::main()->runOnce(0);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(RunLoop::main()->timerCount(), 1u);
}

TEST(RunLoopTest, ATaskPostedFromAnotherThreadWakesTheWaitingLoop) {
    RunLoop loop;
    bool ran = false;
    std::thread poster([&loop, &ran] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        loop.post([&ran] { ran = true; });
    });
    // If a post did not wake the loop, this call would never return.
    loop.runOnce(-1);  // nothing to do: waits until the task arrives
    poster.join();
    EXPECT_FALSE(ran);  // it runs in the next turn
    loop.runOnce(0);
    EXPECT_TRUE(ran);
}

}  // namespace
}  // namespace ge::test
