#pragma once
// Real-time scheduling for a thread that renders sound, asked for the
// desktop's way: RealtimeKit (rtkit, "org.freedesktop.RealtimeKit1" on the
// system bus) grants a thread of an unprivileged process a modest round-robin
// priority, within a limit of CPU time without sleeping (RLIMIT_RTTIME, which
// rtkit requires the process to set first). Where no system bus or no rtkit
// answers, the thread keeps its normal priority.
#include <sys/types.h>

#include <string>

namespace ge {

struct RealtimeGrant {
    bool granted = false;
    int priority = 0;    // the round-robin priority, when granted
    std::string reason;  // why not, when not
};

// Asks rtkit on the bus at `busAddress` (empty: the system bus) to make the
// thread `tid` of this process real-time at `wanted`, or at the highest
// priority rtkit allows when that is lower; sets this process's RLIMIT_RTTIME
// to at most what rtkit allows beforehand. Waits for the bus a few seconds at
// most.
RealtimeGrant requestRealtimeScheduling(pid_t tid, int wanted, const std::string& busAddress = std::string());

// Makes the sound thread `tid` real-time: by the process itself where it may
// (a real-time priority limit of its own, or privileges), else by rtkit on
// the system bus; what was granted is said in one log line (`what` names
// the thread), a refusal for the same reason once.
void makeSoundThreadRealtime(pid_t tid, const char* what);

// The calling thread's id.
pid_t currentThreadId();

}  // namespace ge
