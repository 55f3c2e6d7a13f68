/*
 * Opens a context and then a recording stream on libpulse's threaded main loop, waiting for each
 * to become ready or fail. The state callbacks only wake that wait, and the read callback passes
 * each recorded piece on. Calls from other threads hold the loop's lock, since the loop's own
 * thread works on the same objects.
 */
#include "support/MonitorListener.h"

namespace ge::bench {

namespace {
constexpr uint32_t kRate = 44100;
}  // namespace

MonitorListener::MonitorListener(const std::string& address, const std::string& sink, Heard heard)
    : _heard(std::move(heard)) {
    _loop = pa_threaded_mainloop_new();
    if (!_loop || pa_threaded_mainloop_start(_loop) < 0) return;
    pa_threaded_mainloop_lock(_loop);
    _context = pa_context_new(pa_threaded_mainloop_get_api(_loop), "monitor listener");
    pa_context_set_state_callback(_context, onContextState, this);
    pa_context_connect(_context, address.c_str(), PA_CONTEXT_NOAUTOSPAWN, nullptr);
    // The wait gives up the lock while it sleeps, which lets the loop's thread run the state
    // callback. A failed or ended connection is no longer "good", so it ends the loop too.
    while (pa_context_get_state(_context) != PA_CONTEXT_READY && PA_CONTEXT_IS_GOOD(pa_context_get_state(_context)))
        pa_threaded_mainloop_wait(_loop);
    if (pa_context_get_state(_context) == PA_CONTEXT_READY) {
        const pa_sample_spec spec = {PA_SAMPLE_S16LE, kRate, 2};
        pa_buffer_attr attributes;
        attributes.maxlength = static_cast<uint32_t>(-1);
        // Small fragments keep the read time close to when the sound was played: 2000 us at 44100
        // Hz are 88 whole frames of 4 bytes, 352 bytes.
        attributes.fragsize = static_cast<uint32_t>(pa_usec_to_bytes(2000, &spec));
        _stream = pa_stream_new(_context, "monitor listener", &spec, nullptr);
        pa_stream_set_state_callback(_stream, onStreamState, this);
        pa_stream_set_read_callback(_stream, onRead, this);
        const auto flags = static_cast<pa_stream_flags_t>(PA_STREAM_ADJUST_LATENCY | PA_STREAM_DONT_MOVE);
        pa_stream_connect_record(_stream, (sink + ".monitor").c_str(), &attributes, flags);
        while (pa_stream_get_state(_stream) == PA_STREAM_CREATING) pa_threaded_mainloop_wait(_loop);
        _ready = pa_stream_get_state(_stream) == PA_STREAM_READY;
    }
    pa_threaded_mainloop_unlock(_loop);
}

MonitorListener::~MonitorListener() {
    if (!_loop) return;
    pa_threaded_mainloop_lock(_loop);
    if (_stream) {
        // Cleared under the lock before the disconnect, so no further piece reaches the listener's
        // function during teardown.
        pa_stream_set_read_callback(_stream, nullptr, nullptr);
        pa_stream_disconnect(_stream);
        pa_stream_unref(_stream);
    }
    if (_context) {
        pa_context_disconnect(_context);
        pa_context_unref(_context);
    }
    pa_threaded_mainloop_unlock(_loop);
    // Must come after the unlock: stopping waits for the loop's thread to end, and that thread
    // needs the lock to finish.
    pa_threaded_mainloop_stop(_loop);
    pa_threaded_mainloop_free(_loop);
}

// Needs the loop and context, so call it only once ready() is true. It returns without waiting for
// the server's answer; dropping the operation's reference does not cancel the request.
void MonitorListener::setDefaultSink(const std::string& sink) {
    pa_threaded_mainloop_lock(_loop);
    pa_operation* op = pa_context_set_default_sink(_context, sink.c_str(), nullptr, nullptr);
    if (op) pa_operation_unref(op);
    pa_threaded_mainloop_unlock(_loop);
}

void MonitorListener::onContextState(pa_context*, void* data) {
    pa_threaded_mainloop_signal(static_cast<MonitorListener*>(data)->_loop, 0);
}

void MonitorListener::onStreamState(pa_stream*, void* data) {
    pa_threaded_mainloop_signal(static_cast<MonitorListener*>(data)->_loop, 0);
}

void MonitorListener::onRead(pa_stream* stream, size_t, void* data) {
    auto* self = static_cast<MonitorListener*>(data);
    // Taken once, before any piece is handled, so the listener's own work does not delay the time.
    const Clock::time_point now = Clock::now();
    const void* bytes = nullptr;
    size_t size = 0;
    // A hole in the recording comes as null bytes with a size above 0 and must be dropped like
    // data; size 0 means the buffer is empty.
    while (pa_stream_readable_size(stream) > 0 && pa_stream_peek(stream, &bytes, &size) == 0 && size > 0) {
        self->_heard(static_cast<const int16_t*>(bytes), size / 4, now);
        pa_stream_drop(stream);
    }
}

}  // namespace ge::bench
