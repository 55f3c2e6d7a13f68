#pragma once
// Listens to the monitor of a sound server's output and notes when a loud
// sample comes (|sample| of 8000 or more), for the sound latency benchmarks:
// armed before a sound is started, it gives the time of the read that
// brought the first loud sample after that.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>

#include "support/MonitorListener.h"

namespace ge::bench {

class LoudSampleWatch {
public:
    using Clock = std::chrono::steady_clock;

    LoudSampleWatch(const std::string& address, const std::string& sink);

    bool ready() const { return _listener.ready(); }
    void arm();
    // When the loud sample was read; false after two seconds without one.
    bool waitHeard(Clock::time_point& when);

private:
    // Notes the read that brings the first loud sample (a null output may
    // hand on what it renders in bursts, so nothing is counted back).
    void scan(const int16_t* samples, size_t count, Clock::time_point readAt);

    std::mutex _mutex;
    std::condition_variable _wake;
    bool _armed = false;
    bool _heard = false;
    Clock::time_point _when;
    // Last: its thread calls scan until it is gone.
    MonitorListener _listener;
};

}  // namespace ge::bench
