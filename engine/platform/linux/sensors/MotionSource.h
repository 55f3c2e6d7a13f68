#pragma once
// The accelerometer of this platform: the motion sensor of a game controller
// (through SDL), else a Linux IIO accelerometer (through sysfs; see
// MotionDevices.h for the units and axes, IioAccelerometer.h for which one).
// While updates run, a timer of the main run loop asks for a sample once
// every update interval and the handler gets it on the main thread; its
// timestamp is the run loop's clock, in seconds, at that turn. A controller
// keeps its readings in memory and is read in the turn itself; an IIO device
// is read by a MotionReader on a thread of its own, and its sample follows in
// one of the next turns. Finding a device, losing one, having none, and one
// that another program holds are each said in one log line; a device that
// goes away is looked for again until one is back: IIO devices by the reader,
// with back-off, game controllers when SDL tells of one plugged in (on the
// main thread, where SDL's joysticks live).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/linux/app/RunLoop.h"

namespace ge {

class ControllerWatch;
class MotionDevice;
class MotionReader;
struct MotionReading;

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

    // The root of the sysfs tree that IIO devices are looked for in ("/sys";
    // an empty root restores it). The udev database is asked about devices
    // of the real /sys only.
    static void setSysfsRoot(const std::string& root);
    static const std::string& sysfsRoot();

    MotionSource();
    ~MotionSource() override;
    MotionSource(const MotionSource&) = delete;
    MotionSource& operator=(const MotionSource&) = delete;

    // Takes effect from now on when updates run.
    void setUpdateInterval(double seconds);
    double updateInterval() const { return _interval; }

    // Starts the updates (stopping earlier ones): a game controller is opened
    // at once, else the search for an IIO accelerometer begins. The first
    // sample is asked for one interval later.
    void startUpdates(Handler handler);
    void stopUpdates();
    bool isActive() const { return _loop != nullptr; }
    // The device being read; empty when none.
    std::string deviceName() const { return _deviceName; }
    // The reader has not answered the last request yet.
    bool readPending() const { return _answered != _asked; }

    int64_t nextFireTime() const override { return _nextFire; }
    void fire(int64_t now) override;
    void detachedFromRunLoop() override;

private:
    int64_t intervalMicroseconds() const;
    // Starts the reader of IIO devices and its search for one.
    void startReader(bool sayNotFound);
    // The reader's answer, on the main thread.
    void heard(const MotionReading& reading);
    void deliver(double x, double y, double z, int64_t time);
    // Without any device: looks for a game controller when one was plugged
    // in; true when one is read from now on.
    bool lookForController();

    Handler _handler;
    // The process's watch, held while updates run.
    std::shared_ptr<ControllerWatch> _controllers;
    std::unique_ptr<MotionDevice> _controller;
    std::unique_ptr<MotionReader> _reader;
    // What the reader's answers reach; gone once the updates stop, so that
    // answers still on their way are dropped.
    std::shared_ptr<MotionSource*> _self;
    std::string _deviceName;
    // The sysfs tree the reader searches.
    std::string _root;
    // The numbers of the reader's last request and of the last one answered,
    // and whether a sample is asked for and not yet answered.
    uint64_t _asked = 0;
    uint64_t _answered = 0;
    bool _sampleAsked = false;
    double _interval = 0.0;
    RunLoop* _loop = nullptr;
    int64_t _nextFire = 0;
};

}  // namespace ge
