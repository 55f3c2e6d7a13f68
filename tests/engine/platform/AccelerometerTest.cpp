// The accelerometer: samples of a real device (an IIO accelerometer of a fake
// sysfs tree) become acceleration events, the pull of gravity in g, once
// every update interval while enabled, with their axes turned to the
// interface orientation.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/Acceleration.h"
#include "scene/EventDispatcher.h"
#include "base/EventListenerAcceleration.h"
#include "engine/platform/FakeIioTree.h"
#include "platform/Device.h"
#include "platform/device/GEAccelerometerDispatcher.h"
#include "platform/linux/sensors/MotionSource.h"
#include "platform/linux/app/PlatformApplication.h"
#include "platform/linux/app/RunLoop.h"
#include "support/FrameTestSupport.h"

namespace ge::test {
namespace {

class AccelerometerTest : public DirectorTest {
protected:
    void SetUp() override {
        DirectorTest::SetUp();
        attachView(100, 100);  // the dispatcher delivers once a view is attached
        auto* listener = EventListenerAcceleration::create([this](Acceleration* a, Event*) { seen.push_back(MotionSample{a->x, a->y, a->z, a->timestamp}); });
        director->getEventDispatcher()->addEventListenerWithFixedPriority(listener, 1);
        MotionSource::setSysfsRoot(sysfs.root());
    }
    void TearDown() override {
        Device::setAccelerometerEnabled(false);
        MotionSource::setSysfsRoot("");
        PlatformApplication::setStatusBarOrientation(1);
        DirectorTest::TearDown();
    }

    static MotionSource& source() { return GEAccelerometerDispatcher::sharedAccelerometerDispather()->motionManager(); }
    // The main run loop's turn after the clock moved on by `us`, and the
    // reader's answer to what it was asked in it.
    void turn(long us) {
        clock.advanceMicroseconds(us);
        RunLoop::main()->runOnce(0);
        ASSERT_TRUE(readerAnswered(source()));
    }

    FakeIioTree sysfs;
    std::vector<MotionSample> seen;
};

TEST_F(AccelerometerTest, SamplesAreTurnedToTheInterfaceOrientation) {
    const struct {
        int orientation;
        double x, y;
    } table[] = {
        {1, 0.1, 0.2},    // portrait
        {2, -0.2, -0.1},  // upside down
        {3, -0.2, 0.1},   // landscape right
        {4, 0.2, -0.1},   // landscape left
        {0, 0.1, 0.2},    // not known yet: as it came
    };
    for (const auto& row : table) {
        seen.clear();
        PlatformApplication::setStatusBarOrientation(row.orientation);
        GEAccelerometerDispatcher::sharedAccelerometerDispather()->accelerometer({0.1, 0.2, -0.9, 12.5});
        ASSERT_EQ(seen.size(), 1u) << row.orientation;
        EXPECT_DOUBLE_EQ(seen[0].x, row.x) << row.orientation;
        EXPECT_DOUBLE_EQ(seen[0].y, row.y) << row.orientation;
        EXPECT_DOUBLE_EQ(seen[0].z, -0.9);
        EXPECT_DOUBLE_EQ(seen[0].timestamp, 12.5);
    }
}

TEST_F(AccelerometerTest, TheFirstIioAccelerometerIsReadEveryIntervalInUnitsOfGravity) {
    sysfs.write(0, "in_illuminance_raw", "300");  // a light sensor comes first
    sysfs.accelerometer(10, "1", 900, 900, 900);
    // Device 2 comes before device 10. One raw unit is 0.01 g of the push
    // that holds the device up; z has a scale of its own, y an offset.
    sysfs.accelerometer(2, "0.0980665", -10, -25, 0);
    sysfs.write(2, "in_accel_y_offset", "5");
    sysfs.write(2, "in_accel_z_scale", "0.196133");
    sysfs.write(2, "in_accel_z_raw", "45");
    PlatformApplication::setStatusBarOrientation(4);  // landscape left

    Device::setAccelerometerInterval(0.05f);
    Device::setAccelerometerEnabled(true);
    turn(49000);
    EXPECT_TRUE(seen.empty());
    turn(1000);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_NEAR(seen[0].x, 0.2, 1e-9);
    EXPECT_NEAR(seen[0].y, -0.1, 1e-9);
    EXPECT_NEAR(seen[0].z, -0.9, 1e-9);
    EXPECT_DOUBLE_EQ(seen[0].timestamp, 1000.05);

    // Every sample is read afresh; one second brings twenty.
    sysfs.write(2, "in_accel_x_raw", "30");
    for (int i = 0; i < 100; ++i) turn(10000);
    EXPECT_EQ(seen.size(), 21u);
    EXPECT_NEAR(seen.back().y, 0.3, 1e-9);

    Device::setAccelerometerEnabled(false);
    for (int i = 0; i < 10; ++i) turn(10000);
    EXPECT_EQ(seen.size(), 21u);
}

TEST_F(AccelerometerTest, WithoutADeviceItSaysSoAndReadsOneThatComesLater) {
    sysfs.write(0, "in_accel_x_raw", "1");  // no scale, no other axes: not a usable accelerometer
    testing::internal::CaptureStdout();
    Device::setAccelerometerInterval(0.02f);
    Device::setAccelerometerEnabled(true);
    ASSERT_TRUE(readerAnswered(source()));
    for (int i = 0; i < 10; ++i) turn(20000);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "accelerometer: no motion sensor (no game controller with one, no IIO accelerometer under " +
                  sysfs.root() + "); samples start once one is there\n");
    EXPECT_TRUE(seen.empty());

    sysfs.accelerometer(3, "0.0980665", 0, 100, 0);
    for (int i = 0; i < 100 && seen.empty(); ++i) turn(20000);
    ASSERT_FALSE(seen.empty());
    EXPECT_NEAR(seen[0].y, -1.0, 1e-9);
}

// SDL's virtual controllers have no motion sensors: one is passed over.
TEST_F(AccelerometerTest, AControllerWithoutAMotionSensorLeavesItToTheIioDevice) {
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.name = "virtual pad";
    const int index = SDL_JoystickAttachVirtualEx(&desc);
    ASSERT_GE(index, 0) << SDL_GetError();
    EXPECT_TRUE(SDL_IsGameController(index));
    sysfs.accelerometer(0, "0.0980665", 0, 100, 0);  // upright

    Device::setAccelerometerInterval(0.02f);
    testing::internal::CaptureStdout();
    Device::setAccelerometerEnabled(true);
    ASSERT_TRUE(readerAnswered(source()));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "accelerometer: reading iio:device0 (IIO)\n");
    turn(20000);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_NEAR(seen[0].y, -1.0, 1e-9);

    Device::setAccelerometerEnabled(false);
    SDL_JoystickDetachVirtual(index);
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

}  // namespace
}  // namespace ge::test
