/*
 * Runs a libpulse threaded main loop for each purpose and keeps a context connected on it, trying
 * again until it is stopped. A context's state leads to becameReady or failed; failed drops the
 * context, watches for sockets and sets a retry timer, and the timer or a new socket starts the
 * next try. Clients hear of each turn with the loop's lock held. Other threads take Lock before
 * they touch this state, or hand a task over with post. After stop, a connection does not start
 * again; shared makes a new one.
 */
#include "platform/linux/sound/server/SoundServerConnection.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <memory>

#include "base/Log.h"
#include "platform/linux/sound/AudioEnvironment.h"
#include "platform/linux/sound/RealtimeHandOff.h"
#include "platform/linux/sound/RealtimeScheduling.h"
#include "platform/linux/sound/server/ServerSocketWatch.h"

namespace ge {

namespace {

// How long clients wait for a try before they use a device of their own.
constexpr pa_usec_t kAwaitedTimeout = 5 * PA_USEC_PER_SEC;
// Doubling from here gives pauses of 0.2, 0.4, 0.8, 1.6 and 3.2 seconds; the next would be 6.4,
// and is cut to 5.
constexpr pa_usec_t kFirstRetry = PA_USEC_PER_SEC / 5;
constexpr pa_usec_t kLongestRetry = 5 * PA_USEC_PER_SEC;

// The application's connections, one for each purpose (never destroyed:
// one that lives to the process's exit is left to it).
std::mutex s_connectionMutex;
std::shared_ptr<SoundServerConnection>* s_connections = new std::shared_ptr<SoundServerConnection>[2];
bool s_connectionTried[2] = {false, false};

// time_new takes a point in time and not a span, so the delay is added to the present time.
// Whoever holds the event frees it.
pa_time_event* newTimer(pa_mainloop_api* api, pa_usec_t after, pa_time_event_cb_t callback, void* data) {
    struct timeval when;
    pa_timeval_add(pa_gettimeofday(&when), after);
    return api->time_new(api, &when, callback, data);
}

// The game's identity as the properties of its client.
pa_proplist* identityProperties() {
    pa_proplist* properties = pa_proplist_new();
    const AudioIdentity identity = audioIdentity();
    if (!identity.name.empty()) pa_proplist_sets(properties, PA_PROP_APPLICATION_NAME, identity.name.c_str());
    if (!identity.id.empty()) pa_proplist_sets(properties, PA_PROP_APPLICATION_ID, identity.id.c_str());
    if (!identity.iconName.empty())
        pa_proplist_sets(properties, PA_PROP_APPLICATION_ICON_NAME, identity.iconName.c_str());
    return properties;
}

}  // namespace

// Takes over the caller's reference. Finished operations are released here, at the next add, so
// the list does not grow with each request; a null operation only clears those out.
void PendingOperations::add(pa_operation* operation) {
    auto finished = [](pa_operation* op) {
        if (pa_operation_get_state(op) == PA_OPERATION_RUNNING) return false;
        pa_operation_unref(op);
        return true;
    };
    _operations.erase(std::remove_if(_operations.begin(), _operations.end(), finished), _operations.end());
    if (operation) _operations.push_back(operation);
}

void PendingOperations::cancelAll() {
    for (pa_operation* op : _operations) {
        if (pa_operation_get_state(op) == PA_OPERATION_RUNNING) pa_operation_cancel(op);
        pa_operation_unref(op);
    }
    _operations.clear();
}

std::shared_ptr<SoundServerConnection> SoundServerConnection::shared(Purpose purpose) {
    const size_t which = purpose == Purpose::Streams ? 0 : 1;
    std::lock_guard<std::mutex> lock(s_connectionMutex);
    if (!s_connectionTried[which]) {
        // Set before the start, so that a start that failed is not repeated at each call: null is
        // returned until shutdown clears the flag.
        s_connectionTried[which] = true;
        std::shared_ptr<SoundServerConnection> connection(new SoundServerConnection(purpose));
        if (connection->start()) s_connections[which] = std::move(connection);
    }
    return s_connections[which];
}

void SoundServerConnection::shutdown() {
    // Swapped out under the mutex but stopped without it: stop waits for the loop's thread, which
    // could itself be waiting for this mutex in shared.
    std::shared_ptr<SoundServerConnection> ended[2];
    {
        std::lock_guard<std::mutex> lock(s_connectionMutex);
        for (size_t which = 0; which < 2; ++which) {
            s_connectionTried[which] = false;
            ended[which].swap(s_connections[which]);
        }
    }
    // Each is freed here, or by the last client that still holds it.
    for (const auto& connection : ended) {
        if (connection) connection->stop();
    }
}

SoundServerConnection::SoundServerConnection(Purpose purpose) : _purpose(purpose) {}

SoundServerConnection::~SoundServerConnection() {
    // After a start that failed for want of a loop, stop returns at once, and the descriptor is
    // closed below instead.
    stop();
    if (_loop) pa_threaded_mainloop_free(_loop);
    if (_properties) pa_proplist_free(_properties);
    if (_postFd >= 0) ::close(_postFd);
}

// Does nothing when there is no loop. Not for the loop's own thread, where libpulse asserts
// against locking; its callbacks hold the lock already.
SoundServerConnection::Lock::Lock(SoundServerConnection* connection) : _connection(connection) {
    if (_connection && _connection->_loop) pa_threaded_mainloop_lock(_connection->_loop);
}

SoundServerConnection::Lock::~Lock() {
    if (_connection && _connection->_loop) pa_threaded_mainloop_unlock(_connection->_loop);
}

pa_mainloop_api* SoundServerConnection::api() const { return _loop ? pa_threaded_mainloop_get_api(_loop) : nullptr; }

bool SoundServerConnection::start() {
    _postFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    _loop = pa_threaded_mainloop_new();
    if (!_loop || _postFd < 0) {
        log("audio: no libpulse main loop; the game's sound stays off the sound server");
        return false;
    }
    if (pa_threaded_mainloop_start(_loop) < 0) {
        pa_threaded_mainloop_free(_loop);
        _loop = nullptr;
        log("audio: libpulse's thread did not start; the game's sound stays off the sound server");
        return false;
    }
    _properties = identityProperties();
    // The loop's threads say what happens through it.
    startHandOff();
    // The loop's thread runs by now, so its events and the context are set up under its lock.
    Lock lock(this);
    _postEvent = api()->io_new(api(), _postFd, PA_IO_EVENT_INPUT, onPosted, this);
    watchSockets(true);
    beginAwaited();
    // The result does not matter here: a failed try has set the retry timer, and a connection
    // without a server still counts as started.
    connectContext();
    return true;
}

void SoundServerConnection::stop() {
    // The exchange lets one caller through. From here on the flag also keeps scheduleReconnect,
    // beginAwaited and watchSockets from setting up anything new.
    if (!_loop || _stopped.exchange(true)) return;
    // The real-time request ends first, while the thread it names still
    // runs: no request goes out for a thread that has ended.
    std::unique_ptr<RealtimeRequest> request;
    {
        std::lock_guard<std::mutex> lock(_realtimeMutex);
        request.swap(_realtime);
    }
    request.reset();
    {
        Lock lock(this);
        std::vector<SoundServerClient*> clients;
        clients.swap(_clients);
        if (_ready) {
            _ready = false;
            for (SoundServerClient* client : clients) client->serverLost();
        }
        if (_reconnectTimer) api()->time_free(_reconnectTimer);
        _reconnectTimer = nullptr;
        if (_awaitedTimer) api()->time_free(_awaitedTimer);
        _awaitedTimer = nullptr;
        _awaited = false;
        if (_postEvent) api()->io_free(_postEvent);
        _postEvent = nullptr;
        watchSockets(false);
        dropContext();
    }
    // The loop itself goes with the connection (a lock taken later finds it
    // idle).
    pa_threaded_mainloop_stop(_loop);
    std::lock_guard<std::mutex> lock(_postMutex);
    // Tasks that have not run are dropped, and the -1 below turns later posts away. The mutex
    // keeps a post from writing to a descriptor closed under it.
    _posted.clear();
    ::close(_postFd);
    _postFd = -1;
}

void SoundServerConnection::streamRuns() {
    // Runs on the thread that is to become real-time, as the request names the current thread.
    // Once it has been asked, a call costs one atomic read.
    if (_purpose != Purpose::Streams || _realtimeAsked.load(std::memory_order_relaxed)) return;
    // Once, before the thread is real-time.
    std::lock_guard<std::mutex> lock(_realtimeMutex);
    // stop sets _stopped before it takes this mutex. So either the flag is seen here and no
    // request is made, or stop finds the request and ends it.
    if (_realtimeAsked.exchange(true) || _stopped) return;
    prepareRealtimeThread();
    _realtime = std::make_unique<RealtimeRequest>(currentThreadId(), "the sound thread");
}

bool SoundServerConnection::connectContext() {
    _context = pa_context_new_with_proplist(api(), nullptr, _properties);
    if (!_context) {
        _lastError = "no libpulse context";
        scheduleReconnect();
        return false;
    }
    pa_context_set_state_callback(_context, onContextState, this);
    pa_context_set_subscribe_callback(_context, onEvent, this);
    // The connect may run the state callback before it returns, and failed then clears _context.
    // The copy tells the two cases apart, so that one failure is not handled twice.
    pa_context* context = _context;
    if (pa_context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
        // Unless its state callback has failed it already.
        if (_context == context) failed();
        return false;
    }
    return true;
}

void SoundServerConnection::dropContext() {
    if (!_context) return;
    // The callbacks go first, or the disconnect would report a terminated context and lead back
    // into failed.
    pa_context_set_state_callback(_context, nullptr, nullptr);
    pa_context_set_subscribe_callback(_context, nullptr, nullptr);
    pa_context_disconnect(_context);
    pa_context_unref(_context);
    _context = nullptr;
}

void SoundServerConnection::scheduleReconnect() {
    // One timer at a time; the test comes before the doubling, so a second call does not lengthen
    // the pause.
    if (_reconnectTimer || _stopped) return;
    _backoff = _backoff ? std::min(_backoff * 2, kLongestRetry) : kFirstRetry;
    _reconnectTimer = newTimer(api(), _backoff, onReconnectTimer, this);
}

void SoundServerConnection::onReconnectTimer(pa_mainloop_api* api, pa_time_event* event, const struct timeval*,
                                             void* data) {
    auto* self = static_cast<SoundServerConnection*>(data);
    api->time_free(event);
    // Cleared at once, since socketAppeared frees whatever timer it still finds here.
    self->_reconnectTimer = nullptr;
    // A socket that appeared meanwhile is news first: the clients' devices
    // close before the try.
    if (self->_socketWatch && self->_socketWatch->socketAppeared()) return self->socketAppeared();
    self->connectContext();
}

void SoundServerConnection::beginAwaited() {
    // A wait under way keeps its timer: a socket that appears three seconds into it leaves two
    // seconds, not five.
    if (_awaited || _stopped) return;
    _awaited = true;
    _awaitedTimer = newTimer(api(), kAwaitedTimeout, onAwaitedTimer, this);
}

void SoundServerConnection::endAwaited(bool absent) {
    if (!_awaited) return;
    _awaited = false;
    _awaitedSocket = false;
    if (_awaitedTimer) api()->time_free(_awaitedTimer);
    _awaitedTimer = nullptr;
    if (!absent) return;
    // A copy, because a client may add or remove clients while it is told; the search below skips
    // those removed meanwhile.
    const std::vector<SoundServerClient*> clients = _clients;
    for (SoundServerClient* client : clients) {
        if (std::find(_clients.begin(), _clients.end(), client) != _clients.end()) client->serverAbsent();
    }
}

void SoundServerConnection::onAwaitedTimer(pa_mainloop_api* api, pa_time_event* event, const struct timeval*,
                                           void* data) {
    auto* self = static_cast<SoundServerConnection*>(data);
    api->time_free(event);
    self->_awaitedTimer = nullptr;
    // Said once, for the streams' connection (the monitor's waits alike).
    if (self->_awaited && self->_purpose == Purpose::Streams)
        handOffLog("audio: the sound server does not answer; the sound does not wait for it");
    self->endAwaited(true);
}

void SoundServerConnection::becameReady() {
    // Said once, for the monitor's connection (the streams' connects alike).
    if (_purpose == Purpose::Monitor)
        handOffLog(_everReady ? "audio: connected to the sound server again" : "audio: connected to the sound server");
    endAwaited(false);
    watchSockets(false);
    _ready = true;
    _everReady = true;
    _backoff = 0;
    _lastError.clear();
    // Only the monitor subscribes, so the streams' thread is not woken by the server's events.
    if (_purpose == Purpose::Monitor) {
        const auto mask = static_cast<pa_subscription_mask_t>(
            PA_SUBSCRIPTION_MASK_SINK | PA_SUBSCRIPTION_MASK_SINK_INPUT | PA_SUBSCRIPTION_MASK_SERVER);
        // The reference is given up at once, as nobody waits for the answer.
        pa_operation_unref(pa_context_subscribe(_context, mask, nullptr, nullptr));
    }
    const std::vector<SoundServerClient*> clients = _clients;
    for (SoundServerClient* client : clients) {
        if (std::find(_clients.begin(), _clients.end(), client) != _clients.end()) client->serverConnected(_context);
    }
    signal();
}

void SoundServerConnection::failed() {
    const bool wasReady = _ready;
    _ready = false;
    // Read before dropContext, which releases the context that holds the error.
    _lastError = _context ? pa_strerror(pa_context_errno(_context)) : "no libpulse context";
    if (wasReady) {
        if (_purpose == Purpose::Monitor)
            handOffLog("audio: lost the sound server (%s); connecting again", _lastError.c_str());
        const std::vector<SoundServerClient*> clients = _clients;
        for (SoundServerClient* client : clients) client->serverLost();
    }
    dropContext();
    watchSockets(true);
    // While this holds, each failure is followed by a try 0.2 seconds later, and the clients do
    // not hear that the server is absent. The awaited timer clears the flag, and the pauses grow
    // again.
    if (_awaitedSocket) {
        // The server that made the socket is still starting: soon again.
        _backoff = 0;
    } else {
        endAwaited(true);
    }
    scheduleReconnect();
    signal();
}

void SoundServerConnection::watchSockets(bool watch) {
    if (!watch) {
        // The event is freed before the watch, whose destructor closes the descriptor the loop
        // polls.
        if (_socketEvent) api()->io_free(_socketEvent);
        _socketEvent = nullptr;
        _socketWatch.reset();
        return;
    }
    if (_socketWatch || _stopped) return;
    _socketWatch = std::make_unique<ServerSocketWatch>();
    // Without a descriptor the retry timer alone finds the server.
    if (_socketWatch->fd() >= 0)
        _socketEvent = api()->io_new(api(), _socketWatch->fd(), PA_IO_EVENT_INPUT, onSocketWatch, this);
}

void SoundServerConnection::onSocketWatch(pa_mainloop_api*, pa_io_event*, int, pa_io_event_flags_t, void* data) {
    auto* self = static_cast<SoundServerConnection*>(data);
    if (self->_socketWatch->socketAppeared()) self->socketAppeared();
}

void SoundServerConnection::socketAppeared() {
    if (_ready || _stopped) return;
    if (_purpose == Purpose::Streams) handOffLog("audio: a sound server's socket appeared; connecting to it now");
    // Clients hear serverExpected once for each wait; during the first wait after the start, or
    // one an earlier socket began, they are not told again.
    const bool told = _awaited;
    beginAwaited();
    _awaitedSocket = true;
    if (!told) {
        const std::vector<SoundServerClient*> clients = _clients;
        for (SoundServerClient* client : clients) {
            if (std::find(_clients.begin(), _clients.end(), client) != _clients.end()) client->serverExpected();
        }
    }
    _backoff = 0;
    if (_reconnectTimer) api()->time_free(_reconnectTimer);
    _reconnectTimer = nullptr;
    // A try already under way is left to end; should it fail, _awaitedSocket brings the next one
    // soon.
    if (!_context) connectContext();
}

void SoundServerConnection::onContextState(pa_context* context, void* data) {
    auto* self = static_cast<SoundServerConnection*>(data);
    if (context != self->_context) return;
    // The states on the way (connecting, authorizing, setting the name) change nothing; failed and
    // terminated both lead to failed.
    const pa_context_state_t state = pa_context_get_state(context);
    if (state == PA_CONTEXT_READY) {
        self->becameReady();
    } else if (!PA_CONTEXT_IS_GOOD(state)) {
        self->failed();
    }
}

void SoundServerConnection::onEvent(pa_context* context, pa_subscription_event_type_t type, uint32_t index,
                                    void* data) {
    auto* self = static_cast<SoundServerConnection*>(data);
    if (context != self->_context || !self->_ready) return;
    const std::vector<SoundServerClient*> clients = self->_clients;
    for (SoundServerClient* client : clients) {
        // A client removed by an earlier one hears nothing more.
        if (std::find(self->_clients.begin(), self->_clients.end(), client) != self->_clients.end())
            client->serverEvent(type, index);
    }
}

void SoundServerConnection::addClient(SoundServerClient* client) {
    _clients.push_back(client);
    // A client that joins a ready connection is told before this returns; one that joins earlier
    // hears of it from becameReady. Needs the loop's lock.
    if (_ready) client->serverConnected(_context);
}

void SoundServerConnection::removeClient(SoundServerClient* client) {
    _clients.erase(std::remove(_clients.begin(), _clients.end(), client), _clients.end());
    std::lock_guard<std::mutex> lock(_postMutex);
    // Tasks still queued for the client go with it; those runPosted has already taken out are
    // caught by its own check.
    _posted.erase(std::remove_if(_posted.begin(), _posted.end(), [client](const Task& t) { return t.owner == client; }),
                  _posted.end());
}

// Takes only the queue's mutex, so a caller does not wait for the loop. The task runs on the
// loop's thread; one with a null owner runs whichever clients remain.
void SoundServerConnection::post(SoundServerClient* owner, std::function<void()> task) {
    std::lock_guard<std::mutex> lock(_postMutex);
    // Nothing runs it once the connection ended.
    if (_postFd < 0) return;
    _posted.push_back({owner, std::move(task)});
    const uint64_t one = 1;
    (void)!::write(_postFd, &one, sizeof one);
}

void SoundServerConnection::onPosted(pa_mainloop_api*, pa_io_event*, int fd, pa_io_event_flags_t, void* data) {
    // The counter is emptied before the queue is taken, so a task posted in between wakes the loop
    // again.
    uint64_t count = 0;
    (void)!::read(fd, &count, sizeof count);
    static_cast<SoundServerConnection*>(data)->runPosted();
}

void SoundServerConnection::runPosted() {
    std::vector<Task> tasks;
    {
        std::lock_guard<std::mutex> lock(_postMutex);
        // Swapped out so that the tasks run without the mutex: a task may post another, which runs
        // on the loop's next pass.
        tasks.swap(_posted);
    }
    for (Task& task : tasks) {
        // A task of a client removed by an earlier task does not run.
        if (task.owner && std::find(_clients.begin(), _clients.end(), task.owner) == _clients.end()) continue;
        task.run();
    }
}

namespace {
// One waiter's timer.
struct Wait {
    // Lives on the waiter's stack, so the timer that points to it must be freed before waitFor
    // returns.
    SoundServerConnection* connection;
    bool timedOut;
};
}  // namespace

void SoundServerConnection::onWaitTimer(pa_mainloop_api*, pa_time_event*, const struct timeval*, void* data) {
    auto* wait = static_cast<Wait*>(data);
    wait->timedOut = true;
    wait->connection->signal();
}

// Call with the loop's lock held, from a thread other than the loop's. Returns whether `done` came
// true within the time.
bool SoundServerConnection::waitFor(const std::function<bool()>& done, pa_usec_t timeoutUsec) {
    // An ended loop fires no timer.
    if (_stopped) return done();
    Wait wait{this, false};
    pa_time_event* timer = newTimer(api(), timeoutUsec, onWaitTimer, &wait);
    bool ok = false;
    for (;;) {
        // Tested after each wake, since a signal is meant for all waiters and says nothing of its
        // cause. It comes before the timeout, so a condition met at the last moment still counts.
        if (done()) {
            ok = true;
            break;
        }
        if (wait.timedOut) break;
        // Releases the lock while it sleeps and takes it again before it returns; otherwise the
        // loop could not run what `done` waits for.
        pa_threaded_mainloop_wait(_loop);
    }
    api()->time_free(timer);
    return ok;
}

// Wakes each thread in waitFor; the 0 means that the loop does not wait for them to accept.
void SoundServerConnection::signal() { pa_threaded_mainloop_signal(_loop, 0); }

}  // namespace ge
