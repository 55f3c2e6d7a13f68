/*
 * Folds what the server does to one stream (its mute, its own cork, its request to cork) into one
 * held flag and reports the changes. The stream's thread only stores atomics and writes to an
 * eventfd; the monitor's loop thread then runs refresh, which asks the server for the stream's
 * state, and onInfo takes the answer. Whatever changes the flag goes through update, which
 * compares it with what was told last. The readings and the server's flags are touched only with
 * the monitor's loop lock held.
 */
#include "platform/linux/sound/server/OwnStreamWatch.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdint>

namespace ge {

OwnStreamWatch::OwnStreamWatch(std::shared_ptr<SoundServerConnection> monitor, std::function<void(bool)> held)
    : _monitor(std::move(monitor)), _held(std::move(held)) {
    _wakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    SoundServerConnection::Lock lock(_monitor.get());
    if (_wakeFd >= 0) _wakeEvent = _monitor->api()->io_new(_monitor->api(), _wakeFd, PA_IO_EVENT_INPUT, onWake, this);
    // Comes last, since a connection that is ready calls serverConnected from inside addClient,
    // and so refresh, on this thread.
    _monitor->addClient(this);
}

OwnStreamWatch::~OwnStreamWatch() {
    {
        SoundServerConnection::Lock lock(_monitor.get());
        _monitor->removeClient(this);
        // A cancelled operation calls back no more, so no late onInfo reaches a destroyed watch.
        _operations.cancelAll();
        if (_wakeEvent) _monitor->api()->io_free(_wakeEvent);
        _wakeEvent = nullptr;
    }
    if (_wakeFd >= 0) ::close(_wakeFd);
}

void OwnStreamWatch::streamIs(uint32_t index) {
    _index.store(index, std::memory_order_release);
    wake();
}

void OwnStreamWatch::ownCork(bool corked, bool done) {
    _ownCork.store(corked, std::memory_order_relaxed);
    _ownCorkDone.store(done, std::memory_order_relaxed);
    // Raised after both flags and with release order, so that a thread which sees the new count
    // sees the flags stored before it.
    _corkChanges.fetch_add(1, std::memory_order_release);
    if (done) wake();
}

void OwnStreamWatch::corkRequested(bool requested) {
    _corkRequested.store(requested, std::memory_order_release);
    wake();
}

void OwnStreamWatch::wake() {
    const uint64_t one = 1;
    // An eventfd adds its writes up: several wakes before the monitor's thread runs lead to one
    // refresh.
    if (_wakeFd >= 0) (void)!::write(_wakeFd, &one, sizeof one);
}

void OwnStreamWatch::onWake(pa_mainloop_api*, pa_io_event*, int fd, pa_io_event_flags_t, void* data) {
    uint64_t count = 0;
    (void)!::read(fd, &count, sizeof count);
    static_cast<OwnStreamWatch*>(data)->refresh();
}

void OwnStreamWatch::serverConnected(pa_context*) { refresh(); }

void OwnStreamWatch::serverLost() {
    _operations.cancelAll();
    // The cancelled readings never get the last call that pops them, so the queue is emptied with
    // them.
    _readings.clear();
    _serverMuted = _serverCorked = false;
    update();
}

void OwnStreamWatch::serverEvent(pa_subscription_event_type_t type, uint32_t index) {
    if ((type & PA_SUBSCRIPTION_EVENT_FACILITY_MASK) != PA_SUBSCRIPTION_EVENT_SINK_INPUT ||
        (type & PA_SUBSCRIPTION_EVENT_TYPE_MASK) != PA_SUBSCRIPTION_EVENT_CHANGE || index != _readIndex)
        return;
    if (pa_context* context = _monitor->context()) ask(context, index);
}

void OwnStreamWatch::refresh() {
    const uint32_t index = _index.load(std::memory_order_acquire);
    if (index != _readIndex) {
        // Another stream (or none): nothing the server did to the last one
        // holds.
        _readIndex = index;
        _serverMuted = _serverCorked = false;
    }
    pa_context* context = _monitor->context();
    if (context && index != PA_INVALID_INDEX) ask(context, index);
    update();
}

void OwnStreamWatch::ask(pa_context* context, uint32_t index) {
    // Taken before the request goes out, so that a cork asked after this point shows as a
    // different count in onInfo.
    const unsigned changes = _corkChanges.load(std::memory_order_acquire);
    const bool done = _ownCorkDone.load(std::memory_order_relaxed);
    pa_operation* operation = pa_context_get_sink_input_info(context, index, onInfo, this);
    if (!operation) return;
    _readings.push_back({changes, done});
    _operations.add(operation);
}

void OwnStreamWatch::onInfo(pa_context*, const pa_sink_input_info* info, int eol, void* data) {
    auto* self = static_cast<OwnStreamWatch*>(data);
    if (eol) {
        // The reading's last call (also when it failed).
        if (!self->_readings.empty()) self->_readings.pop_front();
        return;
    }
    if (!info || info->index != self->_readIndex || self->_readings.empty()) return;
    const Reading& reading = self->_readings.front();
    self->_serverMuted = info->mute != 0;
    // Asked at count 4 and answered at count 5, the reading may show the game's own cork: its mute
    // is taken, its corked flag is not.
    if (reading.corkDone && reading.corkChanges == self->_corkChanges.load(std::memory_order_acquire))
        self->_serverCorked = info->corked && !self->_ownCork.load(std::memory_order_relaxed);
    self->update();
}

void OwnStreamWatch::update() {
    const bool held = _corkRequested.load(std::memory_order_acquire) || _serverMuted || _serverCorked;
    // A mute that is followed by a request to cork leaves `held` true, and nothing is told twice.
    if (held == _told) return;
    _told = held;
    if (_held) _held(held);
}

}  // namespace ge
