// Accelerometers as MotionSource finds and reads them, on fake sysfs trees:
// every kind of sensor gives the pull of gravity in g in the device's axes,
// whatever way its chip is mounted, the display's sensor is read before the
// base's, one sample's axes come from one scan where the buffer can be had,
// a sensor another program holds is said once (a buffer left behind by one
// that ended is taken back), and game controllers come through SDL's events,
// watched once for the process.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <condition_variable>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/platform/FakeIioTree.h"
#include "platform/linux/sensors/IioAccelerometer.h"
#include "platform/linux/sensors/MotionDevices.h"
#include "platform/linux/sensors/MotionReader.h"
#include "platform/linux/sensors/MotionSource.h"

namespace ge::test {
namespace {

// udev's database as a table: device -> key -> value.
using UdevTable = std::map<std::string, std::map<std::string, std::string>>;
DeviceProperty properties(const UdevTable& table) {
    return [table](const std::string& device, const std::string& key) {
        auto it = table.find(device);
        if (it == table.end()) return std::string();
        auto value = it->second.find(key);
        return value == it->second.end() ? std::string() : value->second;
    };
}

void expectSample(MotionDevice& device, const double (&expected)[3], const std::string& what) {
    double sample[3] = {9, 9, 9};
    ASSERT_EQ(device.read(sample[0], sample[1], sample[2]), MotionRead::Sample) << what;
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(sample[i], expected[i], 1e-9) << what << ", axis " << i;
}

// A game controller (SDL: m/s², +g away from the earth) and an IIO
// accelerometer (the same push, in raw units) held the same way give the same
// sample.
TEST(MotionDevicesTest, BothKindsOfSensorGiveThePullOfGravity) {
    const double g = 9.80665;
    const struct {
        const char* pose;
        float controller[3];
        int iio[3];
        double sample[3];
    } poses[] = {
        {"upright in portrait", {0, float(g), 0}, {0, 1000, 0}, {0, -1, 0}},
        {"lying face up", {0, 0, float(g)}, {0, 0, 1000}, {0, 0, -1}},
        {"lying face down", {0, 0, float(-g)}, {0, 0, -1000}, {0, 0, 1}},
        {"landscape, top to the left", {float(g), 0, 0}, {1000, 0, 0}, {-1, 0, 0}},
        {"landscape, top to the right", {float(-g), 0, 0}, {-1000, 0, 0}, {1, 0, 0}},
        {"tilted back halfway", {0, float(g * 0.6), float(g * 0.8)}, {0, 600, 800}, {0, -0.6, -0.8}},
    };
    FakeIioTree tree;
    tree.accelerometer(0, kMilliG, 0, 0, 0);
    std::unique_ptr<MotionDevice> iio = openIioAccelerometer(tree.root(), nullptr);
    ASSERT_TRUE(iio);
    for (const auto& pose : poses) {
        double controller[3];
        sampleFromControllerReading(pose.controller, controller[0], controller[1], controller[2]);
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(controller[i], pose.sample[i], 1e-6) << pose.pose << ", axis " << i;
        tree.rawReadings(0, pose.iio[0], pose.iio[1], pose.iio[2]);
        expectSample(*iio, pose.sample, pose.pose);
    }
}

// The mount matrix turns the chip's axes into the device's: udev's first,
// then the sensor's own for acceleration, then the one it shares. Each row
// holds the device upright (or face up), so the chip reads gravity on
// whatever axis its mounting turns the device's onto.
TEST(MotionDevicesTest, TheMountMatrixTurnsTheChipsAxesIntoTheDevices) {
    const char* const turned = "0, 1, 0; -1, 0, 0; 0, 0, 1";      // a quarter turn
    const char* const upsideDown = "1, 0, 0; 0, -1, 0; 0, 0, -1";  // flipped about x
    const struct {
        const char* what;
        std::string udev, accel, shared;
        int raw[3];
        double sample[3];
    } cases[] = {
        {"no matrix: mounted straight", "", "", "", {0, 1000, 0}, {0, -1, 0}},
        {"in_accel_mount_matrix", "", turned, "", {-1000, 0, 0}, {0, -1, 0}},
        {"in_mount_matrix", "", "", turned, {-1000, 0, 0}, {0, -1, 0}},
        {"in_mount_matrix, face up", "", "", upsideDown, {0, 0, -1000}, {0, 0, -1}},
        {"in_accel_mount_matrix before in_mount_matrix", "", turned, upsideDown, {-1000, 0, 0}, {0, -1, 0}},
        {"udev's before the sensor's", "0, -1, 0; 1, 0, 0; 0, 0, 1", "1, 0, 0; 0, 1, 0; 0, 0, 1", "", {1000, 0, 0},
         {0, -1, 0}},
        {"fractions", "", "0.6, -0.8, 0; 0.8, 0.6, 0; 0, 0, 1", "", {800, 600, 0}, {0, -1, 0}},
        {"one that cannot be read is passed over", "", "1, 0, 0; 0, 1", turned, {-1000, 0, 0}, {0, -1, 0}},
    };
    for (const auto& c : cases) {
        FakeIioTree tree;
        tree.accelerometer(0, kMilliG, c.raw[0], c.raw[1], c.raw[2]);
        if (!c.accel.empty()) tree.write(0, "in_accel_mount_matrix", c.accel);
        if (!c.shared.empty()) tree.write(0, "in_mount_matrix", c.shared);
        UdevTable udev;
        if (!c.udev.empty()) udev["iio:device0"]["ACCEL_MOUNT_MATRIX"] = c.udev;
        std::unique_ptr<MotionDevice> device = openIioAccelerometer(tree.root(), properties(udev));
        ASSERT_TRUE(device) << c.what;
        expectSample(*device, c.sample, c.what);
    }
}

// Of several accelerometers, the one in the display is read (a convertible's
// base has one too): udev's ACCEL_LOCATION says where one sits, else its
// label.
TEST(MotionDevicesTest, TheDisplaysAccelerometerIsReadBeforeTheBases) {
    struct Sensor {
        int number;
        std::string label;     // the sysfs label, if any
        std::string location;  // udev's ACCEL_LOCATION, if any
        bool usable;           // false: no scale
    };
    const struct {
        const char* what;
        std::vector<Sensor> sensors;
        const char* read;
    } cases[] = {
        {"labels", {{0, "accel-base", "", true}, {1, "accel-display", "", true}}, "iio:device1"},
        {"udev's locations", {{0, "", "base", true}, {1, "", "", true}, {2, "", "display", true}}, "iio:device2"},
        {"udev's location before the label", {{0, "accel-display", "base", true}, {1, "", "", true}}, "iio:device1"},
        {"one placed nowhere before the base's", {{0, "accel-base", "", true}, {1, "", "", true}}, "iio:device1"},
        {"the base's when it is the only one", {{0, "accel-base", "", true}}, "iio:device0"},
        {"the lowest number among equals", {{3, "accel-display", "", true}, {1, "accel-display", "", true}},
         "iio:device1"},
        {"the base's when the display's cannot be read",
         {{0, "accel-base", "", true}, {1, "accel-display", "", false}},
         "iio:device0"},
    };
    for (const auto& c : cases) {
        FakeIioTree tree;
        UdevTable udev;
        for (const Sensor& sensor : c.sensors) {
            tree.rawReadings(sensor.number, 0, 1000, 0);
            if (sensor.usable) tree.write(sensor.number, "in_accel_scale", kMilliG);
            if (!sensor.label.empty()) tree.write(sensor.number, "label", sensor.label);
            const std::string name = "iio:device" + std::to_string(sensor.number);
            if (!sensor.location.empty()) udev[name]["ACCEL_LOCATION"] = sensor.location;
        }
        std::unique_ptr<MotionDevice> device = openIioAccelerometer(tree.root(), properties(udev));
        ASSERT_TRUE(device) << c.what;
        EXPECT_EQ(device->name(), std::string(c.read) + " (IIO)") << c.what;
    }
}

// One scan of the fake buffer below: x, y and z as 12-bit values in the top
// of 16 bits, little-endian, then two bytes of padding and a timestamp.
std::string scan(int x, int y, int z) {
    std::string bytes(16, '\x55');
    const int axes[] = {x, y, z};
    for (int i = 0; i < 3; ++i) {
        const auto stored = static_cast<uint16_t>(axes[i] * 16);
        bytes[2 * i] = static_cast<char>(stored & 0xff);
        bytes[2 * i + 1] = static_cast<char>(stored >> 8);
    }
    return bytes;
}

// Where the buffered interface can be had, the three axes of a sample come
// from one scan (captured at once) rather than from three raw files, which
// may change between their reads; a device at rest gives no scan and reads
// as its last one. Closing the device puts its buffer and channels back.
TEST(MotionDevicesTest, OneSamplesAxesComeFromOneScanOfTheBuffer) {
    FakeIioTree tree;
    tree.accelerometer(0, kMilliG, 111, 222, 333);  // never read
    tree.bufferedInterface(0, "le:s12/16>>4");
    std::unique_ptr<MotionDevice> device = openIioAccelerometer(tree.root(), nullptr);
    ASSERT_TRUE(device);
    EXPECT_EQ(tree.read(0, "buffer/enable"), "1");
    double sample[3];
    EXPECT_EQ(device->read(sample[0], sample[1], sample[2]), MotionRead::Nothing) << "no scan yet";

    auto add = [&tree](const std::string& scans) { std::ofstream(tree.node(0), std::ios::app) << scans; };
    add(scan(0, 1000, 0));
    expectSample(*device, {0, -1, 0}, "upright");
    add(scan(0, 0, 1000) + scan(-600, 0, -800));
    expectSample(*device, {0.6, 0, 0.8}, "the latest of two scans");
    expectSample(*device, {0.6, 0, 0.8}, "at rest");

    device.reset();
    EXPECT_EQ(tree.read(0, "buffer/enable"), "0");
    for (const char* channel : {"x", "y", "z"})
        EXPECT_EQ(tree.read(0, std::string("scan_elements/in_accel_") + channel + "_en"), "0") << channel;
}

// A buffer left enabled by a program that ended without giving it back (a
// crash) has no holder with its node open: it is taken back and read, where
// it would otherwise be said busy until a reboot; given back when closed.
TEST(MotionDevicesTest, ABufferLeftEnabledByAProgramThatEndedIsTakenBack) {
    FakeIioTree tree;
    tree.accelerometer(0, kMilliG, 111, 222, 333);  // never read
    tree.bufferedInterface(0, "le:s12/16>>4");
    tree.write(0, "buffer/enable", "1");
    tree.write(0, "scan_elements/in_accel_x_en", "1");  // the ended program's
    const std::string process = tree.root() + "/proc/900";
    std::filesystem::create_directories(process + "/fd");
    std::ofstream(process + "/comm") << "other\n";
    std::filesystem::create_symlink("/dev/null", process + "/fd/3");

    std::unique_ptr<MotionDevice> device = openIioAccelerometer(tree.root(), nullptr);
    ASSERT_TRUE(device);
    EXPECT_EQ(tree.read(0, "buffer/enable"), "1");
    EXPECT_EQ(tree.read(0, "scan_elements/in_accel_y_en"), "1");
    std::ofstream(tree.node(0), std::ios::app) << scan(0, 1000, 0);
    expectSample(*device, {0, -1, 0}, "from the scan");
    device.reset();
    EXPECT_EQ(tree.read(0, "buffer/enable"), "0");
}

// A sensor whose buffer another program holds (the desktop's orientation
// service) is left alone and names the holder where its open files can be
// seen; the reader says it busy once, and again only after samples came.
TEST(MotionDevicesTest, ASensorHeldByAnotherProgramIsSaidBusyOnce) {
    FakeIioTree tree;
    tree.accelerometer(0, kMilliG, 0, 1000, 0);
    tree.bufferedInterface(0, "le:s16/16>>0");
    tree.write(0, "buffer/enable", "1");
    // The processes: another one, and the holder with the node open.
    for (const char* process : {"900", "812"}) {
        const std::string folder = tree.root() + "/proc/" + process;
        std::filesystem::create_directories(folder + "/fd");
        std::ofstream(folder + "/comm") << (process[0] == '8' ? "iio-sensor-proxy\n" : "other\n");
    }
    std::filesystem::create_symlink("/dev/null", tree.root() + "/proc/900/fd/3");
    std::filesystem::create_symlink(tree.node(0), tree.root() + "/proc/812/fd/7");
    std::unique_ptr<MotionDevice> device = openIioAccelerometer(tree.root(), nullptr);
    ASSERT_TRUE(device);
    EXPECT_EQ(device->holder(), "iio-sensor-proxy (process 812)");
    EXPECT_EQ(tree.read(0, "scan_elements/in_accel_x_en"), "0") << "left alone";

    // A device that answers as scripted.
    struct Scripted : MotionDevice {
        std::deque<MotionRead>* script;
        MotionRead read(double& x, double& y, double& z) override {
            x = y = z = 0;
            const MotionRead next = script->front();
            script->pop_front();
            return next;
        }
        std::string name() const override { return "sensor"; }
        std::string holder() const override { return "iio-sensor-proxy (process 812)"; }
    };
    std::deque<MotionRead> script = {MotionRead::Busy, MotionRead::Busy, MotionRead::Sample, MotionRead::Busy,
                                     MotionRead::Busy};
    std::mutex mutex;
    std::condition_variable answered;
    std::vector<MotionReading> readings;
    MotionReader reader(
        [&script] {
            auto device = std::make_unique<Scripted>();
            device->script = &script;
            return device;
        },
        [&](const MotionReading& reading) {
            std::lock_guard<std::mutex> lock(mutex);
            readings.push_back(reading);
            answered.notify_all();
        });
    for (size_t i = 1; i <= 5; ++i) {
        reader.request(static_cast<int64_t>(i), true);
        std::unique_lock<std::mutex> lock(mutex);
        ASSERT_TRUE(answered.wait_for(lock, std::chrono::seconds(10), [&] { return readings.size() == i; }));
    }
    const MotionReading::News busy = MotionReading::News::Busy, none = MotionReading::News::None;
    const std::vector<MotionReading::News> expected = {busy, none, none, busy, none};
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(readings[i].news, expected[i]) << "reading " << i;
    EXPECT_EQ(readings[0].holder, "iio-sensor-proxy (process 812)");
    EXPECT_TRUE(readings[2].hasSample);
}

// Game controllers are heard of through SDL's device-added events while the
// watch keeps SDL's subsystem running: nothing is enumerated again while no
// controller comes. A virtual one (SDL's own) has no motion sensor.
TEST(MotionDevicesTest, AControllerPluggedInIsHeardOfThroughSDLsEvents) {
    std::shared_ptr<ControllerWatch> shared = ControllerWatch::shared();
    ControllerWatch& watch = *shared;
    ASSERT_NE(SDL_WasInit(SDL_INIT_GAMECONTROLLER), 0u);
    watch.added();  // news of earlier tests
    EXPECT_FALSE(watch.added());
    SDL_VirtualJoystickDesc pad{};
    pad.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    pad.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    pad.naxes = 6;
    pad.nbuttons = 15;
    pad.name = "virtual pad";
    const int index = SDL_JoystickAttachVirtualEx(&pad);
    if (index < 0) GTEST_SKIP() << "no virtual joystick in this SDL: " << SDL_GetError();
    EXPECT_TRUE(watch.added());
    EXPECT_FALSE(watch.added()) << "told once";
    EXPECT_EQ(watch.open(), nullptr);
    SDL_JoystickDetachVirtual(index);
}

// One watch serves the process: the motion source turned on and off does not
// start SDL's controllers (and enumerate them) each time; they run on once
// the accelerometer was first turned on.
TEST(MotionDevicesTest, OneControllerWatchServesEveryStartOfTheUpdates) {
    FakeIioTree tree;
    MotionSource::setSysfsRoot(tree.root());
    MotionSource source;
    for (int start = 0; start < 2; ++start) {
        source.startUpdates([](const MotionSample&) {});
        source.stopUpdates();
        EXPECT_NE(SDL_WasInit(SDL_INIT_GAMECONTROLLER), 0u) << "kept once the updates stop";
    }
    MotionSource::setSysfsRoot("");
}

}  // namespace
}  // namespace ge::test
