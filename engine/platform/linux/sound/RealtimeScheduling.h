#pragma once
// Real-time scheduling for a thread that renders sound: set by the process
// itself where it may (a real-time priority limit of its own, or
// privileges), else asked of RealtimeKit (rtkit, "org.freedesktop.RealtimeKit1"
// on the system bus, found at DBUS_SYSTEM_BUS_ADDRESS or the standard
// socket), which grants a thread of an unprivileged process a modest
// round-robin priority. Where neither is offered the thread keeps its normal
// priority.
//
// Before a thread runs at real-time priority, the soft limit of the
// process's real-time CPU limit (RLIMIT_RTTIME: CPU time at real-time
// priority without sleeping) goes down to 200 ms, or half of the hard one:
// there SIGXCPU moves the thread that ran over back to normal scheduling,
// and says so in one line. A runaway loop thus never keeps a core of a
// small machine to itself. The hard limit stays as the process started with
// it, but on rtkit's way: rtkit grants nothing to a process whose hard limit
// is above what it allows, so that goes down to it before the request,
// after the soft one (for the process's children too, which cannot raise
// it again). The programs the process starts get the soft limit it started
// with (app/RealtimeCpuLimit.h).
//
// rtkit may be slow or never answer: the request runs on a task of its own
// (RealtimeRequest) that no start and no lock waits for, and that a quit
// cancels at once. rtkit carries out a request it was sent whether or not
// anyone still waits: one cancelled after it was sent is waited for a
// quarter of a second more, and a grant that comes then is undone (one that
// comes later still has the limit, set before the request).
#include <sys/types.h>

#include <atomic>
#include <memory>
#include <string>

namespace ge {

struct RealtimeGrant {
    bool granted = false;
    int priority = 0;    // the round-robin priority, when granted
    std::string reason;  // why not, when not
};

// Asks rtkit on the bus at `busAddress` (empty: the system bus) to make the
// thread `tid` of this process real-time at `wanted`, or at the highest
// priority rtkit allows when that is lower; lowers this process's hard
// RLIMIT_RTTIME to what rtkit allows beforehand, and the soft one once it
// granted. Waits a few seconds at most for each answer, and returns
// (reason "cancelled") once `cancelled` is set: at once, but for the answer
// to the request itself, once sent (see above).
RealtimeGrant requestRealtimeScheduling(pid_t tid, int wanted, const std::string& busAddress = std::string(),
                                        const std::atomic<bool>* cancelled = nullptr);

// Makes the sound thread `tid` real-time, by the process itself or by rtkit;
// what was granted is said in one log line (`what` names the thread), a
// refusal for the same reason once. Waits for rtkit (see above): called by
// a RealtimeRequest's task.
void makeSoundThreadRealtime(pid_t tid, const char* what, const std::atomic<bool>* cancelled = nullptr);

// On the thread to be made real-time: lets SIGXCPU reach it (libpulse's
// thread blocks every signal), so that it is the thread moved back.
void prepareRealtimeThread();

// The request for one sound thread, on a task of its own at normal priority
// (a detached thread: a request that lives as long as the process leaves
// no thread to join at its exit). It ends before the thread it names: its
// owner ends it first.
class RealtimeRequest {
public:
    RealtimeRequest(pid_t tid, const char* what);
    // Cancels what still waits for rtkit and waits for the task's end, which
    // comes at once (a quarter of a second at most, for a request rtkit was
    // sent).
    ~RealtimeRequest();
    RealtimeRequest(const RealtimeRequest&) = delete;
    RealtimeRequest& operator=(const RealtimeRequest&) = delete;

    struct Task;

private:
    pid_t _tid;
    std::shared_ptr<Task> _task;
};

// The calling thread's id.
pid_t currentThreadId();

}  // namespace ge
