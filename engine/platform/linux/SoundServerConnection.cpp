/*
 * Takes one libpulse context through connecting, ready, lost and retried, and passes each step on
 * to the registered clients. shared() makes the connection once, and start() sleeps in waitFor()
 * until the context is ready or dropped. From then on libpulse's thread leads: onContextState()
 * calls becameReady() or failed(), and after a loss failed() arms a timer whose callback runs
 * connectContext() again. The context, the client list and the ready flags are guarded by the
 * main-loop lock, which libpulse holds while it runs callbacks; s_mutex guards only the statics.
 */
#include "platform/linux/SoundServerConnection.h"

#include <algorithm>

#include "base/Log.h"

namespace ge {

namespace {

constexpr pa_usec_t kConnectTimeout = 5 * PA_USEC_PER_SEC;
constexpr pa_usec_t kFirstRetry = PA_USEC_PER_SEC / 5;
constexpr pa_usec_t kLongestRetry = 5 * PA_USEC_PER_SEC;

// The connection once made stays allocated for the whole process (inert
// after shutdown), so that a pointer to it never dangles.
std::mutex s_mutex;
SoundServerConnection* s_connection = nullptr;
bool s_tried = false;
bool s_ended = false;
std::string s_error;

// Turns a delay into the absolute wall-clock time that time_new expects. The caller owns the event
// and gives it back with time_free, even after it has fired.
pa_time_event* newTimer(pa_mainloop_api* api, pa_usec_t after, pa_time_event_cb_t callback, void* data) {
    struct timeval when;
    pa_timeval_add(pa_gettimeofday(&when), after);
    return api->time_new(api, &when, callback, data);
}

}  // namespace

void PendingOperations::add(pa_operation* operation) {
    // The test also releases: a finished operation loses the list's reference just before it is
    // dropped. remove_if tests each element once, so none is released twice.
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
        // Cancelling keeps the callback from running later with a departed client's data; a
        // finished operation only needs its reference released.
        if (pa_operation_get_state(op) == PA_OPERATION_RUNNING) pa_operation_cancel(op);
        pa_operation_unref(op);
    }
    _operations.clear();
}

SoundServerConnection* SoundServerConnection::shared(std::string* error) {
    std::lock_guard<std::mutex> lock(s_mutex);
    if (!s_tried) {
        // Set before the attempt, so a failed start is not repeated: later callers get null and
        // the reason kept in s_error. The mutex stays held during the wait, so other threads
        // calling meanwhile block until the outcome is known.
        s_tried = true;
        auto* connection = new SoundServerConnection();
        if (connection->start(&s_error)) {
            s_connection = connection;
        } else {
            delete connection;
        }
    }
    if (s_ended) {
        if (error) *error = "the sound server's connection has ended";
        return nullptr;
    }
    if (!s_connection && error) *error = s_error;
    return s_connection;
}

void SoundServerConnection::shutdown() {
    std::lock_guard<std::mutex> lock(s_mutex);
    // Keeps shared() from starting a connection when shutdown comes before its first call.
    s_tried = true;
    s_ended = true;
    if (s_connection) s_connection->stop();
}

SoundServerConnection::~SoundServerConnection() {
    stop();
    if (_loop) pa_threaded_mainloop_free(_loop);
}

SoundServerConnection::Lock::Lock(SoundServerConnection* connection) : _connection(connection) {
    // A null connection, which shared() may return, makes the lock do nothing.
    if (_connection && _connection->_loop) pa_threaded_mainloop_lock(_connection->_loop);
}

SoundServerConnection::Lock::~Lock() {
    if (_connection && _connection->_loop) pa_threaded_mainloop_unlock(_connection->_loop);
}

pa_mainloop_api* SoundServerConnection::api() const { return _loop ? pa_threaded_mainloop_get_api(_loop) : nullptr; }

bool SoundServerConnection::start(std::string* error) {
    _loop = pa_threaded_mainloop_new();
    if (!_loop) {
        *error = "no libpulse main loop";
        return false;
    }
    if (pa_threaded_mainloop_start(_loop) < 0) {
        pa_threaded_mainloop_free(_loop);
        // Cleared so that the destructor neither stops nor frees the loop a second time.
        _loop = nullptr;
        *error = "the libpulse thread did not start";
        return false;
    }
    Lock lock(this);
    // failed() clears _context, which ends the wait early: a refused connection does not cost the
    // full five seconds.
    if (connectContext()) waitFor([this] { return _ready || !_context; }, kConnectTimeout);
    if (_ready) return true;
    *error = _context ? "the sound server did not answer in time" : _lastError;
    return false;
}

void SoundServerConnection::stop() {
    if (!_loop || _stopped) return;
    _stopped = true;
    {
        Lock lock(this);
        std::vector<SoundServerClient*> clients;
        // With the list emptied first, a client calling removeClient() from serverLost() does not
        // disturb the vector being walked.
        clients.swap(_clients);
        if (_ready) {
            _ready = false;
            for (SoundServerClient* client : clients) client->serverLost();
        }
        if (_reconnectTimer) api()->time_free(_reconnectTimer);
        _reconnectTimer = nullptr;
        _everReady = false;  // no reconnecting from here on
        dropContext();
    }
    // Has to come after the lock is released: this call waits for the thread to end, and the
    // thread needs the lock to get there.
    pa_threaded_mainloop_stop(_loop);
    // The loop itself stays: a lock taken later on finds it, idle.
}

bool SoundServerConnection::connectContext() {
    // The name and the other properties of the client come from the
    // environment (PULSE_PROP_*), else from the executable.
    _context = pa_context_new(api(), nullptr);
    if (!_context) {
        _lastError = "no libpulse context";
        return false;
    }
    pa_context_set_state_callback(_context, onContextState, this);
    pa_context_set_subscribe_callback(_context, onEvent, this);
    // The state callback can run inside pa_context_connect, where failed() sets _context to null.
    // The copy lets the test below notice that and not fail the same attempt twice.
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
    // The callbacks go first, because disconnecting changes the state and would otherwise call
    // failed() from within this teardown.
    pa_context_set_state_callback(_context, nullptr, nullptr);
    pa_context_set_subscribe_callback(_context, nullptr, nullptr);
    pa_context_disconnect(_context);
    pa_context_unref(_context);
    _context = nullptr;
}

void SoundServerConnection::scheduleReconnect() {
    if (_reconnectTimer) return;
    // Successive failures wait 0.2, 0.4, 0.8, 1.6 and 3.2 seconds; the next doubling, 6.4, is cut
    // to 5 and stays there until becameReady() resets the pause to zero.
    _backoff = _backoff ? std::min(_backoff * 2, kLongestRetry) : kFirstRetry;
    _reconnectTimer = newTimer(api(), _backoff, onReconnectTimer, this);
}

void SoundServerConnection::onReconnectTimer(pa_mainloop_api* api, pa_time_event* event, const struct timeval*,
                                             void* data) {
    auto* self = static_cast<SoundServerConnection*>(data);
    api->time_free(event);
    // Must be null before connecting: if the attempt fails at once, scheduleReconnect() would take
    // the old timer for a pending one and arm nothing.
    self->_reconnectTimer = nullptr;
    self->connectContext();
}

void SoundServerConnection::becameReady() {
    if (_everReady) log("audio: connected to the sound server again");
    _ready = true;
    _everReady = true;
    _backoff = 0;
    const auto mask = static_cast<pa_subscription_mask_t>(PA_SUBSCRIPTION_MASK_SINK | PA_SUBSCRIPTION_MASK_SINK_INPUT |
                                                          PA_SUBSCRIPTION_MASK_SERVER);
    pa_operation_unref(pa_context_subscribe(_context, mask, nullptr, nullptr));
    // Walks a copy, since a client may add or remove others from its call. One added meanwhile is
    // told by addClient(), as _ready is already set, and is not in the copy, so it hears once.
    const std::vector<SoundServerClient*> clients = _clients;
    for (SoundServerClient* client : clients) client->serverConnected(_context);
    signal();
}

void SoundServerConnection::failed() {
    const bool wasReady = _ready;
    // Cleared before the clients are told, so context() gives them null and a client added during
    // the calls waits for the next becameReady().
    _ready = false;
    // Read while the context still exists; dropContext() below discards it along with its error
    // code.
    _lastError = _context ? pa_strerror(pa_context_errno(_context)) : "no libpulse context";
    if (wasReady) {
        log("audio: lost the sound server (%s); connecting again", _lastError.c_str());
        const std::vector<SoundServerClient*> clients = _clients;
        for (SoundServerClient* client : clients) client->serverLost();
    }
    dropContext();
    // A server that never answered is not waited for.
    if (_everReady) scheduleReconnect();
    signal();
}

void SoundServerConnection::onContextState(pa_context* context, void* data) {
    auto* self = static_cast<SoundServerConnection*>(data);
    if (context != self->_context) return;
    const pa_context_state_t state = pa_context_get_state(context);
    // The stages between connecting and ready count as good and are passed over; only a failed or
    // terminated context reaches failed().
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
    if (_ready) client->serverConnected(_context);
}

void SoundServerConnection::removeClient(SoundServerClient* client) {
    _clients.erase(std::remove(_clients.begin(), _clients.end(), client), _clients.end());
}

void SoundServerConnection::onWaitTimer(pa_mainloop_api*, pa_time_event*, const struct timeval*, void* data) {
    auto* self = static_cast<SoundServerConnection*>(data);
    self->_waitTimedOut = true;
    self->signal();
}

bool SoundServerConnection::waitFor(const std::function<bool()>& done, pa_usec_t timeoutUsec) {
    _waitTimedOut = false;
    pa_time_event* timer = newTimer(api(), timeoutUsec, onWaitTimer, this);
    bool ok = false;
    for (;;) {
        // Tested before the time-out, so a condition met just as the time runs out still counts as
        // success. Each signal wakes the waiter whatever its cause, hence the loop; the wait gives
        // up the lock while it sleeps.
        if (done()) {
            ok = true;
            break;
        }
        if (_waitTimedOut) break;
        pa_threaded_mainloop_wait(_loop);
    }
    api()->time_free(timer);
    return ok;
}

void SoundServerConnection::signal() { pa_threaded_mainloop_signal(_loop, 0); }

}  // namespace ge
