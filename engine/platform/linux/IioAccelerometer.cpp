/*
 * Finds an accelerometer among the IIO devices of a sysfs tree and reads it as gravity samples.
 * The search collects the device folders that have an x axis, sorts them by where the sensor sits
 * and then by number, and returns the first one that opens. Opening gathers paths, scales, offsets
 * and the mount matrix once; each read then opens the three raw files afresh, scales the values,
 * turns them into device axes and leaves the last conversion to sampleFromSupport.
 */
#include "platform/linux/IioAccelerometer.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <tuple>
#include <vector>

namespace ge {

namespace {

namespace fs = std::filesystem;

// The number at the start of a sysfs attribute, opened afresh (it gives its
// current value on every read). Gone when the file or its device is no
// longer there.
MotionRead readNumber(const std::string& path, double& out) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    // Only a missing file or device counts as gone; other failures, such as a lack of permission,
    // mean no sample this time.
    if (fd < 0) return errno == ENOENT || errno == ENODEV ? MotionRead::Gone : MotionRead::Nothing;
    char text[64];
    const ssize_t length = ::read(fd, text, sizeof text - 1);
    // Saved before the close, which may overwrite errno.
    const int error = errno;
    ::close(fd);
    if (length < 0) return error == ENODEV ? MotionRead::Gone : MotionRead::Nothing;
    text[length] = '\0';
    char* end = nullptr;
    const double value = std::strtod(text, &end);
    // Text without a number leaves end at the start; strtod also accepts inf and nan, which must
    // not reach a sample.
    if (end == text || !std::isfinite(value)) return MotionRead::Nothing;
    out = value;
    return MotionRead::Sample;
}

bool readNumber(const fs::path& path, double& out) { return readNumber(path.string(), out) == MotionRead::Sample; }

// The first line of a small text attribute, without surrounding blanks.
std::string readLine(const fs::path& path) {
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    const auto blank = [](unsigned char c) { return std::isspace(c) != 0; };
    // A missing file gives an empty line, on which both erases do nothing.
    line.erase(line.begin(), std::find_if_not(line.begin(), line.end(), blank));
    line.erase(std::find_if_not(line.rbegin(), line.rend(), blank).base(), line.end());
    return line;
}

// "x1, y1, z1; x2, y2, z2; x3, y3, z3": the matrix by rows.
bool parseMountMatrix(const std::string& text, double matrix[9]) {
    const char* p = text.c_str();
    for (int i = 0; i < 9; ++i) {
        char* end = nullptr;
        matrix[i] = std::strtod(p, &end);
        if (end == p || !std::isfinite(matrix[i])) return false;
        p = end;
        while (*p == ' ' || *p == '\t') ++p;
        if (i == 8) break;
        // The third and sixth numbers end a row and need a semicolon, the others a comma: i = 2
        // and i = 5 give i % 3 == 2. The ninth has left the loop by now.
        if (*p != (i % 3 == 2 ? ';' : ',')) return false;
        ++p;
    }
    while (std::isspace(static_cast<unsigned char>(*p))) ++p;
    // Trailing blanks such as a newline pass; anything else after the ninth number rejects the
    // text.
    return *p == '\0';
}

// Where the device sits: 0 in the display, 1 not known, 2 in the base.
int locationRank(const fs::path& folder, const std::string& device, const DeviceProperty& property) {
    // The property has precedence; the label file is read only when the property is missing or
    // empty.
    std::string location = property ? property(device, "ACCEL_LOCATION") : std::string();
    if (location.empty()) {
        const std::string label = readLine(folder / "label");
        if (label == "accel-display") location = "display";
        if (label == "accel-base") location = "base";
    }
    if (location == "display") return 0;
    if (location == "base") return 2;
    return 1;
}

class IioAccelerometer : public MotionDevice {
public:
    // The device in `folder` (called `device` in the iio subsystem), when it
    // is an accelerometer.
    static std::unique_ptr<IioAccelerometer> open(const fs::path& folder, const std::string& device,
                                                  const DeviceProperty& property) {
        // Built with new because the constructor is private and out of reach of make_unique.
        std::unique_ptr<IioAccelerometer> accelerometer(new IioAccelerometer());
        static const char* const kAxes[] = {"x", "y", "z"};
        for (int i = 0; i < 3; ++i) {
            const std::string axis = std::string("in_accel_") + kAxes[i];
            accelerometer->_raw[i] = (folder / (axis + "_raw")).string();
            std::error_code error;
            if (!fs::exists(accelerometer->_raw[i], error)) return nullptr;
            // A scale of the axis itself comes before the shared one. Without either, the raw
            // numbers have no unit and the device is refused, while a missing offset just counts
            // as 0.
            if (!readNumber(folder / (axis + "_scale"), accelerometer->_scale[i]) &&
                !readNumber(folder / "in_accel_scale", accelerometer->_scale[i]))
                return nullptr;
            if (!readNumber(folder / (axis + "_offset"), accelerometer->_offset[i]) &&
                !readNumber(folder / "in_accel_offset", accelerometer->_offset[i]))
                accelerometer->_offset[i] = 0;
        }
        // Sources of the mount matrix in order of precedence; the search ends at the first one
        // that parses in full.
        const std::string matrices[] = {property ? property(device, "ACCEL_MOUNT_MATRIX") : std::string(),
                                        readLine(folder / "in_accel_mount_matrix"),
                                        readLine(folder / "in_mount_matrix")};
        for (const std::string& matrix : matrices) {
            if (!matrix.empty() && parseMountMatrix(matrix, accelerometer->_mount)) break;
        }
        accelerometer->_name = readLine(folder / "name");
        if (accelerometer->_name.empty()) accelerometer->_name = device;
        accelerometer->_name += " (IIO)";
        return accelerometer;
    }

    MotionRead read(double& x, double& y, double& z) override {
        double sensor[3];
        for (int i = 0; i < 3; ++i) {
            double raw = 0;
            const MotionRead result = readNumber(_raw[i], raw);
            // One axis without a value ends the read before x, y and z are touched.
            if (result != MotionRead::Sample) return result;
            // The offset is in raw units, so it is added before scaling: raw 100, offset -20 and
            // scale 0.01 give 0.8 m/s².
            sensor[i] = (raw + _offset[i]) * _scale[i];
        }
        double push[3];
        for (int row = 0; row < 3; ++row) {
            const double* m = _mount + 3 * row;
            // With the rows 0, 1, 0; -1, 0, 0; 0, 0, 1 a sensor reading of (9.8, 0, 0) becomes (0,
            // -9.8, 0).
            push[row] = m[0] * sensor[0] + m[1] * sensor[1] + m[2] * sensor[2];
        }
        sampleFromSupport(push, x, y, z);
        return MotionRead::Sample;
    }
    std::string name() const override { return _name; }

private:
    IioAccelerometer() = default;

    std::string _raw[3];
    double _scale[3] = {0, 0, 0};
    double _offset[3] = {0, 0, 0};
    // Sensor axes to device axes, by rows.
    double _mount[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    std::string _name;
};

}  // namespace

// Null when no device qualifies, which includes a missing or unreadable device directory.
std::unique_ptr<MotionDevice> openIioAccelerometer(const std::string& sysfsRoot, const DeviceProperty& property) {
    const std::string prefix = "iio:device";
    // (location rank, number, folder)
    std::vector<std::tuple<int, long, fs::path>> candidates;
    std::error_code error;
    for (fs::directory_iterator it(fs::path(sysfsRoot) / "bus/iio/devices", error), end; !error && it != end;
         it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (name.compare(0, prefix.size(), prefix) != 0) continue;
        char* rest = nullptr;
        const long number = std::strtol(name.c_str() + prefix.size(), &rest, 10);
        // Digits must follow the prefix and reach the end of the name: iio:device3 passes,
        // iio:device and iio:device3x do not.
        if (rest == name.c_str() + prefix.size() || *rest) continue;
        std::error_code missing;
        if (!fs::exists(it->path() / "in_accel_x_raw", missing)) continue;
        candidates.emplace_back(locationRank(it->path(), name, property), number, it->path());
    }
    // Tuples compare from the left, so a display sensor with number 5 comes before a base sensor
    // with number 0, and within one rank device 2 comes before device 10.
    std::sort(candidates.begin(), candidates.end());
    for (const auto& candidate : candidates) {
        const fs::path& folder = std::get<2>(candidate);
        if (auto accelerometer = IioAccelerometer::open(folder, folder.filename().string(), property))
            return accelerometer;
    }
    return nullptr;
}

}  // namespace ge
