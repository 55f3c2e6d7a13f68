#pragma once
// The device services the engine needs from the platform. The accelerometer
// sends its samples as EventAcceleration events through the director's
// event dispatcher.
namespace ge {

class Device {
public:
    static void setAccelerometerEnabled(bool isEnabled);
    static void setAccelerometerInterval(float interval);

private:
    Device() = delete;
};

}  // namespace ge
