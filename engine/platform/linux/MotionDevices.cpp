/*
 * Opens and reads two kinds of accelerometer behind one interface: the sensor of an SDL game
 * controller and an IIO device in sysfs. Each open function walks its candidates in order and
 * returns the first that works, or null. The returned object owns what reading needs, either the
 * controller with its share of SDL's controller subsystem or three open file descriptors, and
 * releases it in its destructor.
 */
#include "platform/linux/MotionDevices.h"

#include <SDL2/SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

namespace ge {

namespace {

constexpr double kStandardGravity = 9.80665;  // m/s² in one g

// ---- game controllers (SDL) --------------------------------------------------

class ControllerAccelerometer : public MotionDevice {
public:
    // Takes over an open controller whose sensor is already enabled, along with one start of the
    // controller subsystem that the destructor gives back.
    explicit ControllerAccelerometer(SDL_GameController* controller) : _controller(controller) {
        const char* name = SDL_GameControllerName(controller);
        _name = name ? name : "game controller";
    }
    ~ControllerAccelerometer() override {
        // Undone in the reverse order of opening: the sensor needs the open controller, and the
        // controller needs the running subsystem.
        SDL_GameControllerSetSensorEnabled(_controller, SDL_SENSOR_ACCEL, SDL_FALSE);
        SDL_GameControllerClose(_controller);
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    }

    bool read(double& x, double& y, double& z) override {
        // Without the event loop running nothing else brings the readings in.
        SDL_GameControllerUpdate();
        float data[3] = {0, 0, 0};
        // The handle outlives an unplugged controller, so the attachment is checked before the
        // data is used.
        if (!SDL_GameControllerGetAttached(_controller) ||
            SDL_GameControllerGetSensorData(_controller, SDL_SENSOR_ACCEL, data, 3) != 0)
            return false;
        // SDL reports the push that holds the device up (+g away from the
        // earth) in m/s²: turn it into the pull of gravity, in g.
        x = -data[0] / kStandardGravity;
        // A device at rest upright reports about +9.80665 here, which becomes -1.
        y = -data[1] / kStandardGravity;
        z = -data[2] / kStandardGravity;
        return true;
    }
    std::string name() const override { return _name; }

private:
    SDL_GameController* _controller;
    std::string _name;
};

// ---- IIO accelerometers (sysfs) -------------------------------------------------

bool readNumber(const std::filesystem::path& file, double& out) {
    // Used while opening. The output stays unchanged unless the first word of the file begins with
    // a number, so callers can try a second file or a default.
    std::ifstream in(file);
    if (!in) return false;
    std::string text;
    in >> text;
    if (text.empty()) return false;
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    if (end == text.c_str()) return false;
    out = value;
    return true;
}

// The number at the start of a file kept open, read again from its start (a
// sysfs attribute gives its current value on every read).
bool readNumber(int fd, double& out) {
    char text[64];
    // Reading at offset 0 leaves the file position alone, so no seek is needed between samples.
    // One byte stays free for the terminator that strtod needs.
    const ssize_t length = ::pread(fd, text, sizeof text - 1, 0);
    if (length <= 0) return false;
    text[length] = '\0';
    char* end = nullptr;
    const double value = std::strtod(text, &end);
    if (end == text) return false;
    out = value;
    return true;
}

class IioAccelerometer : public MotionDevice {
public:
    // Entries are -1 until opened, so a device given up halfway through open closes just the files
    // it had opened.
    ~IioAccelerometer() override {
        for (int fd : _raw) {
            if (fd >= 0) ::close(fd);
        }
    }
    // A copy would close the same descriptors a second time.
    IioAccelerometer(const IioAccelerometer&) = delete;
    IioAccelerometer& operator=(const IioAccelerometer&) = delete;

    // The device in `folder`, when it is an accelerometer.
    static std::unique_ptr<IioAccelerometer> open(const std::filesystem::path& folder) {
        std::unique_ptr<IioAccelerometer> device(new IioAccelerometer());
        static const char* const kAxes[] = {"x", "y", "z"};
        for (int i = 0; i < 3; ++i) {
            const std::string axis = std::string("in_accel_") + kAxes[i];
            const std::filesystem::path rawFile = folder / (axis + "_raw");
            double raw = 0;
            // A trial read: an axis that gives no number now rules the device out before its file
            // is kept open.
            if (!readNumber(rawFile, raw)) return nullptr;
            // A scale and an offset of the axis, else the ones all axes share.
            if (!readNumber(folder / (axis + "_scale"), device->_scale[i]) &&
                !readNumber(folder / "in_accel_scale", device->_scale[i]))
                return nullptr;
            if (!readNumber(folder / (axis + "_offset"), device->_offset[i]) &&
                !readNumber(folder / "in_accel_offset", device->_offset[i]))
                device->_offset[i] = 0;
            device->_raw[i] = ::open(rawFile.c_str(), O_RDONLY | O_CLOEXEC);
            if (device->_raw[i] < 0) return nullptr;
        }
        std::ifstream nameFile(folder / "name");
        std::getline(nameFile, device->_name);
        // A missing or empty name file leaves the folder's name, such as iio:device0.
        if (device->_name.empty()) device->_name = folder.filename().string();
        device->_name += " (IIO)";
        return device;
    }

    bool read(double& x, double& y, double& z) override {
        double values[3];
        for (int i = 0; i < 3; ++i) {
            double raw = 0;
            // The outputs are written only after all three axes were read, so a failure leaves no
            // mixed sample.
            if (!readNumber(_raw[i], raw)) return false;
            // Offset and scale give m/s², the division gives g: raw 981, offset 0 and scale 0.01
            // make 9.81 m/s², or about 1.0003 g.
            values[i] = (raw + _offset[i]) * _scale[i] / kStandardGravity;
        }
        x = values[0];
        y = values[1];
        z = values[2];
        return true;
    }
    std::string name() const override { return _name; }

private:
    IioAccelerometer() = default;

    // The axes' raw readings, kept open.
    int _raw[3] = {-1, -1, -1};
    double _scale[3] = {0, 0, 0};
    double _offset[3] = {0, 0, 0};
    std::string _name;
};

}  // namespace

std::unique_ptr<MotionDevice> openControllerAccelerometer() {
    // SDL counts the starts of a subsystem. This one is matched by the quit at the end of the
    // function or, on success, by the destructor of the returned device.
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) return nullptr;
    for (int i = 0; i < SDL_NumJoysticks(); ++i) {
        if (!SDL_IsGameController(i)) continue;
        SDL_GameController* controller = SDL_GameControllerOpen(i);
        if (!controller) continue;
        if (SDL_GameControllerHasSensor(controller, SDL_SENSOR_ACCEL) &&
            SDL_GameControllerSetSensorEnabled(controller, SDL_SENSOR_ACCEL, SDL_TRUE) == 0)
            return std::make_unique<ControllerAccelerometer>(controller);  // keeps the subsystem
        // No accelerometer, or it could not be switched on: let go of this controller before
        // trying the next.
        SDL_GameControllerClose(controller);
    }
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    return nullptr;
}

std::unique_ptr<MotionDevice> openIioAccelerometer(const std::string& sysfsRoot) {
    namespace fs = std::filesystem;
    const std::string prefix = "iio:device";
    std::vector<std::pair<long, fs::path>> devices;
    std::error_code error;
    for (fs::directory_iterator it(fs::path(sysfsRoot) / "bus/iio/devices", error), end; !error && it != end;
         it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (name.compare(0, prefix.size(), prefix) != 0) continue;
        char* rest = nullptr;
        const long number = std::strtol(name.c_str() + prefix.size(), &rest, 10);
        // Skips names with no digits after the prefix or with something behind them, such as
        // iio:device3x.
        if (rest == name.c_str() + prefix.size() || *rest) continue;
        devices.emplace_back(number, it->path());
    }
    // Directory order is unspecified, and sorted as text iio:device10 would come before
    // iio:device2; the number in front of each pair avoids both.
    std::sort(devices.begin(), devices.end());
    for (const auto& device : devices) {
        if (auto accelerometer = IioAccelerometer::open(device.second)) return accelerometer;
    }
    return nullptr;
}

}  // namespace ge
