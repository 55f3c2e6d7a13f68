#pragma once
// The process's connections to the desktop's sound server (PulseAudio, or
// PipeWire's PulseAudio server), each on a libpulse thread of its own:
// - the streams' connection carries the game's streams and nothing else (no
//   subscription, no introspection): its thread renders the sound, and asks
//   for real-time priority, on a task of its own, once a stream plays;
// - the monitor's connection, at normal priority, carries the rest: the
//   audio session's reading of the server's state, the server's events and
//   every query about outputs and streams.
// Each carries the game's identity (application.name, id and icon name) as
// libpulse properties of its own, never through the environment.
//
// The connection never gives up: when no server answers at the start (a
// game started before the desktop's sound server, at login), or when the
// server goes (restarted, crashed), it tries again with a growing pause (a
// fifth of a second, doubling up to five seconds); clients hear of the loss
// and of every connection made. Meanwhile it watches where a server's socket
// appears (ServerSocketWatch) and tries at once when one does; while a
// server is connected that watch is closed, so nothing piles up for it.
//
// Clients hold the connection they use (shared ownership): one that ended
// (at the application's end) stays inert for those that still hold it, and
// its loop, thread, pipes and sockets go back to the system with the last
// of them.
//
// Included by the Linux layer's sources only.
#include <pulse/pulseaudio.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace ge {

class RealtimeRequest;
class ServerSocketWatch;

// What uses the connection. Its calls come on libpulse's thread (or on the
// thread that adds it) with the connection locked.
class SoundServerClient {
public:
    virtual ~SoundServerClient() = default;
    // The context is ready and subscribed to sinks, streams and the server.
    virtual void serverConnected(pa_context* context) = 0;
    // The context is gone; whatever the client made on it is gone with it.
    virtual void serverLost() = 0;
    // A subscription event of the server.
    virtual void serverEvent(pa_subscription_event_type_t, uint32_t) {}
    // No server answered the try that clients wait for before using a
    // device of their own (see awaited()); tries go on.
    virtual void serverAbsent() {}
    // A server's socket appeared (a server is starting): the connection
    // tries it at once, and clients close the devices of their own, so that
    // the server can have the sound card.
    virtual void serverExpected() {}
};

// Operations a client has running on the connection: the client cancels
// them when it goes, so no answer reaches it afterwards. With the lock held.
class PendingOperations {
public:
    ~PendingOperations() { cancelAll(); }
    // Keeps the operation (null is skipped) and lets go of finished ones.
    void add(pa_operation* operation);
    void cancelAll();

private:
    std::vector<pa_operation*> _operations;
};

class SoundServerConnection {
public:
    enum class Purpose { Streams, Monitor };

    // The connection for `purpose`, made by the first call for it (the first
    // after a shutdown), which waits for nobody: the first try is under way
    // when it returns, and the connection goes on looking for a server as
    // long as there is none. Null only when libpulse's thread cannot start.
    static std::shared_ptr<SoundServerConnection> shared(Purpose purpose);
    // Ends both connections and their threads, at the application's end:
    // the real-time request first, while the thread it names still runs;
    // then clients are told of the loss, and those that hold one keep an
    // inert one, freed when the last of them lets go. Main thread, with no
    // lock held.
    static void shutdown();

    // Holds the connection's lock (libpulse's main-loop lock): needed for
    // every libpulse call outside the clients' calls.
    class Lock {
    public:
        explicit Lock(SoundServerConnection* connection);
        ~Lock();
        Lock(const Lock&) = delete;
        Lock& operator=(const Lock&) = delete;

    private:
        SoundServerConnection* _connection;
    };

    // With the lock held. Adding tells the client serverConnected at once
    // when the context is ready; removing stops every call to it, the tasks
    // it posted included.
    void addClient(SoundServerClient* client);
    void removeClient(SoundServerClient* client);
    // With the lock held: the ready context, or null while there is none.
    pa_context* context() const { return _ready ? _context : nullptr; }
    // With the lock held: whether a server was ever connected, and why there
    // is no connection now (empty while connected).
    bool everConnected() const { return _everReady; }
    std::string problem() const { return _ready ? std::string() : _lastError; }
    // With the lock held: a try is under way whose outcome clients wait for
    // before they use a device of their own (the first one at the start, or
    // the tries after a server's socket appeared): it ends connected, or with
    // serverAbsent once it failed (the first try) or five seconds went by.
    bool awaited() const { return _awaited; }
    pa_mainloop_api* api() const;

    // Any thread, without the lock (it waits for nobody): `task` runs soon
    // on libpulse's thread with the lock held, unless `owner` (a client, or
    // null for none) has been removed by then.
    void post(SoundServerClient* owner, std::function<void()> task);

    // With the lock held, not on libpulse's thread: waits until `done` or
    // `timeoutUsec` has passed; true when `done`. Clients call signal()
    // when what a waiter waits for may have happened.
    bool waitFor(const std::function<bool()>& done, pa_usec_t timeoutUsec);
    void signal();

    // On libpulse's thread of the streams' connection: a stream renders.
    // The first time, the thread's real-time priority is asked for on a task
    // of its own (see RealtimeScheduling.h); nothing waits for it.
    void streamRuns();

    ~SoundServerConnection();
    SoundServerConnection(const SoundServerConnection&) = delete;
    SoundServerConnection& operator=(const SoundServerConnection&) = delete;

private:
    struct Task {
        SoundServerClient* owner;
        std::function<void()> run;
    };

    explicit SoundServerConnection(Purpose purpose);
    bool start();
    void stop();
    // With the lock held: a new context, connecting.
    bool connectContext();
    void dropContext();
    void scheduleReconnect();
    void becameReady();
    void failed();
    // The try that clients wait for begins, or ends (without a server:
    // they hear serverAbsent).
    void beginAwaited();
    void endAwaited(bool absent);
    void socketAppeared();
    // The watch exists only while no server is connected: made again at a
    // loss, closed once one is connected.
    void watchSockets(bool watch);
    void runPosted();

    static void onContextState(pa_context* context, void* data);
    static void onEvent(pa_context* context, pa_subscription_event_type_t type, uint32_t index, void* data);
    static void onReconnectTimer(pa_mainloop_api*, pa_time_event*, const struct timeval*, void* data);
    static void onAwaitedTimer(pa_mainloop_api*, pa_time_event*, const struct timeval*, void* data);
    static void onWaitTimer(pa_mainloop_api*, pa_time_event*, const struct timeval*, void* data);
    static void onPosted(pa_mainloop_api*, pa_io_event*, int fd, pa_io_event_flags_t, void* data);
    static void onSocketWatch(pa_mainloop_api*, pa_io_event*, int fd, pa_io_event_flags_t, void* data);

    const Purpose _purpose;
    pa_threaded_mainloop* _loop = nullptr;
    pa_context* _context = nullptr;
    pa_proplist* _properties = nullptr;
    pa_time_event* _reconnectTimer = nullptr;
    pa_time_event* _awaitedTimer = nullptr;
    bool _awaited = false;
    // The try awaited began with a socket that appeared: failures are the
    // server still starting.
    bool _awaitedSocket = false;
    std::unique_ptr<ServerSocketWatch> _socketWatch;
    pa_io_event* _socketEvent = nullptr;
    bool _ready = false;
    bool _everReady = false;
    // Set once, by stop(); read without a lock.
    std::atomic<bool> _stopped{false};
    std::string _lastError = "not connected yet";
    pa_usec_t _backoff = 0;
    std::vector<SoundServerClient*> _clients;

    // What other threads post: an eventfd the loop watches, and the tasks.
    int _postFd = -1;
    pa_io_event* _postEvent = nullptr;
    std::mutex _postMutex;
    std::vector<Task> _posted;

    // The real-time request for the loop's thread, once a stream ran: made
    // on that thread, ended by stop() before the thread (under a lock of its
    // own, so that no lock of the loop is needed to end it).
    std::atomic<bool> _realtimeAsked{false};
    std::mutex _realtimeMutex;
    std::unique_ptr<RealtimeRequest> _realtime;
};

}  // namespace ge
