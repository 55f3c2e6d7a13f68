#pragma once
// A process of the tests made to run as a desktop user's game does: it gives
// up what lets it set real-time scheduling itself, so that it asks rtkit.
#include <linux/capability.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sched.h>
#include <unistd.h>

#include <thread>

namespace ge::test {

// No CAP_SYS_NICE in any of the calling thread's sets, and a real-time
// priority limit of 0 for the process: sched_setscheduler(SCHED_RR) fails
// with EPERM from now on, in this thread and in those it starts. False when
// the system refused.
inline bool giveUpOwnRealtime() {
    const struct rlimit none = {0, 0};
    if (::setrlimit(RLIMIT_RTPRIO, &none) != 0) return false;
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2] = {};
    if (::syscall(SYS_capget, &header, data) != 0) return false;
    const unsigned bit = 1u << (CAP_SYS_NICE % 32);
    data[CAP_SYS_NICE / 32].effective &= ~bit;
    data[CAP_SYS_NICE / 32].permitted &= ~bit;
    data[CAP_SYS_NICE / 32].inheritable &= ~bit;
    return ::syscall(SYS_capset, &header, data) == 0;
}

// No CAP_SYS_RESOURCE in any of the calling thread's sets: it (and the
// threads and children it starts) may no longer raise a hard limit, as a
// desktop user's game. False when the system refused.
inline bool giveUpRaisingLimits() {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2] = {};
    if (::syscall(SYS_capget, &header, data) != 0) return false;
    const unsigned bit = 1u << (CAP_SYS_RESOURCE % 32);
    data[CAP_SYS_RESOURCE / 32].effective &= ~bit;
    data[CAP_SYS_RESOURCE / 32].permitted &= ~bit;
    data[CAP_SYS_RESOURCE / 32].inheritable &= ~bit;
    return ::syscall(SYS_capset, &header, data) == 0;
}

// Whether this process may set real-time scheduling itself (privileged, or
// given a real-time priority limit), asked of a thread that ends with it.
inline bool mayScheduleRealtimeItself() {
    bool allowed = false;
    std::thread probe([&allowed] {
        struct sched_param param{};
        param.sched_priority = 1;
        allowed = ::sched_setscheduler(0, SCHED_RR, &param) == 0;
    });
    probe.join();
    return allowed;
}

}  // namespace ge::test
