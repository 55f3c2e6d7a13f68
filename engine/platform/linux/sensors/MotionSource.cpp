/*
 * Turns run loop timer turns into accelerometer samples for one handler. startUpdates() opens a
 * controller or else starts a reader; from then on fire() either reads the controller and delivers
 * in the same turn, or asks the reader, whose answer is posted back to the main loop and arrives
 * in heard(). _asked and _answered pair requests with answers, and _deviceName is empty while no
 * device is read, which is what lets a newly plugged controller take over. stopUpdates() undoes
 * all of it and may be called at any time, also from the handler.
 */
#include "platform/linux/sensors/MotionSource.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "base/Log.h"
#include "platform/linux/sensors/IioAccelerometer.h"
#include "platform/linux/sensors/MotionDevices.h"
#include "platform/linux/sensors/MotionReader.h"
#include "platform/linux/sensors/UdevDatabase.h"

namespace ge {

namespace {
const char* const kDefaultSysfsRoot = "/sys";
// A function-local static is built on first use, so the setting works even when called during
// static initialisation. A change reaches the search at the next startReader(), which takes its
// own copy.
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
    // Clamped here and not in the setter, so updateInterval() returns what was set. An interval of
    // 0 gives 10000 microseconds, 1/60 gives 16667; NaN and infinity count as the shortest, since
    // llround has no defined result for them.
    const double seconds = std::isfinite(_interval) ? std::max(_interval, kShortestInterval) : kShortestInterval;
    return static_cast<int64_t>(std::llround(seconds * 1e6));
}

void MotionSource::setUpdateInterval(double seconds) {
    _interval = seconds;
    // The turn already scheduled is moved too; otherwise a change from a long interval to a short
    // one would first wait out the long one.
    if (_loop) _nextFire = RunLoop::now() + intervalMicroseconds();
}

void MotionSource::startUpdates(Handler handler) {
    stopUpdates();
    // An empty handler thus just stops the updates.
    if (!handler) return;
    _handler = std::move(handler);
    _loop = RunLoop::main();
    // Must exist before startReader(), whose answers hold a weak pointer to it.
    _self = std::make_shared<MotionSource*>(this);
    _controllers = ControllerWatch::shared();
    // News of controllers plugged in while no updates ran is covered by
    // looking now.
    _controllers->added();
    _controller = _controllers->open();
    if (_controller) {
        _deviceName = _controller->name();
        log("accelerometer: reading %s", _deviceName.c_str());
    } else {
        startReader(true);
    }
    _nextFire = RunLoop::now() + intervalMicroseconds();
    _loop->addTimer(this);
}

void MotionSource::startReader(bool sayNotFound) {
    _root = sysfsRoot();
    // The search runs on the reader's thread, so it captures its own copy of the root and not the
    // setting or the member.
    const std::string root = _root;
    DeviceProperty property = root == kDefaultSysfsRoot ? udevIioDeviceProperty() : nullptr;
    auto find = [root, property] { return openIioAccelerometer(root, property); };
    // Runs on the reader's thread and touches no member: it posts the reading, and the weak
    // pointer is locked on the main thread, where stopUpdates() resets _self. An answer that was
    // posted before a stop then finds nothing and is dropped.
    auto answer = [loop = _loop, self = std::weak_ptr<MotionSource*>(_self)](const MotionReading& reading) {
        loop->post([self, reading] {
            if (auto source = self.lock()) (*source)->heard(reading);
        });
    };
    _reader = std::make_unique<MotionReader>(find, answer, sayNotFound);
    // Search only, so that a device is looked for now and not one interval later. The new reader
    // counts from 1, hence _answered goes back to 0 below.
    _asked = _reader->request(RunLoop::now(), false);
    _answered = 0;
    _sampleAsked = false;
}

// fire() calls this when no answer is pending. That matters because _self stays alive here: an
// answer of the old reader still on its way would reach heard() after the counters were reset.
bool MotionSource::lookForController() {
    if (!_controllers || !_controllers->added()) return false;
    _controller = _controllers->open();
    if (!_controller) return false;
    _reader.reset();
    _asked = _answered = 0;
    _sampleAsked = false;
    _deviceName = _controller->name();
    log("accelerometer: reading %s", _deviceName.c_str());
    return true;
}

void MotionSource::stopUpdates() {
    if (_loop) _loop->removeTimer(this);
    _loop = nullptr;
    _handler = nullptr;
    // Joins the reader's thread, so this can wait for a sensor read under way.
    _reader.reset();
    _controller.reset();
    _controllers.reset();
    _self.reset();
    _asked = _answered = 0;
    _sampleAsked = false;
    _deviceName.clear();
}

void MotionSource::detachedFromRunLoop() {
    // Cleared first so that stopUpdates() does not call removeTimer() on the loop.
    _loop = nullptr;
    stopUpdates();
}

void MotionSource::fire(int64_t now) {
    // Turns missed while the main thread was busy are skipped.
    _nextFire += intervalMicroseconds();
    // With an interval of 10000, a turn due at 100000 that runs at 135000 is followed by one at
    // 145000, not by a burst for 110000 to 130000.
    if (_nextFire <= now) _nextFire = now + intervalMicroseconds();
    // A controller plugged in while no device is read takes over.
    if (_reader && _deviceName.empty() && !readPending() && lookForController()) return;
    if (_reader) {
        // A sample still under way is waited for, not asked for twice.
        if (!_sampleAsked) {
            // Asked even while no device is known: these requests are what drives the reader's
            // repeated searches.
            _sampleAsked = true;
            _asked = _reader->request(now, true);
        }
        return;
    }
    double x = 0, y = 0, z = 0;
    switch (_controller ? _controller->read(x, y, z) : MotionRead::Nothing) {
        case MotionRead::Sample:
            // The handler may stop the updates and so destroy _controller; nothing after this call
            // may rely on it.
            deliver(x, y, z, now);
            break;
        case MotionRead::Nothing:
            break;
        case MotionRead::Busy:
            // Not an answer of SDL's controllers; were it one, no sample
            // this time, as for Nothing.
            break;
        case MotionRead::Gone:
            log("accelerometer: %s is gone; samples stop until one is back", _deviceName.c_str());
            _controller.reset();
            _deviceName.clear();
            // The loss has just been logged, so a first search that finds nothing is not reported
            // as well.
            startReader(false);
            break;
    }
}

void MotionSource::heard(const MotionReading& reading) {
    _answered = reading.request;
    // An answer to the opening search alone leaves a sample request made after it marked as under
    // way.
    if (_answered == _asked) _sampleAsked = false;
    switch (reading.news) {
        case MotionReading::News::None:
            break;
        case MotionReading::News::Found:
            _deviceName = reading.device;
            log("accelerometer: reading %s", _deviceName.c_str());
            break;
        case MotionReading::News::NotFound:
            log("accelerometer: no motion sensor (no game controller with one, no IIO accelerometer under %s); "
                "samples start once one is there",
                _root.c_str());
            break;
        case MotionReading::News::Lost:
            _deviceName.clear();
            log("accelerometer: %s is gone; samples stop until one is back", reading.device.c_str());
            break;
        case MotionReading::News::Busy:
            // The name is set although no samples come, so a busy device still counts as the one
            // being read and a plugged-in controller does not replace it.
            _deviceName = reading.device;
            log("accelerometer: %s is busy: %s holds it; no samples from it meanwhile", reading.device.c_str(),
                reading.holder.c_str());
            break;
    }
    if (reading.hasSample) deliver(reading.x, reading.y, reading.z, reading.time);
}

void MotionSource::deliver(double x, double y, double z, int64_t time) {
    MotionSample sample{x, y, z, static_cast<double>(time) / 1e6};
    // The handler may stop the updates.
    Handler handler = _handler;
    if (handler) handler(sample);
}

}  // namespace ge
