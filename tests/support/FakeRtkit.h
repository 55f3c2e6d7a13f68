#pragma once
// rtkit as the tests meet it: a message bus of their own (dbus-daemon
// --session on a socket of the test's, from the package dbus-daemon), and a
// fake "org.freedesktop.RealtimeKit1" on it that grants, refuses, holds the
// request itself unanswered (a busy rtkit) until told to grant it, or never
// answers at all (a hung one). It notes the thread and priority asked for,
// and whether the one that asked has left the bus since (it gave up waiting,
// or ended), and whether the thread asked for still ran then. A held request
// it grants as rtkit does: the thread runs at round-robin priority (where
// the fake's own thread may set that) before the answer is sent.
#include <dbus/dbus.h>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "support/ChildProcess.h"

namespace ge::test {

// A dbus-daemon of the test's own at "unix:path=<folder>/bus".
class PrivateBus {
public:
    explicit PrivateBus(const std::string& folder);
    // False with the reason in failure() when the daemon did not start.
    bool running() const { return _running; }
    const std::string& failure() const { return _failure; }
    const std::string& address() const { return _address; }

private:
    std::string _address;
    std::unique_ptr<ChildProcess> _daemon;
    bool _running = false;
    std::string _failure;
};

class FakeRtkit {
public:
    static constexpr int kMaxPriority = 3;
    static constexpr int64_t kMaxRealtimeUsec = 200000;

    enum class Answer { Grants, Refuses, HoldsTheRequest, Never };

    FakeRtkit(const std::string& address, Answer answer);
    ~FakeRtkit();
    FakeRtkit(const FakeRtkit&) = delete;
    FakeRtkit& operator=(const FakeRtkit&) = delete;

    // It holds the name on the bus.
    bool ready() const { return _ready > 0; }
    // Some call reached it.
    bool asked() const { return _asked; }
    // The one that called first has left the bus since.
    bool askerGone() const { return _askerGone; }
    // When it left, the thread it asked for (named by its id) still ran.
    bool threadRanWhenAskerLeft() const { return _threadRanWhenAskerLeft; }
    // The thread and priority asked for last (0 before).
    uint64_t thread() const { return _askedThread; }
    uint32_t priority() const { return _askedPriority; }
    // Grants the request it holds (HoldsTheRequest) on its next turn.
    void grantHeld() { _grantHeld = true; }
    // The held request was granted and answered; false where the thread
    // could not be made real-time (it was refused then).
    bool granted() const { return _granted; }
    bool answeredHeld() const { return _answeredHeld; }

private:
    void run(const std::string& address);
    void answer(DBusConnection* bus, DBusMessage* call);
    void heard(DBusConnection* bus, DBusMessage* message);
    void grant(DBusConnection* bus);

    const Answer _answer;
    std::mutex _mutex;
    std::condition_variable _changed;
    int _ready = 0;
    std::atomic<bool> _stop{false};
    std::atomic<bool> _asked{false};
    std::atomic<bool> _askerGone{false};
    std::atomic<bool> _threadRanWhenAskerLeft{false};
    std::string _asker;
    std::atomic<uint64_t> _askedThread{0};
    std::atomic<uint32_t> _askedPriority{0};
    // The fake's thread alone uses the held request.
    DBusMessage* _held = nullptr;
    std::atomic<bool> _grantHeld{false};
    std::atomic<bool> _granted{false};
    std::atomic<bool> _answeredHeld{false};
    std::thread _thread;
};

}  // namespace ge::test
