#pragma once
// The time of day the frame loop reads, in whole seconds and microseconds.
// The running game reads the monotonic clock; tests install a source of their
// own so that every time step is known in advance.
#include <functional>

namespace ge {

struct ClockTime {
    long seconds = 0;
    long microseconds = 0;  // 0 to 999999
};

class Clock {
public:
    // Fills out and answers true, or answers false when the clock fails.
    using Source = std::function<bool(ClockTime& out)>;

    // The current time through the installed source.
    static bool now(ClockTime& out);

    // Installs a source; an empty one puts the monotonic clock back.
    // Main thread only, outside a frame.
    static void setSource(Source source);

    // The monotonic clock of the system.
    static bool monotonic(ClockTime& out);
};

}  // namespace ge
