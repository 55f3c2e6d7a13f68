// The accelerometer: samples become acceleration events with their axes
// turned to the interface orientation, while it is enabled.
#include <gtest/gtest.h>

#include <vector>

#include "base/Acceleration.h"
#include "base/EventDispatcher.h"
#include "base/EventListenerAcceleration.h"
#include "platform/Device.h"
#include "platform/linux/MotionSource.h"
#include "platform/linux/PlatformApplication.h"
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
    }
    void TearDown() override {
        Device::setAccelerometerEnabled(false);
        PlatformApplication::setStatusBarOrientation(1);
        DirectorTest::TearDown();
    }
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
    Device::setAccelerometerInterval(1.0f / 30);
    Device::setAccelerometerEnabled(true);
    for (const auto& row : table) {
        seen.clear();
        PlatformApplication::setStatusBarOrientation(row.orientation);
        MotionSource::inject({0.1, 0.2, -0.9, 12.5});
        ASSERT_EQ(seen.size(), 1u) << row.orientation;
        EXPECT_DOUBLE_EQ(seen[0].x, row.x) << row.orientation;
        EXPECT_DOUBLE_EQ(seen[0].y, row.y) << row.orientation;
        EXPECT_DOUBLE_EQ(seen[0].z, -0.9);
        EXPECT_DOUBLE_EQ(seen[0].timestamp, 12.5);
    }
}

TEST_F(AccelerometerTest, NothingArrivesWhileDisabled) {
    MotionSource::inject({0.1, 0.2, -0.9, 1});
    Device::setAccelerometerEnabled(true);
    Device::setAccelerometerEnabled(false);
    MotionSource::inject({0.1, 0.2, -0.9, 2});
    EXPECT_TRUE(seen.empty());
}

}  // namespace
}  // namespace ge::test
