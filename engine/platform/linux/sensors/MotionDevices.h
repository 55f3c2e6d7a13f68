#pragma once
// The accelerometers MotionSource reads: the motion sensor of a game
// controller through SDL, and a Linux IIO accelerometer through sysfs
// (IioAccelerometer.h). A sample is the pull of gravity in units of g, in the
// axes of the device held upright in front of the player (x to the right, y
// up, z out of the screen towards the player): a device at rest upright reads
// y = -1, lying face up z = -1. Both kinds of sensor report the opposite, the
// push that holds the device up, in m/s².
#include <atomic>
#include <memory>
#include <string>

union SDL_Event;

namespace ge {

enum class MotionRead {
    Sample,   // x, y and z hold one
    Nothing,  // none this time
    Gone,     // the device is no longer there
    Busy,     // another program holds the sensor (see MotionDevice::holder)
};

class MotionDevice {
public:
    virtual ~MotionDevice() = default;
    virtual MotionRead read(double& x, double& y, double& z) = 0;
    virtual std::string name() const = 0;
    // Who holds the sensor, after a read found it busy.
    virtual std::string holder() const { return "another program"; }
};

// One sample from a reading of the push that holds the device up, in m/s², in
// the device's axes.
void sampleFromSupport(const double push[3], double& x, double& y, double& z);

// One sample from an SDL accelerometer reading (SDL's axes and units).
void sampleFromControllerReading(const float data[3], double& x, double& y, double& z);

// The game controllers, through SDL: one watch for the process, made on the
// first use and kept, so that SDL's game controller subsystem starts (and
// enumerates the devices) once, however often the accelerometer is turned on
// and off. A controller plugged in is heard of through SDL's device-added
// events: no device is enumerated again while none comes. The watch is let go
// at the end of the process, once nothing holds it (a controller opened
// through it holds it). Main thread.
class ControllerWatch : public std::enable_shared_from_this<ControllerWatch> {
public:
    static std::shared_ptr<ControllerWatch> shared();
    ~ControllerWatch();
    ControllerWatch(const ControllerWatch&) = delete;
    ControllerWatch& operator=(const ControllerWatch&) = delete;

    // The first controller that has an accelerometer; null when none.
    std::unique_ptr<MotionDevice> open();
    // Whether a controller was plugged in since the last call (SDL's news
    // of the devices is brought in first).
    bool added();

private:
    ControllerWatch();
    static int onEvent(void* data, SDL_Event* event);

    bool _running = false;
    std::atomic<bool> _added{false};
};

}  // namespace ge
