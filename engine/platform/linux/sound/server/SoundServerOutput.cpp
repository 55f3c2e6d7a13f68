/*
 * Plays the mix through a stream that the sound server draws from, or through a device of its own
 * (DeviceFeed) while no server has ever answered. The connection's calls choose between the two: a
 * connection closes the device and makes the stream, a loss drops the stream, and a failed first
 * try opens the device. The server's requests run the mix straight into the stream's memory; the
 * stream is corked in the background, at the server's wish, or once the mix is quiet. Stream,
 * timers and flags are touched with the connection locked, so calls from other threads are posted
 * to its thread. A stream that fails while the server stands is tried again after half a second.
 */
#include "platform/linux/sound/server/SoundServerOutput.h"

#include <algorithm>
#include <cstring>

#include "platform/linux/sound/RealtimeHandOff.h"

namespace ge {

namespace {

// What the stream keeps between the mix and the speaker at first (the
// server adjusts its output's latency to it), and at most after underruns;
// the size of each request for more: about 40 ms from a sound's start to
// the speaker, refilled every 10 ms. Each 20 s without an underrun halves
// what underruns added (down to 40 ms again within a minute of the last).
constexpr pa_usec_t kBufferUsec = 40 * PA_USEC_PER_MSEC;
constexpr pa_usec_t kLongestBufferUsec = 200 * PA_USEC_PER_MSEC;
constexpr pa_usec_t kQuietSpellUsec = 20 * PA_USEC_PER_SEC;
constexpr pa_usec_t kRequestUsec = 10 * PA_USEC_PER_MSEC;
// The pause before a failed stream is made again, so that a server refusing streams is not asked
// without end.
constexpr pa_usec_t kRetryUsec = 500 * PA_USEC_PER_MSEC;
// One 16-bit sample for each channel; the stream takes whole frames only.
constexpr size_t kFrameBytes = sizeof(short) * SystemAudioOutput::kChannels;

const pa_sample_spec kSpec = {PA_SAMPLE_S16LE, SystemAudioOutput::kSampleRate, SystemAudioOutput::kChannels};

// The values of -1 leave the choice to the server. At 40 ms of buffer and 10 ms a request, the
// server asks about four times for each buffer's length.
pa_buffer_attr bufferAttributes(pa_usec_t buffer) {
    pa_buffer_attr attributes;
    attributes.maxlength = static_cast<uint32_t>(-1);
    attributes.tlength = static_cast<uint32_t>(pa_usec_to_bytes(buffer, &kSpec));
    attributes.prebuf = static_cast<uint32_t>(-1);
    attributes.minreq = static_cast<uint32_t>(pa_usec_to_bytes(kRequestUsec, &kSpec));
    attributes.fragsize = static_cast<uint32_t>(-1);
    return attributes;
}

}  // namespace

std::unique_ptr<SystemAudioOutput> SoundServerOutput::open(std::shared_ptr<SoundServerConnection> connection,
                                                            std::shared_ptr<SoundServerConnection> monitor) {
    std::unique_ptr<SoundServerOutput> output(new SoundServerOutput(connection));
    if (!output->openLoopback()) return nullptr;
    output->setReady(false);
    output->setName("the sound server's default output");
    if (monitor) {
        SoundServerOutput* self = output.get();
        // The callback holds a bare pointer to the output, so end() must let go of the watch
        // before the output goes.
        output->_watch =
            std::make_unique<OwnStreamWatch>(std::move(monitor), [self](bool held) { self->setHeld(held); });
    }
    {
        SoundServerConnection::Lock lock(connection.get());
        // Read before the client is added: on a ready connection addClient calls serverConnected
        // at once, and createStream uses both.
        output->_background = inBackground();
        output->_role = mediaRole();
        connection->addClient(output.get());
        // A ready connection has asked for the stream, which comes when the
        // server answers; nobody waits for it.
        if (!connection->context()) {
            if (connection->everConnected()) {
                // The server is being connected again: the stream comes with it.
                output->setConnected(false);
            } else if (!connection->awaited()) {
                // The try that clients wait for is already over, so no serverAbsent can be counted
                // on to open the device.
                output->startFeed();
            }
            // Else the try under way brings the stream, or OpenAL's own
            // output (serverAbsent).
        }
    }
    output->enlist();
    return output;
}

SoundServerOutput::SoundServerOutput(std::shared_ptr<SoundServerConnection> connection)
    : _connection(std::move(connection)), _target(kBufferUsec, kLongestBufferUsec, kQuietSpellUsec) {}

SoundServerOutput::~SoundServerOutput() { end(); }

// May run before the destructor does; the second call returns at once. `_ended` is set first, so
// that no timer is made again, and removing the client also discards posted tasks that hold
// `this`.
void SoundServerOutput::end() {
    {
        SoundServerConnection::Lock lock(_connection.get());
        if (_ended) return;
        _ended = true;
        _connection->removeClient(this);
        cancelRetry();
        if (_settleTimer) _connection->api()->time_free(_settleTimer);
        _settleTimer = nullptr;
        _operations.cancelAll();
        // Still reports to `_watch`, which is therefore let go only after this block.
        dropStream();
        stopFeed();
    }
    // Nothing on the streams' thread calls it any more.
    _watch.reset();
}

// When no device opens, `_feed` stays null, and a later serverAbsent tries again.
void SoundServerOutput::startFeed() {
    SoundServerOutput* self = this;
    _feed = DeviceFeed::open([self](short* out, int frames) { return self->mix(out, frames); },
                             [self](bool connected, const std::string& name) {
                                 // A lost device keeps its name; only a device that was found
                                 // changes it.
                                 if (connected) self->setName(name);
                                 self->setConnected(connected);
                             },
                             _background);
    if (_feed) {
        setName(_feed->name());
        setReady(true);
        return;
    }
    // Nothing plays it anywhere: the route reads as none.
    setName("");
    setConnected(false);
    handOffLog("audio: no sound output device, and no sound server yet (%s): the sound waits for a sound server",
        _connection->problem().c_str());
}

void SoundServerOutput::stopFeed() {
    if (!_feed) return;
    _feed.reset();
    // Lets streamReady tell a move from the device from a return after a loss.
    _leftDevice = true;
    setReady(false);
}

void SoundServerOutput::serverAbsent() {
    // Once a server has been connected, the sound waits for it to come back and no device is
    // opened.
    if (!_feed && !_connection->everConnected()) startFeed();
}

void SoundServerOutput::serverExpected() {
    if (!_feed) return;
    handOffLog("audio: a sound server is starting; OpenAL's own output %s is closed for it", outputName().c_str());
    // If the server does not come after all, serverAbsent opens the device again, provided none
    // was ever connected.
    stopFeed();
}

void SoundServerOutput::serverConnected(pa_context* context) {
    cancelRetry();
    // Before the stream is made, so that the device and the stream never draw from the same mix
    // together.
    stopFeed();
    createStream(context);
}

// No retry is set here: the connection looks for a server itself and calls serverConnected again.
void SoundServerOutput::serverLost() {
    cancelRetry();
    _operations.cancelAll();
    dropStream();
    setConnected(false);
}

void SoundServerOutput::createStream(pa_context* context) {
    // Also reached from the retry timer; at most one stream exists at a time.
    dropStream();
    pa_proplist* properties = pa_proplist_new();
    pa_proplist_sets(properties, PA_PROP_MEDIA_ROLE, _role.c_str());
    _stream = pa_stream_new_with_proplist(context, "Sound", &kSpec, nullptr, properties);
    pa_proplist_free(properties);
    if (!_stream) {
        streamFailed();
        return;
    }
    pa_stream_set_state_callback(_stream, onStreamState, this);
    pa_stream_set_write_callback(_stream, onWrite, this);
    pa_stream_set_underflow_callback(_stream, onUnderflow, this);
    pa_stream_set_event_callback(_stream, onEvent, this);
    pa_stream_set_moved_callback(_stream, onMoved, this);
    // Uses the present target, not the first 40 ms, so what underruns added outlives the old
    // stream.
    const pa_buffer_attr attributes = bufferAttributes(static_cast<pa_usec_t>(_target.usec()));
    _target.started(StreamBufferTarget::now());
    // A new stream may have sound to go on with (the server came back):
    // it starts awake and sleeps once the mix is quiet.
    _quiet = false;
    // The wish to cork was made to the old stream and ends with it.
    _corkRequested = false;
    // Must agree with the start flag below, since updateCork sends a request only when the wanted
    // cork differs from this.
    _corked = _background;
    if (_watch) {
        _watch->corkRequested(false);
        _watch->ownCork(_corked, true);
    }
    const auto flags = static_cast<pa_stream_flags_t>(PA_STREAM_ADJUST_LATENCY |
                                                      (_corked ? PA_STREAM_START_CORKED : PA_STREAM_NOFLAGS));
    // No device is named, so the server picks its default output; no volume is given either, which
    // leaves it to the server.
    if (pa_stream_connect_playback(_stream, nullptr, &attributes, flags, nullptr, nullptr) < 0) streamFailed();
}

void SoundServerOutput::dropStream() {
    if (!_stream) return;
    // The callbacks go first, so that no late news of this stream reaches an output that is ending
    // or has a new stream.
    pa_stream_set_state_callback(_stream, nullptr, nullptr);
    pa_stream_set_write_callback(_stream, nullptr, nullptr);
    pa_stream_set_underflow_callback(_stream, nullptr, nullptr);
    pa_stream_set_event_callback(_stream, nullptr, nullptr);
    pa_stream_set_moved_callback(_stream, nullptr, nullptr);
    if (PA_STREAM_IS_GOOD(pa_stream_get_state(_stream))) pa_stream_disconnect(_stream);
    pa_stream_unref(_stream);
    _stream = nullptr;
    _streamReady = false;
    setReady(false);
    // Answers to this stream's corks are not waited for any more; a count left over would keep the
    // next stream's cork from ever counting as settled.
    _corksInFlight = 0;
    if (_watch) _watch->streamIs(PA_INVALID_INDEX);
}

void SoundServerOutput::streamReady() {
    // Set before updateCork, which does nothing without it. That call catches up with what changed
    // while connecting: a game that went to the background meanwhile is corked now.
    _streamReady = true;
    setReady(true);
    const char* sink = pa_stream_get_device_name(_stream);
    if (sink) setName(sink);
    if (_leftDevice) {
        _leftDevice = false;
        handOffLog("audio: the sound moves to the sound server's output %s", outputName().c_str());
    } else if (!connected()) {
        handOffLog("audio: the sound output is back on %s", outputName().c_str());
    }
    setConnected(true);
    if (_watch) _watch->streamIs(pa_stream_get_index(_stream));
    updateCork();
    _connection->signal();
}

void SoundServerOutput::streamFailed() {
    pa_context* context = _connection->context();
    // Only the first failure finds the output connected, so the retries every half second add no
    // lines to the log.
    if (connected())
        handOffLog("audio: the sound output %s is gone (%s); trying again when it can", outputName().c_str(),
            context ? pa_strerror(pa_context_errno(context)) : "no sound server");
    dropStream();
    setConnected(false);
    scheduleRetry();
    _connection->signal();
}

void SoundServerOutput::scheduleRetry() {
    // One timer at a time, and none without a ready context: then serverConnected makes the
    // stream.
    if (_ended || _retryTimer || !_connection->context()) return;
    struct timeval when;
    pa_timeval_add(pa_gettimeofday(&when), kRetryUsec);
    _retryTimer = _connection->api()->time_new(_connection->api(), &when, onRetry, this);
}

void SoundServerOutput::cancelRetry() {
    if (!_retryTimer) return;
    _connection->api()->time_free(_retryTimer);
    _retryTimer = nullptr;
}

void SoundServerOutput::onRetry(pa_mainloop_api* api, pa_time_event* event, const struct timeval*, void* data) {
    auto* self = static_cast<SoundServerOutput*>(data);
    api->time_free(event);
    // Cleared before createStream, whose failure could otherwise not schedule the next try.
    self->_retryTimer = nullptr;
    if (pa_context* context = self->_connection->context()) self->createStream(context);
}

// Mixes up to `bytes` into the stream, in as many pieces as the server's memory needs, and stops
// early when the mix goes quiet. The cork then ends the requests until wake().
void SoundServerOutput::fill(size_t bytes) {
    _connection->streamRuns();
    const StreamBufferTarget::Time now = StreamBufferTarget::now();
    size_t written = 0;
    bool playing = true;
    while (bytes >= kFrameBytes && _stream && playing) {
        void* data = nullptr;
        size_t size = bytes;
        // `size` comes back as what this piece can hold, often less than asked, hence the loop.
        if (pa_stream_begin_write(_stream, &data, &size) < 0 || !data) break;
        // Cut to whole frames: with two channels a frame is 4 bytes, and 1027 bytes become 1024.
        // If nothing is left, the piece that was begun has to be given back.
        size -= size % kFrameBytes;
        if (size == 0) {
            pa_stream_cancel_write(_stream);
            break;
        }
        playing = mix(static_cast<short*>(data), static_cast<int>(size / kFrameBytes));
        pa_stream_write(_stream, data, size, nullptr, 0, PA_SEEK_RELATIVE);
        // Bounded because both are unsigned: a piece larger than the rest would wrap around to a
        // huge count.
        bytes -= std::min(bytes, size);
        written += size;
    }
    _target.wrote(now, static_cast<int64_t>(pa_bytes_to_usec(written, &kSpec)));
    if (!playing) {
        _quiet = true;
        updateCork();
    }
}

// Each reason holds the cork alone: when the server lifts its wish, a game in the background stays
// corked. Only quiet drops what the stream holds; the other reasons keep it, to go on from there.
void SoundServerOutput::updateCork() {
    if (!_streamReady) return;
    const bool cork = _background || _corkRequested || _quiet;
    if (cork == _corked) return;
    _corked = cork;
    // Until the server has answered every request, its view of the cork may be older than ours,
    // which the `false` below tells the watch.
    ++_corksInFlight;
    if (_watch) _watch->ownCork(cork, false);
    // Null means that the request was not sent: no answer will come to count it down, so that is
    // done here.
    if (pa_operation* op = pa_stream_cork(_stream, cork, onCorkDone, this)) {
        _operations.add(op);
    } else if (--_corksInFlight == 0 && _watch) {
        _watch->ownCork(cork, true);
    }
    // Quiet: what the stream holds is silence, dropped so that the next
    // sound starts at once.
    if (cork && _quiet) _operations.add(pa_stream_flush(_stream, nullptr, nullptr));
    if (cork) return;
    // The time corked is no gap in the sound; the target begins afresh.
    _target.started(StreamBufferTarget::now());
    // Requests that came while corked were ignored, so their room is filled now. Should the mix be
    // quiet still, fill() comes back here to cork again, and that call returns without another
    // fill.
    fill(pa_stream_writable_size(_stream));
}

void SoundServerOutput::underrun() {
    const StreamBufferTarget::Gap gap = _target.gap(StreamBufferTarget::now());
    // Not counted as an underrun: no log line and no larger buffer.
    if (gap == StreamBufferTarget::Gap::Started) return;
    handOffLog("audio: the sound server ran out of the game's sound (gap %d); it keeps %u ms of it from now on",
        _target.underruns(), static_cast<unsigned>(_target.usec() / 1000));
    if (gap == StreamBufferTarget::Gap::Grew) applyTarget();
    // Each counted gap sets the timer anew, even when the buffer did not grow.
    scheduleSettle();
}

void SoundServerOutput::applyTarget() {
    // Without a ready stream the target is merely kept, and createStream reads it for the next
    // one.
    if (!_streamReady) return;
    const pa_buffer_attr attributes = bufferAttributes(static_cast<pa_usec_t>(_target.usec()));
    _operations.add(pa_stream_set_buffer_attr(_stream, &attributes, nullptr, nullptr));
}

void SoundServerOutput::scheduleSettle() {
    if (_settleTimer) _connection->api()->time_free(_settleTimer);
    _settleTimer = nullptr;
    const int64_t due = _target.nextSettle();
    // A due time of zero means that there is nothing to settle, and the timer stays off.
    if (_ended || due == 0) return;
    // The due time is on the monotonic clock and the timer on the wall clock, so only the
    // difference carries over: due at 65 s, now 60 s, waits 5 s. A time already past waits zero.
    const int64_t wait = std::max<int64_t>(due - StreamBufferTarget::now().monotonic, 0);
    struct timeval when;
    pa_timeval_add(pa_gettimeofday(&when), static_cast<pa_usec_t>(wait));
    _settleTimer = _connection->api()->time_new(_connection->api(), &when, onSettle, this);
}

void SoundServerOutput::onSettle(pa_mainloop_api* api, pa_time_event* event, const struct timeval*, void* data) {
    auto* self = static_cast<SoundServerOutput*>(data);
    api->time_free(event);
    self->_settleTimer = nullptr;
    if (self->_target.settle(StreamBufferTarget::now())) {
        handOffLog("audio: no gap for %u s; the sound server keeps %u ms of the game's sound from now on",
            static_cast<unsigned>(kQuietSpellUsec / PA_USEC_PER_SEC),
            static_cast<unsigned>(self->_target.usec() / 1000));
        self->applyTarget();
    }
    // Goes on until the target names no further time.
    self->scheduleSettle();
}

void SoundServerOutput::onStreamState(pa_stream* stream, void* data) {
    auto* self = static_cast<SoundServerOutput*>(data);
    if (stream != self->_stream) return;
    const pa_stream_state_t state = pa_stream_get_state(stream);
    if (state == PA_STREAM_READY) {
        self->streamReady();
    } else if (state == PA_STREAM_FAILED) {
        self->streamFailed();
    }
}

void SoundServerOutput::onWrite(pa_stream* stream, size_t bytes, void* data) {
    auto* self = static_cast<SoundServerOutput*>(data);
    // While corked the mix waits, so that it goes on where it was.
    if (stream != self->_stream || self->_corked) return;
    self->fill(bytes);
}

void SoundServerOutput::onUnderflow(pa_stream* stream, void* data) {
    auto* self = static_cast<SoundServerOutput*>(data);
    // A corked stream that runs dry is expected and says nothing about the buffer's length.
    if (stream != self->_stream || self->_corked) return;
    self->underrun();
}

void SoundServerOutput::onEvent(pa_stream* stream, const char* name, pa_proplist*, void* data) {
    auto* self = static_cast<SoundServerOutput*>(data);
    if (stream != self->_stream) return;
    if (std::strcmp(name, PA_STREAM_EVENT_REQUEST_CORK) == 0) {
        self->_corkRequested = true;
    } else if (std::strcmp(name, PA_STREAM_EVENT_REQUEST_UNCORK) == 0) {
        self->_corkRequested = false;
    } else {
        // Other events are not about the cork.
        return;
    }
    self->updateCork();
    if (self->_watch) self->_watch->corkRequested(self->_corkRequested);
}

void SoundServerOutput::onMoved(pa_stream* stream, void* data) {
    auto* self = static_cast<SoundServerOutput*>(data);
    if (stream != self->_stream) return;
    const char* sink = pa_stream_get_device_name(stream);
    if (!sink) return;
    self->setName(sink);
    handOffLog("audio: the sound moves to %s", sink);
    // The server carries over what the old output had taken ahead, up to a
    // second or more: dropped, so that the new output plays the mix of now.
    self->_operations.add(pa_stream_flush(stream, nullptr, nullptr));
    // The flush empties the stream on purpose, which must not count as an underrun.
    self->_target.started(StreamBufferTarget::now());
}

void SoundServerOutput::onCorkDone(pa_stream* stream, int, void* data) {
    auto* self = static_cast<SoundServerOutput*>(data);
    if (stream != self->_stream || self->_corksInFlight == 0) return;
    // The server's own view of the cork counts again once ours is done.
    if (--self->_corksInFlight == 0 && self->_watch) self->_watch->ownCork(self->_corked, true);
}

// For any thread. `_quiet` is cleared on the connection's thread, in turn with fill(), which sets
// it; if nothing sounds after all, the next fill sets it again.
void SoundServerOutput::wake() {
    _connection->post(this, [this] {
        if (_feed) _feed->wake();
        _quiet = false;
        updateCork();
    });
}

void SoundServerOutput::backgroundChanged(bool background) {
    _connection->post(this, [this, background] {
        // Kept even with no stream, since createStream starts a new one corked by it.
        _background = background;
        if (_feed) _feed->setBackground(background);
        updateCork();
    });
}

void SoundServerOutput::mediaRoleChanged(const std::string& role) {
    _connection->post(this, [this, role] {
        // Stored first: without a ready stream this is all that happens, and the next stream is
        // made with it.
        _role = role;
        if (!_streamReady) return;
        pa_proplist* properties = pa_proplist_new();
        pa_proplist_sets(properties, PA_PROP_MEDIA_ROLE, role.c_str());
        // PA_UPDATE_REPLACE overwrites the role alone and keeps the stream's other properties.
        _operations.add(pa_stream_proplist_update(_stream, PA_UPDATE_REPLACE, properties, nullptr, nullptr));
        pa_proplist_free(properties);
    });
}

}  // namespace ge
