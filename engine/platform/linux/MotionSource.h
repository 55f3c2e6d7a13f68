#pragma once
// The accelerometer of this platform: the motion sensor of a game controller
// (through SDL), else the first Linux IIO accelerometer (through sysfs; see
// MotionDevices.h for the units and axes). While updates run, a timer of the
// main run loop reads the device once every update interval and hands the
// sample to the handler on the main thread; its timestamp is the run loop's
// clock in seconds. Without a device, starting the updates says so in one
// log line and nothing runs.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/linux/RunLoop.h"

namespace ge {

class MotionDevice;

struct MotionSample {
    double x = 0.0;  // in units of gravity
    double y = 0.0;
    double z = 0.0;
    double timestamp = 0.0;  // seconds
};

class MotionSource : public RunLoopTimer {
public:
    using Handler = std::function<void(const MotionSample&)>;

    // Shorter update intervals (0 among them) count as this.
    static constexpr double kShortestInterval = 0.01;

    // The root of the sysfs tree that IIO devices are looked for in
    // ("/sys"; an empty root restores it).
    static void setSysfsRoot(const std::string& root);
    static const std::string& sysfsRoot();

    MotionSource();
    ~MotionSource() override;
    MotionSource(const MotionSource&) = delete;
    MotionSource& operator=(const MotionSource&) = delete;

    // Takes effect from now on when updates run.
    void setUpdateInterval(double seconds);
    double updateInterval() const { return _interval; }

    // Opens the device and starts the updates (stopping earlier ones); the
    // first sample comes one interval later.
    void startUpdates(Handler handler);
    void stopUpdates();
    bool isActive() const { return _loop != nullptr; }
    // The device being read; empty when none.
    std::string deviceName() const;

    int64_t nextFireTime() const override { return _nextFire; }
    void fire(int64_t now) override;
    void detachedFromRunLoop() override;

private:
    int64_t intervalMicroseconds() const;

    Handler _handler;
    std::unique_ptr<MotionDevice> _device;
    double _interval = 0.0;
    RunLoop* _loop = nullptr;
    int64_t _nextFire = 0;
};

}  // namespace ge
