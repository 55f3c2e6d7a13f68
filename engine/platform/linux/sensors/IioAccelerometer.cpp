/*
 * Picks an accelerometer from a sysfs tree and turns its readings into samples in g.
 * openIioAccelerometer ranks the device folders and tries them in that order until one opens;
 * opening reads the scales, offsets and mount matrix once and asks for the buffered interface.
 * Each later reading comes from the buffer if it was obtained, else from the raw files, and then
 * goes through the same steps: offset, scale, mount matrix, sampleFromSupport. Not getting the
 * buffer does not fail the opening, but a busy one is remembered, as it changes how a failed raw
 * read is reported.
 */
#include "platform/linux/sensors/IioAccelerometer.h"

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

#include "platform/linux/sensors/IioBuffer.h"

namespace ge {

namespace {

namespace fs = std::filesystem;

// The number at the start of a sysfs attribute, opened afresh (it gives its
// current value on every read). Gone when the file or its device is no
// longer there.
MotionRead readNumber(const std::string& path, double& out) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return errno == ENOENT || errno == ENODEV ? MotionRead::Gone : MotionRead::Nothing;
    char text[64];
    const ssize_t length = ::read(fd, text, sizeof text - 1);
    // Kept before close, which may change errno.
    const int error = errno;
    ::close(fd);
    if (length < 0) {
        if (error == ENODEV) return MotionRead::Gone;
        // Its buffer is enabled: another program reads the device through it.
        return error == EBUSY ? MotionRead::Busy : MotionRead::Nothing;
    }
    text[length] = '\0';
    char* end = nullptr;
    const double value = std::strtod(text, &end);
    // Text that does not start with a number, infinity and NaN all count as no reading, and `out`
    // keeps its old value.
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
    line.erase(line.begin(), std::find_if_not(line.begin(), line.end(), blank));
    // The backward search stops at the last character that is not blank; base() points just past
    // it, so only the trailing blanks go.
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
        // Entries 2 and 5 end a row and need a semicolon, the others a comma. Entry 8 has left the
        // loop above, as only blanks may follow it.
        if (*p != (i % 3 == 2 ? ';' : ',')) return false;
        ++p;
    }
    while (std::isspace(static_cast<unsigned char>(*p))) ++p;
    return *p == '\0';
}

// Where the device sits: 0 in the display, 1 not known, 2 in the base.
int locationRank(const fs::path& folder, const std::string& device, const DeviceProperty& property) {
    // The udev property outranks the label, which is read only when the property is empty. An
    // empty std::function throws when called, hence the test.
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
                                                  const DeviceProperty& property, const fs::path& around) {
        std::unique_ptr<IioAccelerometer> accelerometer(new IioAccelerometer());
        static const char* const kAxes[] = {"x", "y", "z"};
        for (int i = 0; i < 3; ++i) {
            const std::string axis = std::string("in_accel_") + kAxes[i];
            accelerometer->_raw[i] = (folder / (axis + "_raw")).string();
            std::error_code error;
            if (!fs::exists(accelerometer->_raw[i], error)) return nullptr;
            // Without a scale the raw counts have no unit, so the device is refused; a missing
            // offset below just means 0.
            if (!readNumber(folder / (axis + "_scale"), accelerometer->_scale[i]) &&
                !readNumber(folder / "in_accel_scale", accelerometer->_scale[i]))
                return nullptr;
            if (!readNumber(folder / (axis + "_offset"), accelerometer->_offset[i]) &&
                !readNumber(folder / "in_accel_offset", accelerometer->_offset[i]))
                accelerometer->_offset[i] = 0;
        }
        const std::string matrices[] = {property ? property(device, "ACCEL_MOUNT_MATRIX") : std::string(),
                                        readLine(folder / "in_accel_mount_matrix"),
                                        readLine(folder / "in_mount_matrix")};
        for (const std::string& matrix : matrices) {
            if (!matrix.empty() && parseMountMatrix(matrix, accelerometer->_mount)) break;
        }
        accelerometer->_name = readLine(folder / "name");
        if (accelerometer->_name.empty()) accelerometer->_name = device;
        accelerometer->_name += " (IIO)";
        accelerometer->_node = (around / "dev" / device).string();
        accelerometer->_processes = (around / "proc").string();
        // The channels are asked for in the order x, y, z, which readScan relies on when it copies
        // the values by position.
        const IioBuffer::Opened buffered =
            IioBuffer::open(folder.string(), accelerometer->_node, {"in_accel_x", "in_accel_y", "in_accel_z"},
                            accelerometer->_processes, accelerometer->_buffer);
        // Unavailable and Busy both leave the device to its raw files; only Busy is remembered,
        // for readRaw.
        accelerometer->_busy = buffered == IioBuffer::Opened::Busy;
        return accelerometer;
    }

    MotionRead read(double& x, double& y, double& z) override {
        double raw[3];
        const MotionRead result = _buffer ? readScan(raw) : readRaw(raw);
        if (result != MotionRead::Sample) return result;
        double sensor[3], push[3];
        // A raw 1000 with offset 0 and scale 0.00980665 gives 9.80665 m/s², which
        // sampleFromSupport then turns into one g.
        for (int i = 0; i < 3; ++i) sensor[i] = (raw[i] + _offset[i]) * _scale[i];
        for (int row = 0; row < 3; ++row) {
            // Each row gives one device axis as a weighted sum of the sensor's axes: a first row
            // of 0, -1, 0 makes the device's x the sensor's negated y.
            const double* m = _mount + 3 * row;
            push[row] = m[0] * sensor[0] + m[1] * sensor[1] + m[2] * sensor[2];
        }
        sampleFromSupport(push, x, y, z);
        return MotionRead::Sample;
    }
    std::string name() const override { return _name; }
    std::string holder() const override {
        const std::string holder = deviceNodeHolder(_node, _processes);
        return holder.empty() ? "another program" : holder;
    }

private:
    IioAccelerometer() = default;

    // The three axes of the latest scan; a device at rest gives none, and
    // reads as the scan before.
    MotionRead readScan(double raw[3]) {
        std::vector<double> values;
        const MotionRead result = _buffer->latest(values);
        if (result == MotionRead::Sample) {
            std::copy(values.begin(), values.end(), _lastScan);
            _scanned = true;
        } else if (result != MotionRead::Nothing || !_scanned) {
            // Gone and Busy are passed on even when an older scan is at hand, Nothing only until a
            // first scan has come.
            return result;
        }
        std::copy(_lastScan, _lastScan + 3, raw);
        return MotionRead::Sample;
    }

    MotionRead readRaw(double raw[3]) {
        // The axes are read one after another, so they can come from slightly different moments,
        // unlike those of a scan.
        for (int i = 0; i < 3; ++i) {
            const MotionRead result = readNumber(_raw[i], raw[i]);
            // While the buffer is held elsewhere, a read that merely failed is put down to the
            // holder, so the caller hears Busy rather than Nothing. Gone stays Gone.
            if (result != MotionRead::Sample) return result == MotionRead::Nothing && _busy ? MotionRead::Busy : result;
        }
        return MotionRead::Sample;
    }

    std::string _raw[3];
    std::string _node;
    std::string _processes;
    std::unique_ptr<IioBuffer> _buffer;
    // Another program holds the buffer.
    bool _busy = false;
    double _lastScan[3] = {0, 0, 0};
    bool _scanned = false;
    double _scale[3] = {0, 0, 0};
    double _offset[3] = {0, 0, 0};
    // Sensor axes to device axes, by rows.
    double _mount[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    std::string _name;
};

}  // namespace

std::unique_ptr<MotionDevice> openIioAccelerometer(const std::string& sysfsRoot, const DeviceProperty& property) {
    const std::string prefix = "iio:device";
    // Where the device nodes and the processes are: /dev and /proc beside
    // /sys, or inside a tree of a test's own.
    const fs::path around = fs::path(sysfsRoot) == "/sys" ? fs::path("/") : fs::path(sysfsRoot);
    // (location rank, number, folder)
    std::vector<std::tuple<int, long, fs::path>> candidates;
    std::error_code error;
    for (fs::directory_iterator it(fs::path(sysfsRoot) / "bus/iio/devices", error), end; !error && it != end;
         it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (name.compare(0, prefix.size(), prefix) != 0) continue;
        char* rest = nullptr;
        const long number = std::strtol(name.c_str() + prefix.size(), &rest, 10);
        // Refuses a name with no number after the prefix, or with something behind it, such as
        // iio:device1x.
        if (rest == name.c_str() + prefix.size() || *rest) continue;
        std::error_code missing;
        if (!fs::exists(it->path() / "in_accel_x_raw", missing)) continue;
        candidates.emplace_back(locationRank(it->path(), name, property), number, it->path());
    }
    // Tuples compare from left to right, so the rank decides first and the number second: (0, 3)
    // comes before (1, 0), and that before (1, 2). The directory itself lists its entries in no
    // defined order.
    std::sort(candidates.begin(), candidates.end());
    for (const auto& candidate : candidates) {
        const fs::path& folder = std::get<2>(candidate);
        // A candidate that lacks an axis or a scale gives null, and the next is tried. A busy
        // device does open, so it is chosen over a free one further down the list.
        if (auto accelerometer = IioAccelerometer::open(folder, folder.filename().string(), property, around))
            return accelerometer;
    }
    return nullptr;
}

}  // namespace ge
