/*
 * Answers the time from a replaceable function, or from the system clock while the stored one is
 * empty.
 */
#include "common/GameClock.h"

#include <chrono>

namespace GameClock {

namespace {
Source& installed() {
    // Built on first use, so it is ready even for a call made during static initialization.
    static Source source;
    return source;
}
}  // namespace

double now() {
    const Source& source = installed();
    return source ? source() : systemNow();
}

void setSource(Source source) { installed() = std::move(source); }

double systemNow() {
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

}  // namespace GameClock
