/*
 * Plays one end of a D-Bus conversation from a background thread: it claims a well-known name on
 * the given bus, then turns each incoming message into a note for the test, a reply, or deliberate
 * silence. run() owns the connection and is its sole user; it passes messages to heard(), which
 * passes those to be answered at once to answer(), while a request kept back waits in _held for
 * grant(). The test's thread reads the outcome through atomics, so it can poll while the loop
 * turns. PrivateBus has to be running first, since its address is what the fake connects to.
 */
#include "support/FakeRtkit.h"

#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <vector>

namespace ge::test {

namespace {
// Serves twice: as the bus name to claim and as the interface that incoming calls are matched
// against.
const char* const kRtkitName = "org.freedesktop.RealtimeKit1";
const char* const kBusDaemon = "/usr/bin/dbus-daemon";
}  // namespace

PrivateBus::PrivateBus(const std::string& folder) : _address("unix:path=" + folder + "/bus") {
    if (::access(kBusDaemon, X_OK) != 0) {
        _failure = "no dbus-daemon (the package dbus-daemon)";
        return;
    }
    // With --nofork the child process is the daemon itself, not a launcher that exits. The address
    // it prints shows that it listens, so the wait below needs no trial connections.
    _daemon = std::make_unique<ChildProcess>(
        kBusDaemon, std::vector<std::string>{"--session", "--nofork", "--address=" + _address, "--print-address"},
        std::vector<std::string>{});
    _running = _daemon->waitForLine("unix:", std::chrono::seconds(30));
    if (!_running) _failure = "the bus did not start: " + _daemon->output();
}

// The thread starts in the initialiser list, which works because _thread is declared last: the
// members run() uses are built by then. The constructor returns once _ready has left 0, and it is
// not written again, so ready() can read it without the lock.
FakeRtkit::FakeRtkit(const std::string& address, Answer answer)
    : _answer(answer), _thread([this, address] { run(address); }) {
    std::unique_lock<std::mutex> lock(_mutex);
    _changed.wait(lock, [this] { return _ready != 0; });
}

FakeRtkit::~FakeRtkit() {
    // The loop looks at _stop between reads of at most 20 ms, so the join is short.
    _stop = true;
    _thread.join();
}

void FakeRtkit::run(const std::string& address) {
    DBusError error;
    dbus_error_init(&error);
    // A private connection is not shared with other libdbus users in the process, so this thread
    // may close it at the end. It has to be registered by hand before it can own a name.
    DBusConnection* bus = dbus_connection_open_private(address.c_str(), &error);
    // Without queueing, a name that someone else owns gives an answer other than primary owner,
    // and ready() stays false.
    const bool named = bus && dbus_bus_register(bus, &error) &&
                       dbus_bus_request_name(bus, kRtkitName, DBUS_NAME_FLAG_DO_NOT_QUEUE, &error) ==
                           DBUS_REQUEST_NAME_REPLY_PRIMARY_OWNER;
    dbus_error_free(&error);
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _ready = named ? 1 : -1;
    }
    _changed.notify_all();
    while (named && !_stop) {
        dbus_connection_read_write(bus, 20);
        while (DBusMessage* message = dbus_connection_pop_message(bus)) {
            heard(bus, message);
            dbus_message_unref(message);
        }
        // Looked at on every turn, message or not, so grantHeld() takes effect within about 20 ms.
        // The flag stays set: a request held later is granted on the turn it arrives.
        if (_held && _grantHeld) grant(bus);
    }
    if (_held) dbus_message_unref(_held);
    if (bus) {
        dbus_connection_close(bus);
        dbus_connection_unref(bus);
    }
}

void FakeRtkit::heard(DBusConnection* bus, DBusMessage* message) {
    // The signal carries a name, its old owner and its new one. An empty new owner means the name
    // has gone: (":1.5", ":1.5", "") says that client :1.5 left.
    if (dbus_message_is_signal(message, DBUS_INTERFACE_DBUS, "NameOwnerChanged")) {
        const char *name = nullptr, *before = nullptr, *after = nullptr;
        if (dbus_message_get_args(message, nullptr, DBUS_TYPE_STRING, &name, DBUS_TYPE_STRING, &before,
                                  DBUS_TYPE_STRING, &after, DBUS_TYPE_INVALID) &&
            name == _asker && after && *after == '\0') {
            // Thread ids are the system's: /proc knows each running one.
            const std::string thread = "/proc/" + std::to_string(_askedThread.load());
            // Stored before _askerGone, so a test that sees askerGone() reads a settled answer
            // here.
            _threadRanWhenAskerLeft = _askedThread != 0 && ::access(thread.c_str(), F_OK) == 0;
            _askerGone = true;
        }
        return;
    }
    if (dbus_message_get_type(message) != DBUS_MESSAGE_TYPE_METHOD_CALL) return;
    if (!_asked) {
        // Told when the caller leaves the bus.
        const char* sender = dbus_message_get_sender(message);
        _asker = sender ? sender : "";
        const std::string rule = "type='signal',sender='" DBUS_SERVICE_DBUS "',member='NameOwnerChanged',arg0='" +
                                 _asker + "'";
        // With no error argument libdbus does not wait for the bus's reply. The rule goes out
        // ahead of any answer to the caller, so a caller that leaves right after its answer is
        // still noticed.
        dbus_bus_add_match(bus, rule.c_str(), nullptr);
        _asked = true;
    }
    if (_answer == Answer::Never) return;
    // Just this method is held; property reads go on to answer(), so a client can still learn its
    // limits before it asks.
    if (_answer == Answer::HoldsTheRequest && dbus_message_is_method_call(message, kRtkitName, "MakeThreadRealtime")) {
        dbus_uint64_t thread = 0;
        dbus_uint32_t priority = 0;
        dbus_message_get_args(message, nullptr, DBUS_TYPE_UINT64, &thread, DBUS_TYPE_UINT32, &priority,
                              DBUS_TYPE_INVALID);
        _askedPriority = priority;
        _askedThread = thread;
        // run() drops its reference after heard() returns, so the held call needs one of its own;
        // grant() or the end of run() releases it.
        if (!_held) _held = dbus_message_ref(message);
        return;
    }
    answer(bus, message);
}

void FakeRtkit::grant(DBusConnection* bus) {
    // As rtkit sets it: round robin, not inherited by children.
    struct sched_param param{};
    param.sched_priority = static_cast<int>(_askedPriority.load());
    // Set before the reply goes out, so the thread already has its priority when the caller hears
    // of it.
    _granted = ::syscall(SYS_sched_setscheduler, static_cast<pid_t>(_askedThread.load()),
                         SCHED_RR | SCHED_RESET_ON_FORK, &param) == 0;
    DBusMessage* reply = _granted ? dbus_message_new_method_return(_held)
                                  : dbus_message_new_error(_held, DBUS_ERROR_ACCESS_DENIED, "Operation not permitted");
    dbus_connection_send(bus, reply, nullptr);
    dbus_connection_flush(bus);
    dbus_message_unref(reply);
    dbus_message_unref(_held);
    _held = nullptr;
    // Set last: once answeredHeld() is true, granted() is final.
    _answeredHeld = true;
}

void FakeRtkit::answer(DBusConnection* bus, DBusMessage* call) {
    DBusMessage* reply = nullptr;
    if (dbus_message_is_method_call(call, "org.freedesktop.DBus.Properties", "Get")) {
        const char *interface = nullptr, *property = nullptr;
        dbus_message_get_args(call, nullptr, DBUS_TYPE_STRING, &interface, DBUS_TYPE_STRING, &property,
                              DBUS_TYPE_INVALID);
        reply = dbus_message_new_method_return(call);
        DBusMessageIter it, variant;
        dbus_message_iter_init_append(reply, &it);
        // The types differ by property: this one is a 64-bit integer in a variant, 200000, and any
        // other name gets a 32-bit 3. libdbus reads the value through a pointer, so each local has
        // exactly the width it is sent with.
        if (property && std::strcmp(property, "RTTimeUSecMax") == 0) {
            const dbus_int64_t value = kMaxRealtimeUsec;
            dbus_message_iter_open_container(&it, DBUS_TYPE_VARIANT, "x", &variant);
            dbus_message_iter_append_basic(&variant, DBUS_TYPE_INT64, &value);
        } else {
            const dbus_int32_t value = kMaxPriority;
            dbus_message_iter_open_container(&it, DBUS_TYPE_VARIANT, "i", &variant);
            dbus_message_iter_append_basic(&variant, DBUS_TYPE_INT32, &value);
        }
        dbus_message_iter_close_container(&it, &variant);
    } else if (dbus_message_is_method_call(call, kRtkitName, "MakeThreadRealtime")) {
        dbus_uint64_t thread = 0;
        dbus_uint32_t priority = 0;
        dbus_message_get_args(call, nullptr, DBUS_TYPE_UINT64, &thread, DBUS_TYPE_UINT32, &priority,
                              DBUS_TYPE_INVALID);
        _askedThread = thread;
        _askedPriority = priority;
        // The reply alone grants here; no thread's scheduling changes. HoldsTheRequest does not
        // reach this branch, because heard() keeps those calls.
        reply = _answer == Answer::Grants
                    ? dbus_message_new_method_return(call)
                    : dbus_message_new_error(call, DBUS_ERROR_ACCESS_DENIED, "Operation not permitted");
    } else {
        reply = dbus_message_new_error(call, DBUS_ERROR_UNKNOWN_METHOD, "no such method");
    }
    // Sending only queues the reply; the flush writes it out before the loop waits again.
    dbus_connection_send(bus, reply, nullptr);
    dbus_connection_flush(bus);
    dbus_message_unref(reply);
}

}  // namespace ge::test
