// Real-time scheduling asked of rtkit the desktop's way, on a private bus (a
// dbus-daemon of the test's own, from the package dbus-daemon) where a fake
// rtkit answers: a grant at the priority rtkit allows, with the process's
// real-time CPU limit set first; a refusal, no rtkit and no bus each with the
// reason.
#include <dbus/dbus.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

#include "engine/platform/TempFolder.h"
#include "platform/linux/sound/RealtimeScheduling.h"
#include "support/ChildProcess.h"

namespace ge::test {
namespace {

const char* const kRtkit = "org.freedesktop.RealtimeKit1";
constexpr int kMaxPriority = 3;
constexpr int64_t kMaxRealtimeUsec = 200000;

// rtkit's answers on the bus at `address`: its limits, and every request
// to make a thread real-time, granted or refused.
class FakeRtkit {
public:
    FakeRtkit(const std::string& address, bool grants) : _grants(grants), _thread([this, address] { run(address); }) {
        std::unique_lock<std::mutex> lock(_mutex);
        _changed.wait(lock, [this] { return _ready != 0; });
    }
    ~FakeRtkit() {
        _stop = true;
        _thread.join();
    }
    bool ready() const { return _ready > 0; }
    // The thread and priority asked for last (0 before).
    uint64_t thread() const { return _askedThread; }
    uint32_t priority() const { return _askedPriority; }

private:
    void run(const std::string& address) {
        DBusError error;
        dbus_error_init(&error);
        DBusConnection* bus = dbus_connection_open_private(address.c_str(), &error);
        const bool named = bus && dbus_bus_register(bus, &error) &&
                           dbus_bus_request_name(bus, kRtkit, DBUS_NAME_FLAG_DO_NOT_QUEUE, &error) ==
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
                answer(bus, message);
                dbus_message_unref(message);
            }
        }
        if (bus) {
            dbus_connection_close(bus);
            dbus_connection_unref(bus);
        }
    }

    void answer(DBusConnection* bus, DBusMessage* call) {
        if (dbus_message_get_type(call) != DBUS_MESSAGE_TYPE_METHOD_CALL) return;
        DBusMessage* reply = nullptr;
        if (dbus_message_is_method_call(call, "org.freedesktop.DBus.Properties", "Get")) {
            const char *interface = nullptr, *property = nullptr;
            dbus_message_get_args(call, nullptr, DBUS_TYPE_STRING, &interface, DBUS_TYPE_STRING, &property,
                                  DBUS_TYPE_INVALID);
            reply = dbus_message_new_method_return(call);
            DBusMessageIter it, variant;
            dbus_message_iter_init_append(reply, &it);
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
        } else if (dbus_message_is_method_call(call, kRtkit, "MakeThreadRealtime")) {
            dbus_uint64_t thread = 0;
            dbus_uint32_t priority = 0;
            dbus_message_get_args(call, nullptr, DBUS_TYPE_UINT64, &thread, DBUS_TYPE_UINT32, &priority,
                                  DBUS_TYPE_INVALID);
            _askedThread = thread;
            _askedPriority = priority;
            reply = _grants ? dbus_message_new_method_return(call)
                            : dbus_message_new_error(call, DBUS_ERROR_ACCESS_DENIED, "Operation not permitted");
        } else {
            reply = dbus_message_new_error(call, DBUS_ERROR_UNKNOWN_METHOD, "no such method");
        }
        dbus_connection_send(bus, reply, nullptr);
        dbus_connection_flush(bus);
        dbus_message_unref(reply);
    }

    const bool _grants;
    std::mutex _mutex;
    std::condition_variable _changed;
    int _ready = 0;
    std::atomic<bool> _stop{false};
    std::atomic<uint64_t> _askedThread{0};
    std::atomic<uint32_t> _askedPriority{0};
    std::thread _thread;
};

TEST(RealtimeSchedulingTest, TheSoundThreadAsksRtkitOnTheBus) {
    if (::access("/usr/bin/dbus-daemon", X_OK) != 0) GTEST_SKIP() << "no dbus-daemon (the package dbus-daemon)";
    TempFolder folder;
    const std::string address = "unix:path=" + folder / "bus";
    ChildProcess daemon("/usr/bin/dbus-daemon",
                        std::vector<std::string>{"--session", "--nofork", "--address=" + address, "--print-address"},
                        std::vector<std::string>{});
    ASSERT_TRUE(daemon.waitForLine("unix:", std::chrono::seconds(30))) << daemon.output();

    const pid_t thread = currentThreadId();
    const struct {
        const char* name;
        bool rtkit, grants;
        std::string bus;
        const char* reason;  // empty: granted
    } cases[] = {
        {"rtkit grants", true, true, address, ""},
        {"rtkit refuses", true, false, address, "rtkit refused: Operation not permitted"},
        {"no rtkit on the bus", false, false, address, "rtkit does not answer on the system bus"},
        {"no bus", false, false, "unix:path=" + folder / "no-bus", "no system bus: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<FakeRtkit> rtkit;
        if (c.rtkit) {
            rtkit = std::make_unique<FakeRtkit>(address, c.grants);
            ASSERT_TRUE(rtkit->ready());
        }
        const RealtimeGrant grant = requestRealtimeScheduling(thread, 10, c.bus);
        EXPECT_EQ(grant.granted, *c.reason == '\0') << grant.reason;
        EXPECT_EQ(grant.reason.rfind(c.reason, 0), 0u) << grant.reason;
        if (!rtkit) continue;
        // The lower of the priority wanted and rtkit's limit, for this
        // thread, once the process's limit allows what rtkit asks.
        EXPECT_EQ(rtkit->thread(), static_cast<uint64_t>(thread));
        EXPECT_EQ(rtkit->priority(), static_cast<uint32_t>(kMaxPriority));
        struct rlimit limit;
        ASSERT_EQ(::getrlimit(RLIMIT_RTTIME, &limit), 0);
        EXPECT_LE(limit.rlim_max, static_cast<rlim_t>(kMaxRealtimeUsec));
        if (grant.granted) {
            EXPECT_EQ(grant.priority, kMaxPriority);
        }
    }
}

// A process the kernel lets set round-robin scheduling itself (a real-time
// priority limit of its own, or privileges) makes its sound thread real-time
// without rtkit, for itself only (children start at normal priority);
// otherwise the thread is left as it was.
TEST(RealtimeSchedulingTest, AProcessAllowedRealTimeSetsItItself) {
    std::atomic<pid_t> probeId{0};
    std::thread probe([&probeId] {
        probeId = currentThreadId();
        struct sched_param param{};
        param.sched_priority = 1;
        if (::sched_setscheduler(0, SCHED_RR, &param) != 0) probeId = -1;
    });
    probe.join();
    const bool allowed = probeId > 0;

    int policy = -1;
    std::thread sound([&policy] {
        makeSoundThreadRealtime(currentThreadId(), "the test's sound thread");
        policy = ::sched_getscheduler(0);
    });
    sound.join();
    EXPECT_EQ(policy, allowed ? SCHED_RR | SCHED_RESET_ON_FORK : SCHED_OTHER);
}

}  // namespace
}  // namespace ge::test
