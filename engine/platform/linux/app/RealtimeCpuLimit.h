#pragma once
// The process's real-time CPU limit (RLIMIT_RTTIME: CPU time that a thread at
// real-time priority may take without sleeping), which the sound lowers for
// the threads it makes real-time (see sound/RealtimeScheduling.h), and the
// limit the process started with, which the programs it starts get back.
#include <sys/resource.h>

#include <mutex>

namespace ge {

// Lowers the soft limit to `soft` where it is higher (never raises it);
// false when the system refuses. The first change notes the limit the
// process started with.
bool lowerRealtimeCpuSoftLimit(rlim_t soft);
// Lowers the hard limit to `hard` where it is higher (the soft one with it,
// where that is higher too); false when the system refuses.
bool lowerRealtimeCpuHardLimit(rlim_t hard);
// The soft limit as lowered last (0 while it never was).
rlim_t loweredRealtimeCpuSoftLimit();
// Async-signal-safe, for SIGXCPU's handler: the soft limit back to the one
// lowered to, after the kernel raised it by a second; left alone while a
// program starts (StartingLimitsForChildren).
void restoreLoweredRealtimeCpuSoftLimit();

// Held around the start of a program (posix_spawn, fork and exec, GIO's
// launch of an application): meanwhile the process's limit is the one it
// started with, which the program inherits; the lowered one is back when it
// goes. The soft limit always comes back; the hard one only where the
// process may raise it (privileges): rtkit's way lowers it for good. One at
// a time; any thread.
class StartingLimitsForChildren {
public:
    StartingLimitsForChildren();
    ~StartingLimitsForChildren();
    StartingLimitsForChildren(const StartingLimitsForChildren&) = delete;
    StartingLimitsForChildren& operator=(const StartingLimitsForChildren&) = delete;

private:
    std::unique_lock<std::mutex> _lock;
    bool _changed = false;
    struct rlimit _lowered {};
};

}  // namespace ge
