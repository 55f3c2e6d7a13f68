/*
 * Turns an opened accelerometer into regular samples for one handler, as a timer of the main run
 * loop. Starting picks a controller's sensor, else an IIO device, and registers the timer;
 * stopping removes the timer and lets go of handler and device. _loop is set just while updates
 * run and so doubles as the running flag. The update interval is kept as given and limited only
 * where it is used.
 */
#include "platform/linux/MotionSource.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "base/Log.h"
#include "platform/linux/MotionDevices.h"

namespace ge {

namespace {
const char* const kDefaultSysfsRoot = "/sys";
std::string& sysfsRootSetting() {
    static std::string root = kDefaultSysfsRoot;
    return root;
}
}  // namespace

void MotionSource::setSysfsRoot(const std::string& root) { sysfsRootSetting() = root.empty() ? kDefaultSysfsRoot : root; }

const std::string& MotionSource::sysfsRoot() { return sysfsRootSetting(); }

MotionSource::MotionSource() = default;

MotionSource::~MotionSource() { stopUpdates(); }

int64_t MotionSource::intervalMicroseconds() const {
    // Infinity and nan also fall back to the shortest interval; 0 gives 10000 microseconds.
    const double seconds = std::isfinite(_interval) ? std::max(_interval, kShortestInterval) : kShortestInterval;
    return static_cast<int64_t>(std::llround(seconds * 1e6));
}

void MotionSource::setUpdateInterval(double seconds) {
    _interval = seconds;
    if (_loop) _nextFire = RunLoop::now() + intervalMicroseconds();
}

std::string MotionSource::deviceName() const { return _device ? _device->name() : std::string(); }

void MotionSource::startUpdates(Handler handler) {
    stopUpdates();
    if (!handler) return;
    std::unique_ptr<MotionDevice> device = openControllerAccelerometer();
    if (!device) device = openIioAccelerometer(sysfsRoot());
    if (!device) {
        log("accelerometer: no motion sensor (no game controller with one, no IIO accelerometer under %s); it stays off",
            sysfsRoot().c_str());
        return;
    }
    log("accelerometer: reading %s", device->name().c_str());
    _device = std::move(device);
    _handler = std::move(handler);
    _loop = RunLoop::main();
    _nextFire = RunLoop::now() + intervalMicroseconds();
    _loop->addTimer(this);
}

void MotionSource::stopUpdates() {
    if (_loop) _loop->removeTimer(this);
    _loop = nullptr;
    _handler = nullptr;
    _device.reset();
}

void MotionSource::detachedFromRunLoop() {
    // Cleared first so that stopUpdates does not try to remove the timer from the loop.
    _loop = nullptr;
    stopUpdates();
}

void MotionSource::fire(int64_t now) {
    // Turns missed while the main thread was busy are skipped.
    _nextFire += intervalMicroseconds();
    // With an interval of 10000, a turn due at 0 that runs at 35000 moves to 10000, which has
    // passed, so the next one is set to 45000.
    if (_nextFire <= now) _nextFire = now + intervalMicroseconds();
    MotionSample sample;
    if (!_device || !_device->read(sample.x, sample.y, sample.z)) return;
    sample.timestamp = static_cast<double>(now) / 1e6;
    // The handler may stop the updates.
    Handler handler = _handler;
    // Called through the copy, since stopUpdates clears _handler and would destroy the function
    // while it runs.
    if (handler) handler(sample);
}

}  // namespace ge
