#pragma once
// A sysfs tree of IIO devices in a fresh folder (for MotionSource's sysfs
// root), and a wait for the motion reader's answers.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/platform/TempFolder.h"
#include "platform/linux/sensors/MotionSource.h"
#include "platform/linux/app/RunLoop.h"

namespace ge::test {

// One raw unit of the fake accelerometers below: a thousandth of g, in m/s².
inline const char* const kMilliG = "0.00980665";

class FakeIioTree {
public:
    const std::string& root() const { return _folder.path(); }
    std::string folder(int number) const { return _folder / ("bus/iio/devices/iio:device" + std::to_string(number)); }

    // Writes one file of IIO device `number`.
    void write(int number, const std::string& file, const std::string& value) const {
        _folder.write("bus/iio/devices/iio:device" + std::to_string(number) + "/" + file, value + "\n");
    }
    // An accelerometer whose raw readings are x, y, z, in units of `scale` m/s².
    void accelerometer(int number, const std::string& scale, int x, int y, int z) const {
        write(number, "in_accel_scale", scale);
        rawReadings(number, x, y, z);
    }
    void rawReadings(int number, int x, int y, int z) const {
        write(number, "in_accel_x_raw", std::to_string(x));
        write(number, "in_accel_y_raw", std::to_string(y));
        write(number, "in_accel_z_raw", std::to_string(z));
    }
    // The device goes away with all its files.
    void remove(int number) const { std::filesystem::remove_all(folder(number)); }

    // The buffered interface of device `number`: its acceleration channels
    // (disabled) of scan type `type` ("le:s16/16>>0") at indices 0 to 2, a
    // timestamp enabled at index 3, its buffer (disabled), and its device
    // node, a file that scans are added to (see node()).
    void bufferedInterface(int number, const std::string& type) const {
        const char* const axes[] = {"x", "y", "z"};
        for (int i = 0; i < 3; ++i) {
            const std::string channel = std::string("scan_elements/in_accel_") + axes[i];
            write(number, channel + "_en", "0");
            write(number, channel + "_index", std::to_string(i));
            write(number, channel + "_type", type);
        }
        write(number, "scan_elements/in_timestamp_en", "1");
        write(number, "scan_elements/in_timestamp_index", "3");
        write(number, "scan_elements/in_timestamp_type", "le:s64/64>>0");
        write(number, "buffer/enable", "0");
        _folder.write("dev/iio:device" + std::to_string(number), "");
    }
    std::string node(int number) const { return _folder / ("dev/iio:device" + std::to_string(number)); }
    // The first line of a file of device `number`.
    std::string read(int number, const std::string& file) const {
        std::ifstream in(folder(number) + "/" + file);
        std::string line;
        std::getline(in, line);
        return line;
    }

private:
    TempFolder _folder;
};

// Turns the main run loop until the source's reader has answered (up to ten
// seconds of real time; the clock stands still meanwhile); false if it never does.
inline bool readerAnswered(const MotionSource& source) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (source.readPending()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        RunLoop::main()->runOnce(1000);
    }
    return true;
}

}  // namespace ge::test
