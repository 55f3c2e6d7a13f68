#pragma once
// Turns the platform's accelerometer samples into EventAcceleration events
// on the director's event dispatcher, with the axes turned to the
// interface orientation.
#include <memory>

namespace ge {

class Acceleration;
class MotionSource;
struct MotionSample;

class GEAccelerometerDispatcher {
public:
    // Made on first use; it stays for the rest of the process.
    static GEAccelerometerDispatcher* sharedAccelerometerDispather();

    void setAccelerometerEnabled(bool isEnabled);
    void setAccelerometerInterval(float interval);
    // One sample: turned, then dispatched synchronously.
    void accelerometer(const MotionSample& sample);
    MotionSource& motionManager() { return *_motionManager; }

private:
    GEAccelerometerDispatcher();
    ~GEAccelerometerDispatcher();

    std::unique_ptr<Acceleration> _acceleration;
    std::unique_ptr<MotionSource> _motionManager;
};

}  // namespace ge
