#pragma once
// The process's one connection to the desktop's sound server (PulseAudio, or
// PipeWire's PulseAudio server), on libpulse's own thread: the audio session
// reads the server's state through it and the game's sound plays through it.
// A connection made once is kept: when the server goes (restarted, crashed)
// the clients hear of the loss and the connection is made again with a
// growing pause between tries (a fifth of a second, doubling up to five
// seconds); when it is back every client hears that it is connected again.
// Without a server at the start there is no connection for the whole run.
//
// Included by the Linux layer's sources only.
#include <pulse/pulseaudio.h>

#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace ge {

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
    // The connection, made by the first call (which waits up to five seconds
    // for the server to answer; later calls do not wait). Null when no server
    // answered then, or after shutdown(); `error` receives the reason.
    static SoundServerConnection* shared(std::string* error = nullptr);
    // Ends the connection and its thread for good; clients are told of the
    // loss first. Main thread, with no lock held.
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
    // when the context is ready; removing stops every call to it.
    void addClient(SoundServerClient* client);
    void removeClient(SoundServerClient* client);
    // With the lock held: the ready context, or null while reconnecting.
    pa_context* context() const { return _ready ? _context : nullptr; }
    pa_mainloop_api* api() const;

    // With the lock held, not on libpulse's thread: waits until `done` or
    // `timeoutUsec` has passed; true when `done`. Clients call signal()
    // when what a waiter waits for may have happened.
    bool waitFor(const std::function<bool()>& done, pa_usec_t timeoutUsec);
    void signal();

    ~SoundServerConnection();
    SoundServerConnection(const SoundServerConnection&) = delete;
    SoundServerConnection& operator=(const SoundServerConnection&) = delete;

private:
    SoundServerConnection() = default;
    bool start(std::string* error);
    void stop();
    // With the lock held: a new context, connecting.
    bool connectContext();
    void dropContext();
    void scheduleReconnect();
    void becameReady();
    void failed();

    static void onContextState(pa_context* context, void* data);
    static void onEvent(pa_context* context, pa_subscription_event_type_t type, uint32_t index, void* data);
    static void onReconnectTimer(pa_mainloop_api*, pa_time_event*, const struct timeval*, void* data);
    static void onWaitTimer(pa_mainloop_api*, pa_time_event*, const struct timeval*, void* data);

    pa_threaded_mainloop* _loop = nullptr;
    pa_context* _context = nullptr;
    pa_time_event* _reconnectTimer = nullptr;
    bool _ready = false;
    bool _everReady = false;
    bool _waitTimedOut = false;
    bool _stopped = false;
    std::string _lastError;
    pa_usec_t _backoff = 0;
    std::vector<SoundServerClient*> _clients;
};

}  // namespace ge
