#pragma once
// The clock of the frame loop, moved by the benchmark: while one lives, each
// frame's time step is what the benchmark advanced it by. It starts at the
// system's time, so that the frame after it is gone has a time step again.
#include "base/Clock.h"

namespace ge::bench {

struct ManualClock {
    ManualClock() {
        ge::Clock::monotonic(now);
        ge::Clock::setSource([this](ClockTime& out) {
            out = now;
            return true;
        });
    }
    ~ManualClock() { ge::Clock::setSource(nullptr); }
    ManualClock(const ManualClock&) = delete;
    ManualClock& operator=(const ManualClock&) = delete;

    void advance(long us) {
        now.microseconds += us;
        now.seconds += now.microseconds / 1000000;
        now.microseconds %= 1000000;
    }
    ge::ClockTime now;
};

}  // namespace ge::bench
