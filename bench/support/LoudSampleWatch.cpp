/*
 * Scans recorded sound on the listener's thread and wakes the benchmark's thread at the first loud
 * sample. The mutex guards the two flags and the time that both threads use. The order is arm,
 * start the sound, then waitHeard.
 */
#include "support/LoudSampleWatch.h"

#include <cstdlib>

namespace ge::bench {

LoudSampleWatch::LoudSampleWatch(const std::string& address, const std::string& sink)
    : _listener(address, sink, [this](const int16_t* samples, size_t frames, Clock::time_point readAt) {
          // Null samples mark a missed piece; a stereo frame holds two samples.
          if (samples) scan(samples, frames * 2, readAt);
      }) {}

void LoudSampleWatch::arm() {
    std::lock_guard<std::mutex> lock(_mutex);
    _armed = true;
    _heard = false;
}

bool LoudSampleWatch::waitHeard(Clock::time_point& when) {
    std::unique_lock<std::mutex> lock(_mutex);
    if (!_wake.wait_for(lock, std::chrono::seconds(2), [this] { return _heard; })) return false;
    when = _when;
    return true;
}

void LoudSampleWatch::scan(const int16_t* samples, size_t count, Clock::time_point readAt) {
    std::lock_guard<std::mutex> lock(_mutex);
    if (!_armed) return;
    for (size_t i = 0; i < count; ++i) {
        if (std::abs(samples[i]) < 8000) continue;
        _when = readAt;
        // Disarming keeps the first time: later loud samples cannot overwrite it until the next
        // arm.
        _armed = false;
        _heard = true;
        _wake.notify_all();
        return;
    }
}

}  // namespace ge::bench
