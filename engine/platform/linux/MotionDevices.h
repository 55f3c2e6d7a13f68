#pragma once
// The accelerometers MotionSource reads: the motion sensor of a game
// controller through SDL, and a Linux IIO accelerometer through sysfs. A
// sample is in units of gravity, in the axes of the device held upright in
// front of the player (x to the right, y up, z out of the screen towards the
// player) and points where gravity pulls: a device at rest upright reads
// y = -1, lying on its back z = -1.
#include <memory>
#include <string>

namespace ge {

class MotionDevice {
public:
    virtual ~MotionDevice() = default;
    // One sample; false when none can be read now.
    virtual bool read(double& x, double& y, double& z) = 0;
    virtual std::string name() const = 0;
};

// The first game controller that has an accelerometer; null when none.
std::unique_ptr<MotionDevice> openControllerAccelerometer();

// The IIO accelerometer with the lowest number under
// <sysfsRoot>/bus/iio/devices (a device with in_accel_{x,y,z}_raw and a
// scale); null when none.
std::unique_ptr<MotionDevice> openIioAccelerometer(const std::string& sysfsRoot);

}  // namespace ge
