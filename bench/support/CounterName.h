#pragma once
// Benchmark counters named after the game's phases: "first frame" with
// "_ms" is "first_frame_ms".
#include <string>

namespace ge::bench {

// The name with its spaces as underscores, then the suffix.
inline std::string counterName(std::string name, const char* suffix) {
    for (char& c : name) {
        if (c == ' ') c = '_';
    }
    return name + suffix;
}

}  // namespace ge::bench
