#pragma once
// The process's real-time CPU limit (RLIMIT_RTTIME: CPU time that a thread at
// real-time priority may take without sleeping), which the sound lowers for
// the threads it makes real-time (see sound/RealtimeScheduling.h), and the
// limit the process started with, which the programs it starts get back.
//
// The process's own limit is only ever lowered, and its soft limit is kept
// below its hard one: a thread that runs over is warned by SIGXCPU, never
// killed. A program the process starts sets the limit the process started
// with in its own process, before it runs (ChildRealtimeCpuLimit).
#include <sys/resource.h>

#include <string>

namespace ge {

// Lowers the soft limit to `soft` where it is higher (never raises it);
// false when the system refuses. The first change notes the limit the
// process started with.
bool lowerRealtimeCpuSoftLimit(rlim_t soft);
// Lowers the hard limit to `hard` where it is higher (the soft one with it,
// where that is higher too: lower the soft one first to keep it below);
// false when the system refuses.
bool lowerRealtimeCpuHardLimit(rlim_t hard);
// The soft limit as lowered last (0 while it never was).
rlim_t loweredRealtimeCpuSoftLimit();
// Async-signal-safe, for SIGXCPU's handler: the soft limit back to the one
// lowered to, after the kernel raised it by a second.
void restoreLoweredRealtimeCpuSoftLimit();

// The limit the process started with, as a program it starts gets it: read
// in the process before the start, set in the program's own process before
// it runs (between fork and exec, a launcher's child set-up, or the
// program's start where it is this executable). The soft limit always; the
// hard one where the program's process may raise it again (privileges):
// rtkit's way lowers it for good.
class ChildRealtimeCpuLimit {
public:
    // The limit the process started with, where it changed it since.
    ChildRealtimeCpuLimit();

    // In the child: async-signal-safe (system calls only).
    void apply() const;
    // For GLib's child set-up: `limit` is a ChildRealtimeCpuLimit.
    static void applyInChild(void* limit);

    // The limit as one argument of a command line ("" where the process
    // never changed it), and set from one (false for what is no such
    // argument), for a program started as this executable.
    std::string argument() const;
    static bool applyArgument(const std::string& argument);

private:
    bool _changed = false;
    struct rlimit _start {};
};

}  // namespace ge
