#include "platform/linux/sound/RealtimeScheduling.h"

#include <dbus/dbus.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <mutex>

#include "base/Log.h"

namespace ge {

namespace {

const char* const kService = "org.freedesktop.RealtimeKit1";
const char* const kPath = "/org/freedesktop/RealtimeKit1";
// rtkit is started by the bus on the first call.
constexpr int kTimeoutMs = 3000;
// The priority the sound thread asks for: below the sound server's own
// threads, above every thread of normal priority.
constexpr int kSoundThreadPriority = 4;

struct ErrorHolder {
    DBusError error;
    ErrorHolder() { dbus_error_init(&error); }
    ~ErrorHolder() { dbus_error_free(&error); }
    std::string text(const char* fallback) const {
        return dbus_error_is_set(&error) && error.message ? error.message : fallback;
    }
};

// A private connection to the bus, closed at the end.
class Bus {
public:
    Bus(const std::string& address, ErrorHolder& error) {
        if (address.empty()) {
            _connection = dbus_bus_get_private(DBUS_BUS_SYSTEM, &error.error);
        } else {
            _connection = dbus_connection_open_private(address.c_str(), &error.error);
            if (_connection && !dbus_bus_register(_connection, &error.error)) close();
        }
        if (_connection) dbus_connection_set_exit_on_disconnect(_connection, FALSE);
    }
    ~Bus() { close(); }
    Bus(const Bus&) = delete;
    Bus& operator=(const Bus&) = delete;
    DBusConnection* get() const { return _connection; }

    // The reply to `call` (consumed), or null with the reason in `error`.
    DBusMessage* call(DBusMessage* call, ErrorHolder& error) {
        if (!call) return nullptr;
        DBusMessage* reply = dbus_connection_send_with_reply_and_block(_connection, call, kTimeoutMs, &error.error);
        dbus_message_unref(call);
        return reply;
    }

private:
    void close() {
        if (!_connection) return;
        dbus_connection_close(_connection);
        dbus_connection_unref(_connection);
        _connection = nullptr;
    }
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

// Lowers the process's RLIMIT_RTTIME to `allowed` (never raises it).
bool limitRealtimeCpu(rlim_t allowed) {
    struct rlimit limit;
    if (::getrlimit(RLIMIT_RTTIME, &limit) != 0) limit.rlim_cur = limit.rlim_max = RLIM_INFINITY;
    if (limit.rlim_max == RLIM_INFINITY || limit.rlim_max > allowed) limit.rlim_max = allowed;
    if (limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur > limit.rlim_max) limit.rlim_cur = limit.rlim_max;
    return ::setrlimit(RLIMIT_RTTIME, &limit) == 0;
}

// Round-robin scheduling set by the process itself, where the kernel lets
// it (EPERM otherwise): a player given a real-time priority limit
// (RLIMIT_RTPRIO, the "audio" group of many desktops) or a privileged
// process. Children never inherit it. The process's real-time CPU limit is
// left as the system set it: a thread past that limit kills the whole game,
// and the kernel's own throttling keeps a share of each core for the rest.
bool setOwnRealtimeScheduling(pid_t tid, int priority) {
    struct sched_param param{};
    param.sched_priority = priority;
    return ::sched_setscheduler(tid, SCHED_RR | SCHED_RESET_ON_FORK, &param) == 0;
}

}  // namespace

pid_t currentThreadId() { return static_cast<pid_t>(::syscall(SYS_gettid)); }

RealtimeGrant requestRealtimeScheduling(pid_t tid, int wanted, const std::string& busAddress) {
    RealtimeGrant grant;
    ErrorHolder error;
    Bus bus(busAddress, error);
    if (!bus.get()) {
        grant.reason = "no system bus: " + error.text("it cannot be reached");
        return grant;
    }
    int64_t maxPriority = 0, maxRealtimeUsec = 0;
    if (!integerProperty(bus, "MaxRealtimePriority", maxPriority) ||
        !integerProperty(bus, "RTTimeUSecMax", maxRealtimeUsec) || maxPriority < 1 || maxRealtimeUsec < 1) {
        grant.reason = "rtkit does not answer on the system bus";
        return grant;
    }
    // rtkit grants nothing to a process that may run for ever without
    // sleeping: the limit goes down to what it allows, never up.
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
    DBusMessage* reply = bus.call(make, error);
    if (!reply) {
        grant.reason = "rtkit refused: " + error.text("no reason given");
        return grant;
    }
    dbus_message_unref(reply);
    grant.granted = true;
    grant.priority = priority;
    return grant;
}

void makeSoundThreadRealtime(pid_t tid, const char* what) {
    static std::mutex s_mutex;
    static std::string* s_refusal = new std::string();
    if (setOwnRealtimeScheduling(tid, kSoundThreadPriority)) {
        log("audio: %s runs at real-time priority %d (allowed to the process)", what, kSoundThreadPriority);
        return;
    }
    const RealtimeGrant grant = requestRealtimeScheduling(tid, kSoundThreadPriority);
    if (grant.granted) {
        log("audio: %s runs at real-time priority %d (granted by rtkit)", what, grant.priority);
        return;
    }
    std::lock_guard<std::mutex> lock(s_mutex);
    if (*s_refusal == grant.reason) return;
    *s_refusal = grant.reason;
    log("audio: %s runs at normal priority: real-time scheduling is not offered (%s)", what, grant.reason.c_str());
}

}  // namespace ge
