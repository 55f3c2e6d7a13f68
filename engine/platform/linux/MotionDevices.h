#pragma once
// The accelerometers MotionSource reads: the motion sensor of a game
// controller through SDL, and a Linux IIO accelerometer through sysfs
// (IioAccelerometer.h). A sample is the pull of gravity in units of g, in the
// axes of the device held upright in front of the player (x to the right, y
// up, z out of the screen towards the player): a device at rest upright reads
// y = -1, lying face up z = -1. Both kinds of sensor report the opposite, the
// push that holds the device up, in m/s².
#include <memory>
#include <string>

namespace ge {

enum class MotionRead {
    Sample,   // x, y and z hold one
    Nothing,  // none this time
    Gone,     // the device is no longer there
};

class MotionDevice {
public:
    virtual ~MotionDevice() = default;
    virtual MotionRead read(double& x, double& y, double& z) = 0;
    virtual std::string name() const = 0;
};

// One sample from a reading of the push that holds the device up, in m/s², in
// the device's axes.
void sampleFromSupport(const double push[3], double& x, double& y, double& z);

// One sample from an SDL accelerometer reading (SDL's axes and units).
void sampleFromControllerReading(const float data[3], double& x, double& y, double& z);

// The first game controller that has an accelerometer; null when none.
std::unique_ptr<MotionDevice> openControllerAccelerometer();

}  // namespace ge
