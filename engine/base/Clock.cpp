/*
 * Answers time requests through one process-wide source, falling back to the system's monotonic
 * clock while that source is empty.
 */
#include "base/Clock.h"

#include <ctime>
#include <utility>

namespace ge {

namespace {
Clock::Source& installedSource() {
    // Being local, it is constructed on first use, even when called during static initialisation.
    static Clock::Source source;
    return source;
}
}  // namespace

bool Clock::monotonic(ClockTime& out) {
    timespec ts;
    if (clock_gettime(CLOCK_MONOTONIC, &ts) != 0) return false;
    out.seconds = static_cast<long>(ts.tv_sec);
    out.microseconds = static_cast<long>(ts.tv_nsec / 1000);
    return true;
}

bool Clock::now(ClockTime& out) {
    const Source& source = installedSource();
    return source ? source(out) : monotonic(out);
}

void Clock::setSource(Source source) { installedSource() = std::move(source); }

}  // namespace ge
