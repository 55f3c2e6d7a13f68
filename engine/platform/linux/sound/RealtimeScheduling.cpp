#include "platform/linux/sound/RealtimeScheduling.h"

#include <dbus/dbus.h>
#include <sched.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <thread>

#include "base/Log.h"
#include "platform/linux/app/RealtimeCpuLimit.h"
#include "platform/linux/sound/RealtimeHandOff.h"

namespace ge {

namespace {

const char* const kService = "org.freedesktop.RealtimeKit1";
const char* const kPath = "/org/freedesktop/RealtimeKit1";
// Where libdbus looks for the system bus when the environment names none.
const char* const kSystemBus = "unix:path=/var/run/dbus/system_bus_socket";
// rtkit is started by the bus on the first call.
constexpr auto kAnswerTimeout = std::chrono::seconds(3);
// How long a request rtkit has already been sent is waited for once it is
// cancelled: rtkit carries out what it was sent whether or not anyone
// waits, and a grant that comes is undone.
constexpr auto kAnswerAfterCancel = std::chrono::milliseconds(250);
// How often a wait for the bus looks whether it is cancelled.
constexpr int kBusSliceMs = 20;
// The priority the sound thread asks for: below the sound server's own
// threads, above every thread of normal priority.
constexpr int kSoundThreadPriority = 4;
// CPU time at real-time priority without sleeping: SIGXCPU at the soft
// limit moves the thread back to normal.
constexpr rlim_t kSoftRealtimeUsec = 200000;

struct ErrorHolder {
    DBusError error;
    ErrorHolder() { dbus_error_init(&error); }
    ~ErrorHolder() { dbus_error_free(&error); }
    std::string text(const char* fallback) const {
        return dbus_error_is_set(&error) && error.message ? error.message : fallback;
    }
};

std::string systemBusAddress() {
    const char* address = std::getenv("DBUS_SYSTEM_BUS_ADDRESS");
    return address && *address ? address : kSystemBus;
}

// A private connection to the bus, closed at the end. Every wait for an
// answer (the bus's own greeting included) ends after a few seconds, or as
// soon as `cancelled` is set.
class Bus {
public:
    Bus(const std::string& address, const std::atomic<bool>* cancelled, ErrorHolder& error) : _cancelled(cancelled) {
        _connection = dbus_connection_open_private(address.c_str(), &error.error);
        if (!_connection) return;
        dbus_connection_set_exit_on_disconnect(_connection, FALSE);
        DBusMessage* reply =
            call(dbus_message_new_method_call(DBUS_SERVICE_DBUS, DBUS_PATH_DBUS, DBUS_INTERFACE_DBUS, "Hello"), error);
        if (reply) {
            dbus_message_unref(reply);
        } else {
            close();
        }
    }
    ~Bus() { close(); }
    Bus(const Bus&) = delete;
    Bus& operator=(const Bus&) = delete;
    DBusConnection* get() const { return _connection; }
    bool cancelled() const { return _cancelled && _cancelled->load(std::memory_order_acquire); }

    // The reply to `call` (consumed), or null with the reason in `error`.
    // Once cancelled it waits `afterCancel` more at most (none by default).
    DBusMessage* call(DBusMessage* call, ErrorHolder& error,
                      std::chrono::milliseconds afterCancel = std::chrono::milliseconds(0)) {
        if (!call) return nullptr;
        DBusPendingCall* pending = nullptr;
        const bool sent = dbus_connection_send_with_reply(_connection, call, &pending, -1) && pending;
        dbus_message_unref(call);
        if (!sent) {
            dbus_set_error_const(&error.error, DBUS_ERROR_DISCONNECTED, "the bus is gone");
            return nullptr;
        }
        auto deadline = std::chrono::steady_clock::now() + kAnswerTimeout;
        bool cancelSeen = false;
        const char* failure = nullptr;
        while (!dbus_pending_call_get_completed(pending)) {
            const auto now = std::chrono::steady_clock::now();
            if (!cancelSeen && cancelled()) {
                cancelSeen = true;
                deadline = std::min(deadline, now + afterCancel);
            }
            if (now >= deadline) {
                failure = cancelSeen ? "cancelled" : "no answer in time";
            } else if (!dbus_connection_read_write_dispatch(_connection, kBusSliceMs)) {
                failure = "the bus is gone";
            }
            if (failure) break;
        }
        DBusMessage* reply = failure ? nullptr : dbus_pending_call_steal_reply(pending);
        if (failure) dbus_pending_call_cancel(pending);
        dbus_pending_call_unref(pending);
        if (!reply) {
            dbus_set_error_const(&error.error, DBUS_ERROR_NO_REPLY, failure ? failure : "no answer");
            return nullptr;
        }
        if (dbus_set_error_from_message(&error.error, reply)) {
            dbus_message_unref(reply);
            return nullptr;
        }
        return reply;
    }

private:
    void close() {
        if (!_connection) return;
        dbus_connection_close(_connection);
        dbus_connection_unref(_connection);
        _connection = nullptr;
    }
    const std::atomic<bool>* _cancelled;
    DBusConnection* _connection = nullptr;
};

// An integer property of rtkit; false when it has none.
bool integerProperty(Bus& bus, const char* name, int64_t& value) {
    DBusMessage* get = dbus_message_new_method_call(kService, kPath, "org.freedesktop.DBus.Properties", "Get");
    if (!get) return false;
    const char* interface = kService;
    dbus_message_append_args(get, DBUS_TYPE_STRING, &interface, DBUS_TYPE_STRING, &name, DBUS_TYPE_INVALID);
    ErrorHolder error;
    DBusMessage* reply = bus.call(get, error);
    if (!reply) return false;
    bool found = false;
    DBusMessageIter it, variant;
    if (dbus_message_iter_init(reply, &it) && dbus_message_iter_get_arg_type(&it) == DBUS_TYPE_VARIANT) {
        dbus_message_iter_recurse(&it, &variant);
        const int type = dbus_message_iter_get_arg_type(&variant);
        if (type == DBUS_TYPE_INT32) {
            dbus_int32_t v = 0;
            dbus_message_iter_get_basic(&variant, &v);
            value = v;
            found = true;
        } else if (type == DBUS_TYPE_INT64) {
            dbus_int64_t v = 0;
            dbus_message_iter_get_basic(&variant, &v);
            value = v;
            found = true;
        }
    }
    dbus_message_unref(reply);
    return found;
}

// The threads this process made real-time (or had rtkit make), which the
// limit's handler may move back; slots of 0 are free.
constexpr int kRealtimeSlots = 16;
std::atomic<pid_t> s_realtimeThreads[kRealtimeSlots];

void rememberRealtimeThread(pid_t tid) {
    for (auto& slot : s_realtimeThreads) {
        pid_t empty = 0;
        if (slot.load() == tid || slot.compare_exchange_strong(empty, tid)) return;
    }
}

void forgetRealtimeThread(pid_t tid) {
    for (auto& slot : s_realtimeThreads) {
        pid_t mine = tid;
        slot.compare_exchange_strong(mine, 0);
    }
}

// On the hand-off's thread: the thread that ran over, by its name.
void reportMovedBack(long tid, const char*) {
    std::string name;
    std::ifstream comm("/proc/self/task/" + std::to_string(tid) + "/comm");
    std::getline(comm, name);
    log("audio: the real-time thread %s (%ld) ran %ld ms without sleeping; it runs at normal priority from now on",
        name.empty() ? "(ended since)" : name.c_str(), tid, static_cast<long>(loweredRealtimeCpuSoftLimit() / 1000));
}

// Async-signal-safe from here to the handler's end: system calls and atomics.
bool runsRealtime(pid_t tid) {
    const long policy = ::syscall(SYS_sched_getscheduler, tid) & ~static_cast<long>(SCHED_RESET_ON_FORK);
    return policy == SCHED_RR || policy == SCHED_FIFO;
}

// Normal scheduling again. The reset-on-fork flag stays: rtkit sets it, and
// a process without privileges may not clear it.
bool scheduleNormally(pid_t tid) {
    const struct sched_param normal{};
    return ::syscall(SYS_sched_setscheduler, tid, SCHED_OTHER | SCHED_RESET_ON_FORK, &normal) == 0;
}

void moveBack(pid_t tid) {
    if (!scheduleNormally(tid)) return;
    forgetRealtimeThread(tid);
    handOff(reportMovedBack, tid);
}

// SIGXCPU: a real-time thread reached the soft limit. The kernel sends it to
// that thread unless it blocks it; then every thread the process made
// real-time is moved back, the one that ran over among them.
void onRealtimeLimit(int) {
    const int savedErrno = errno;
    const pid_t self = static_cast<pid_t>(::syscall(SYS_gettid));
    if (runsRealtime(self)) {
        moveBack(self);
    } else {
        for (auto& slot : s_realtimeThreads) {
            const pid_t tid = slot.load();
            if (tid != 0 && runsRealtime(tid)) moveBack(tid);
        }
    }
    // The kernel's own step (a second more at each SIGXCPU) is undone.
    restoreLoweredRealtimeCpuSoftLimit();
    errno = savedErrno;
}

void installRealtimeLimitHandler() {
    static std::once_flag s_handler;
    std::call_once(s_handler, [] {
        startHandOff();
        struct sigaction action{};
        action.sa_handler = onRealtimeLimit;
        action.sa_flags = SA_RESTART;
        sigemptyset(&action.sa_mask);
        ::sigaction(SIGXCPU, &action, nullptr);
    });
}

// Before a thread of the process runs at real-time priority: the soft
// limit goes down to 200 ms, or half of the hard one, and the handler moves
// a thread back there. The hard limit goes down to `hard` where it is
// higher, after the soft one, which so stays below it.
bool limitRealtimeCpu(rlim_t hard = RLIM_INFINITY) {
    installRealtimeLimitHandler();
    struct rlimit limit;
    if (::getrlimit(RLIMIT_RTTIME, &limit) != 0) return false;
    const rlim_t lowestHard = std::min(limit.rlim_max, hard);
    return lowerRealtimeCpuSoftLimit(std::min(kSoftRealtimeUsec, lowestHard / 2)) &&
           lowerRealtimeCpuHardLimit(lowestHard);
}

// Round-robin scheduling set by the process itself, where the kernel lets
// it (EPERM otherwise): a player given a real-time priority limit
// (RLIMIT_RTPRIO, the "audio" group of many desktops) or a privileged
// process. Neither children nor the threads it starts inherit it.
bool setOwnRealtimeScheduling(pid_t tid, int priority) {
    // No real time without the limit: it comes first.
    if (!limitRealtimeCpu()) return false;
    rememberRealtimeThread(tid);
    struct sched_param param{};
    param.sched_priority = priority;
    if (::sched_setscheduler(tid, SCHED_RR | SCHED_RESET_ON_FORK, &param) == 0) return true;
    forgetRealtimeThread(tid);
    return false;
}

}  // namespace

pid_t currentThreadId() { return static_cast<pid_t>(::syscall(SYS_gettid)); }

RealtimeGrant requestRealtimeScheduling(pid_t tid, int wanted, const std::string& busAddress,
                                        const std::atomic<bool>* cancelled) {
    RealtimeGrant grant;
    ErrorHolder error;
    Bus bus(busAddress.empty() ? systemBusAddress() : busAddress, cancelled, error);
    if (bus.cancelled()) {
        grant.reason = "cancelled";
        return grant;
    }
    if (!bus.get()) {
        grant.reason = "no system bus: " + error.text("it cannot be reached");
        return grant;
    }
    int64_t maxPriority = 0, maxRealtimeUsec = 0;
    const bool answered = integerProperty(bus, "MaxRealtimePriority", maxPriority) &&
                          integerProperty(bus, "RTTimeUSecMax", maxRealtimeUsec);
    if (bus.cancelled()) {
        grant.reason = "cancelled";
        return grant;
    }
    if (!answered || maxPriority < 1 || maxRealtimeUsec < 1) {
        grant.reason = "rtkit does not answer on the system bus";
        return grant;
    }
    // rtkit grants nothing to a process whose hard limit is above what it
    // allows (it reads the hard one): that goes down, never up. The soft one
    // goes down first, so that a grant has it from its first moment, even
    // one that comes after the request was given up.
    if (!limitRealtimeCpu(static_cast<rlim_t>(maxRealtimeUsec))) {
        grant.reason = "the process's real-time CPU limit cannot be set";
        return grant;
    }
    const int priority = static_cast<int>(std::min<int64_t>(wanted, maxPriority));
    DBusMessage* make = dbus_message_new_method_call(kService, kPath, kService, "MakeThreadRealtime");
    if (!make) {
        grant.reason = "no memory for the request";
        return grant;
    }
    const dbus_uint64_t thread = static_cast<dbus_uint64_t>(tid);
    const dbus_uint32_t asked = static_cast<dbus_uint32_t>(priority);
    dbus_message_append_args(make, DBUS_TYPE_UINT64, &thread, DBUS_TYPE_UINT32, &asked, DBUS_TYPE_INVALID);
    // Known to the limit's handler before it may run at real-time priority.
    rememberRealtimeThread(tid);
    // Sent, the request is carried out whether or not anyone waits: once
    // cancelled, its answer is waited for a little more, and a grant undone.
    // One that comes later still has the limit.
    DBusMessage* reply = bus.call(make, error, kAnswerAfterCancel);
    if (reply && bus.cancelled()) {
        if (scheduleNormally(tid)) forgetRealtimeThread(tid);
        dbus_message_unref(reply);
        reply = nullptr;
    }
    if (!reply) {
        if (!bus.cancelled()) forgetRealtimeThread(tid);
        grant.reason = bus.cancelled() ? "cancelled" : "rtkit refused: " + error.text("no reason given");
        return grant;
    }
    dbus_message_unref(reply);
    grant.granted = true;
    grant.priority = priority;
    return grant;
}

void makeSoundThreadRealtime(pid_t tid, const char* what, const std::atomic<bool>* cancelled) {
    static std::mutex s_mutex;
    static std::string* s_refusal = new std::string();
    if (setOwnRealtimeScheduling(tid, kSoundThreadPriority)) {
        log("audio: %s runs at real-time priority %d (allowed to the process)", what, kSoundThreadPriority);
        return;
    }
    const RealtimeGrant grant = requestRealtimeScheduling(tid, kSoundThreadPriority, std::string(), cancelled);
    if (grant.granted) {
        log("audio: %s runs at real-time priority %d (granted by rtkit)", what, grant.priority);
        return;
    }
    if (cancelled && cancelled->load()) return;
    std::lock_guard<std::mutex> lock(s_mutex);
    if (*s_refusal == grant.reason) return;
    *s_refusal = grant.reason;
    log("audio: %s runs at normal priority: real-time scheduling is not offered (%s)", what, grant.reason.c_str());
}

void prepareRealtimeThread() {
    sigset_t limit;
    sigemptyset(&limit);
    sigaddset(&limit, SIGXCPU);
    pthread_sigmask(SIG_UNBLOCK, &limit, nullptr);
}

struct RealtimeRequest::Task {
    std::atomic<bool> cancelled{false};
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;
};

RealtimeRequest::RealtimeRequest(pid_t tid, const char* what) : _tid(tid), _task(std::make_shared<Task>()) {
    startHandOff();
    std::thread([task = _task, tid, what] {
        // At normal priority, whatever thread started it.
        const struct sched_param normal{};
        ::sched_setscheduler(0, SCHED_OTHER, &normal);
        makeSoundThreadRealtime(tid, what, &task->cancelled);
        {
            std::lock_guard<std::mutex> lock(task->mutex);
            task->done = true;
        }
        task->ended.notify_all();
    }).detach();
}

RealtimeRequest::~RealtimeRequest() {
    _task->cancelled.store(true, std::memory_order_release);
    std::unique_lock<std::mutex> lock(_task->mutex);
    _task->ended.wait(lock, [this] { return _task->done; });
    forgetRealtimeThread(_tid);
}

}  // namespace ge
