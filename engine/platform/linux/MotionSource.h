#pragma once
// The accelerometer of this platform. A desktop has none, so a running
// source delivers nothing by itself; tests (or a future device driver) hand
// it samples with inject, which reach every running source at once, on the
// calling thread (the main thread).
#include <functional>
#include <vector>

namespace ge {

struct MotionSample {
    double x = 0.0;  // in units of gravity
    double y = 0.0;
    double z = 0.0;
    double timestamp = 0.0;  // seconds
};

class MotionSource {
public:
    using Handler = std::function<void(const MotionSample&)>;

    MotionSource() = default;
    ~MotionSource();
    MotionSource(const MotionSource&) = delete;
    MotionSource& operator=(const MotionSource&) = delete;

    void setUpdateInterval(double seconds) { _interval = seconds; }
    double updateInterval() const { return _interval; }

    void startUpdates(Handler handler);
    void stopUpdates();
    bool isActive() const { return static_cast<bool>(_handler); }

    // Delivers the sample to every running source.
    static void inject(const MotionSample& sample);

private:
    static std::vector<MotionSource*>& running();

    Handler _handler;
    double _interval = 0.0;
};

}  // namespace ge
