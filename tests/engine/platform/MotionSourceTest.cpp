// The motion source over an IIO accelerometer of a fake sysfs tree: reads go
// to a thread of their own while samples reach the main thread once every
// interval, and a device that goes away is found again when it comes back.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "engine/platform/FakeIioTree.h"
#include "platform/linux/sensors/MotionSource.h"
#include "platform/linux/app/RunLoop.h"
#include "support/FrameTestSupport.h"

namespace ge::test {
namespace {

class MotionSourceTest : public ::testing::Test {
protected:
    void SetUp() override { MotionSource::setSysfsRoot(tree.root()); }
    void TearDown() override {
        source.stopUpdates();
        MotionSource::setSysfsRoot("");
    }

    void start(double interval) {
        source.setUpdateInterval(interval);
        source.startUpdates([this](const MotionSample& sample) {
            seen.push_back(sample);
            threads.push_back(std::this_thread::get_id());
        });
    }
    // The main run loop's turn after the clock moved on by `us`, and the
    // reader's answer to what it was asked in it.
    void turn(long us) {
        clock.advanceMicroseconds(us);
        RunLoop::main()->runOnce(0);
        ASSERT_TRUE(readerAnswered(source));
    }

    FakeClock clock;
    FakeIioTree tree;
    MotionSource source;
    std::vector<MotionSample> seen;
    std::vector<std::thread::id> threads;
};

// A sensor whose reading takes long (a FIFO that answers when the test says
// so) holds up only the reader: the main loop keeps turning, and the sample
// comes once the sensor answers, on the main thread, stamped with the turn
// that asked for it.
TEST_F(MotionSourceTest, ASlowReadHoldsOnlyTheReader) {
    tree.accelerometer(0, kMilliG, 0, 1000, 0);
    const std::string fifo = tree.folder(0) + "/in_accel_x_raw";
    ASSERT_EQ(std::remove(fifo.c_str()), 0);
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Answers every reader of the FIFO once told to (or after a minute, so
    // that a read on the main thread fails the test instead of hanging: the
    // sample then comes in the turn that read it).
    struct Sensor {
        explicit Sensor(const std::string& fifo, MotionSource& source) : source(source) {
            thread = std::thread([this, fifo] {
                const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
                while (!done) {
                    if (answer || std::chrono::steady_clock::now() > giveUp) {
                        const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                        if (fd >= 0) {
                            EXPECT_EQ(::write(fd, "500\n", 4), 4);
                            ::close(fd);
                        }
                    }
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                }
            });
        }
        // The reader is stopped while it can still be answered.
        ~Sensor() {
            answer = true;
            source.stopUpdates();
            done = true;
            thread.join();
        }
        MotionSource& source;
        std::atomic<bool> answer{false}, done{false};
        std::thread thread;
    } sensor(fifo, source);

    start(0.02);
    ASSERT_TRUE(readerAnswered(source));
    EXPECT_EQ(source.deviceName(), "iio:device0 (IIO)");
    clock.advanceMicroseconds(20000);
    RunLoop::main()->runOnce(0);  // asks for a sample
    for (int i = 0; i < 5; ++i) {
        clock.advanceMicroseconds(20000);
        RunLoop::main()->runOnce(0);
    }
    EXPECT_TRUE(source.readPending());
    EXPECT_TRUE(seen.empty());

    sensor.answer = true;
    ASSERT_TRUE(readerAnswered(source));
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_NEAR(seen[0].x, -0.5, 1e-9);
    EXPECT_NEAR(seen[0].y, -1.0, 1e-9);
    EXPECT_DOUBLE_EQ(seen[0].timestamp, 1000.02);
    EXPECT_EQ(threads[0], std::this_thread::get_id());
}

// A device that goes away is said once and its samples stop; when it comes
// back, under its old name or a new one, it is found again and read.
TEST_F(MotionSourceTest, ADeviceThatComesBackIsFoundAgain) {
    for (int returning : {0, 4}) {
        SCOPED_TRACE(returning);
        seen.clear();
        tree.accelerometer(0, kMilliG, 0, 1000, 0);  // upright
        testing::internal::CaptureStdout();
        start(0.1);
        ASSERT_TRUE(readerAnswered(source));
        turn(100000);
        EXPECT_EQ(seen.size(), 1u);

        tree.remove(0);
        for (int i = 0; i < 20; ++i) turn(100000);  // two seconds
        EXPECT_EQ(seen.size(), 1u);
        EXPECT_EQ(source.deviceName(), "");

        tree.accelerometer(returning, kMilliG, 0, 0, 1000);  // back, face up
        for (int i = 0; i < 50 && seen.size() == 1; ++i) turn(100000);
        const std::string name = "iio:device" + std::to_string(returning) + " (IIO)";
        EXPECT_EQ(testing::internal::GetCapturedStdout(),
                  "accelerometer: reading iio:device0 (IIO)\n"
                  "accelerometer: iio:device0 (IIO) is gone; samples stop until one is back\n"
                  "accelerometer: reading " + name + "\n");
        ASSERT_EQ(seen.size(), 2u);
        EXPECT_NEAR(seen[1].z, -1.0, 1e-9);
        EXPECT_EQ(source.deviceName(), name);

        source.stopUpdates();
        tree.remove(returning);
    }
}

}  // namespace
}  // namespace ge::test
