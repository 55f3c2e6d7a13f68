#include "platform/linux/app/RealtimeCpuLimit.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>

namespace ge {

namespace {

// Held while the limit changes and while a program starts.
std::mutex& limitMutex() {
    static std::mutex* s_mutex = new std::mutex();
    return *s_mutex;
}

// The limit the process started with, once it was changed.
bool s_startKnown = false;
struct rlimit s_start {};
std::atomic<rlim_t> s_loweredSoft{0};
std::atomic<bool> s_childStarting{false};

// With the lock held, before the first change.
void noteStart() {
    if (s_startKnown) return;
    if (::getrlimit(RLIMIT_RTTIME, &s_start) != 0) s_start.rlim_cur = s_start.rlim_max = RLIM_INFINITY;
    s_startKnown = true;
}

}  // namespace

bool lowerRealtimeCpuSoftLimit(rlim_t soft) {
    std::lock_guard<std::mutex> lock(limitMutex());
    noteStart();
    struct rlimit limit;
    if (::getrlimit(RLIMIT_RTTIME, &limit) != 0) return false;
    if (limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur > soft) {
        limit.rlim_cur = std::min(soft, limit.rlim_max);
        if (::setrlimit(RLIMIT_RTTIME, &limit) != 0) return false;
    }
    s_loweredSoft.store(limit.rlim_cur);
    return true;
}

bool lowerRealtimeCpuHardLimit(rlim_t hard) {
    std::lock_guard<std::mutex> lock(limitMutex());
    noteStart();
    struct rlimit limit;
    if (::getrlimit(RLIMIT_RTTIME, &limit) != 0) return false;
    if (limit.rlim_max != RLIM_INFINITY && limit.rlim_max <= hard) return true;
    limit.rlim_max = hard;
    if (limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur > hard) limit.rlim_cur = hard;
    return ::setrlimit(RLIMIT_RTTIME, &limit) == 0;
}

rlim_t loweredRealtimeCpuSoftLimit() { return s_loweredSoft.load(); }

void restoreLoweredRealtimeCpuSoftLimit() {
    const rlim_t soft = s_loweredSoft.load();
    if (soft == 0 || s_childStarting.load()) return;
    struct rlimit limit;
    if (::syscall(SYS_prlimit64, 0, RLIMIT_RTTIME, nullptr, &limit) != 0) return;
    limit.rlim_cur = std::min(soft, limit.rlim_max);
    ::syscall(SYS_prlimit64, 0, RLIMIT_RTTIME, &limit, nullptr);
}

StartingLimitsForChildren::StartingLimitsForChildren() : _lock(limitMutex()) {
    // Never changed: the program gets what the process has.
    if (!s_startKnown || ::getrlimit(RLIMIT_RTTIME, &_lowered) != 0) return;
    s_childStarting.store(true);
    _changed = true;
    struct rlimit start = s_start;
    if (::setrlimit(RLIMIT_RTTIME, &start) == 0) return;
    // Without the right to raise the hard limit again, the soft one alone.
    start.rlim_max = _lowered.rlim_max;
    start.rlim_cur = std::min(s_start.rlim_cur, start.rlim_max);
    ::setrlimit(RLIMIT_RTTIME, &start);
}

StartingLimitsForChildren::~StartingLimitsForChildren() {
    if (!_changed) return;
    ::setrlimit(RLIMIT_RTTIME, &_lowered);
    s_childStarting.store(false);
}

}  // namespace ge
