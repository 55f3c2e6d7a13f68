/*
 * Keeps a running summary of the sound server's state: whether other programs play, whether this
 * process's streams are held, and where sound goes. It has its own libpulse thread and context.
 * start() connects, subscribes and waits for a first full reading; after that onEvent() asks again
 * about whatever changed, the answers update the maps, and changed() calls onChange if the summary
 * differs from the last one. state() computes the same summary on the caller's thread, so the maps
 * have a mutex besides the loop's lock. After a loss it reports being disconnected and does not
 * connect again.
 */
#include "platform/linux/SoundServerMonitor.h"

#include <pulse/pulseaudio.h>
#include <unistd.h>

#include <map>
#include <mutex>

namespace ge {

namespace {

// One allowance for the whole start: the connection and the first reading share it.
constexpr pa_usec_t kConnectTimeout = 5 * PA_USEC_PER_SEC;

struct Stream {
    bool ours = false;
    bool corked = false;
    bool muted = false;
};

struct Sink {
    std::string name;
    std::string port;
};

}  // namespace

struct SoundServerMonitor::Impl {
    pa_threaded_mainloop* loop = nullptr;
    pa_context* context = nullptr;
    std::function<void()> onChange;
    // Kept as text because the server hands out a stream's process id as a string property.
    const std::string ownProcessId = std::to_string(::getpid());

    // The loop's thread writes these; state() reads them from any thread.
    mutable std::mutex mutex;
    bool connected = false;
    std::map<uint32_t, Stream> streams;
    std::map<uint32_t, Sink> sinks;
    std::string defaultSink;

    // The loop's thread only (or the connecting thread with the loop locked).
    SoundServerState reported;
    int pendingQueries = 0;
    bool timedOut = false;

    // Takes the mutex itself, which is not recursive, so it must not be called with the mutex
    // held; the store functions release it before changed() runs.
    SoundServerState compute() const {
        std::lock_guard<std::mutex> lock(mutex);
        SoundServerState s;
        s.connected = connected;
        for (const auto& entry : streams) {
            const Stream& stream = entry.second;
            // A corked stream is paused. Another program's muted stream still counts as playing,
            // while muting one of our own counts as held.
            if (!stream.ours && !stream.corked) s.otherAudioPlaying = true;
            if (stream.ours && (stream.corked || stream.muted)) s.ownStreamsHeld = true;
        }
        for (const auto& entry : sinks) {
            const Sink& sink = entry.second;
            // Without a known default sink the route stays empty. A default sink "speakers" with
            // the active port "front" gives "speakers:front", so a change of port alone also shows
            // as a new route.
            if (defaultSink.empty() || sink.name != defaultSink) continue;
            s.route = sink.port.empty() ? sink.name : sink.name + ":" + sink.port;
        }
        return s;
    }

    // Tells of a change, if there is one.
    void changed() {
        SoundServerState now = compute();
        if (now == reported) return;
        // Stored before the call, so the next comparison is with what the listener was last told.
        // onChange runs on the loop's thread with the mutex free: it may call state(), but must
        // not destroy the monitor, as stop() cannot run on that thread.
        reported = now;
        if (onChange) onChange();
    }

    void queryDone() {
        // An answer counts even when its query failed, so a refused query does not keep start()
        // waiting.
        if (pendingQueries > 0) --pendingQueries;
        pa_threaded_mainloop_signal(loop, 0);
    }

    void storeStream(const pa_sink_input_info* info) {
        Stream stream;
        const char* pid = pa_proplist_gets(info->proplist, PA_PROP_APPLICATION_PROCESS_ID);
        // A stream that carries no process id is taken as another program's.
        stream.ours = pid && ownProcessId == pid;
        stream.corked = info->corked != 0;
        stream.muted = info->mute != 0;
        std::lock_guard<std::mutex> lock(mutex);
        streams[info->index] = stream;
    }

    void storeSink(const pa_sink_info* info) {
        Sink sink;
        sink.name = info->name ? info->name : "";
        if (info->active_port && info->active_port->name) sink.port = info->active_port->name;
        std::lock_guard<std::mutex> lock(mutex);
        sinks[info->index] = sink;
    }

    void storeServer(const pa_server_info* info) {
        std::lock_guard<std::mutex> lock(mutex);
        defaultSink = info->default_sink_name ? info->default_sink_name : "";
    }

    // libpulse's callbacks, each with what follows the last answer: the
    // first reading counts down its open queries, later ones report the change.
    using Done = void (Impl::*)();
    // The follow-up is a template argument because libpulse passes a callback just one pointer,
    // and that is taken by the Impl.
    template <Done done>
    static void onStream(pa_context*, const pa_sink_input_info* info, int eol, void* data) {
        Impl* impl = static_cast<Impl*>(data);
        // A nonzero eol marks the end of the list or, if negative, an error such as a stream
        // already gone. There is no entry to store then, only the follow-up to run.
        if (eol) return (impl->*done)();
        impl->storeStream(info);
    }
    template <Done done>
    static void onSink(pa_context*, const pa_sink_info* info, int eol, void* data) {
        Impl* impl = static_cast<Impl*>(data);
        if (eol) return (impl->*done)();
        impl->storeSink(info);
    }
    template <Done done>
    static void onServer(pa_context*, const pa_server_info* info, void* data) {
        Impl* impl = static_cast<Impl*>(data);
        if (info) impl->storeServer(info);
        (impl->*done)();
    }

    static void onEvent(pa_context* context, pa_subscription_event_type_t type, uint32_t index, void* data) {
        Impl* impl = static_cast<Impl*>(data);
        const unsigned facility = type & PA_SUBSCRIPTION_EVENT_FACILITY_MASK;
        // A removed object can no longer be queried, so its entry is erased by index. New and
        // changed objects both take the path below, where a fresh answer overwrites the entry.
        if ((type & PA_SUBSCRIPTION_EVENT_TYPE_MASK) == PA_SUBSCRIPTION_EVENT_REMOVE) {
            {
                std::lock_guard<std::mutex> lock(impl->mutex);
                if (facility == PA_SUBSCRIPTION_EVENT_SINK_INPUT) impl->streams.erase(index);
                if (facility == PA_SUBSCRIPTION_EVENT_SINK) impl->sinks.erase(index);
            }
            return impl->changed();
        }
        pa_operation* op = nullptr;
        if (facility == PA_SUBSCRIPTION_EVENT_SINK_INPUT) op = pa_context_get_sink_input_info(context, index, onStream<&Impl::changed>, impl);
        if (facility == PA_SUBSCRIPTION_EVENT_SINK) op = pa_context_get_sink_info_by_index(context, index, onSink<&Impl::changed>, impl);
        if (facility == PA_SUBSCRIPTION_EVENT_SERVER) op = pa_context_get_server_info(context, onServer<&Impl::changed>, impl);
        // Gives up only this reference; the query goes on and its callback still comes.
        if (op) pa_operation_unref(op);
    }

    static void onContextState(pa_context* context, void* data) {
        Impl* impl = static_cast<Impl*>(data);
        const pa_context_state_t state = pa_context_get_state(context);
        if (state == PA_CONTEXT_READY || !PA_CONTEXT_IS_GOOD(state)) {
            {
                std::lock_guard<std::mutex> lock(impl->mutex);
                impl->connected = state == PA_CONTEXT_READY;
            }
            // Before the first reading is complete nobody listens yet.
            if (!impl->connected) impl->changed();
        }
        pa_threaded_mainloop_signal(impl->loop, 0);
    }

    static void onTimeout(pa_mainloop_api*, pa_time_event*, const struct timeval*, void* data) {
        Impl* impl = static_cast<Impl*>(data);
        impl->timedOut = true;
        pa_threaded_mainloop_signal(impl->loop, 0);
    }

    // With the loop locked: waits until `done`, the server's loss or the
    // time-out; true when `done`.
    template <class Done>
    bool waitUntil(Done done) {
        for (;;) {
            // Checked first, so a lost server ends the wait at once and start() reports the
            // context's own error. The wait at the bottom releases the loop's lock while it
            // sleeps, which lets the callbacks run.
            if (!PA_CONTEXT_IS_GOOD(pa_context_get_state(context))) return false;
            if (done()) return true;
            if (timedOut) return false;
            pa_threaded_mainloop_wait(loop);
        }
    }

    std::string lastError() const { return pa_strerror(pa_context_errno(context)); }

    bool start(std::string* error) {
        loop = pa_threaded_mainloop_new();
        if (!loop) {
            *error = "no libpulse main loop";
            return false;
        }
        context = pa_context_new(pa_threaded_mainloop_get_api(loop), nullptr);
        if (!context) {
            *error = "no libpulse context";
            return false;
        }
        // The callbacks and the connect call need no lock here, as the loop's thread is not
        // running yet. From pa_threaded_mainloop_start on, the lock is required.
        pa_context_set_state_callback(context, onContextState, this);
        pa_context_set_subscribe_callback(context, onEvent, this);
        if (pa_context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
            *error = lastError();
            return false;
        }
        if (pa_threaded_mainloop_start(loop) < 0) {
            *error = "the libpulse thread did not start";
            return false;
        }
        pa_threaded_mainloop_lock(loop);
        pa_time_event* timer = pa_context_rttime_new(context, pa_rtclock_now() + kConnectTimeout, onTimeout, this);
        bool ok = waitUntil([this] { return pa_context_get_state(context) == PA_CONTEXT_READY; });
        if (ok) {
            const auto mask = static_cast<pa_subscription_mask_t>(PA_SUBSCRIPTION_MASK_SINK | PA_SUBSCRIPTION_MASK_SINK_INPUT |
                                                                  PA_SUBSCRIPTION_MASK_SERVER);
            // Subscribing comes before the queries, so a change made while they are being answered
            // raises an event and is not missed.
            pa_operation_unref(pa_context_subscribe(context, mask, nullptr, nullptr));
            // One for each query below; a list counts once, at its end, however many entries it
            // has. The answers cannot arrive before waitUntil() releases the lock, so the count
            // does not reach zero early.
            pendingQueries = 3;
            pa_operation_unref(pa_context_get_server_info(context, onServer<&Impl::queryDone>, this));
            pa_operation_unref(pa_context_get_sink_info_list(context, onSink<&Impl::queryDone>, this));
            pa_operation_unref(pa_context_get_sink_input_info_list(context, onStream<&Impl::queryDone>, this));
            ok = waitUntil([this] { return pendingQueries == 0; });
        }
        if (!ok) *error = timedOut ? "the sound server did not answer in time" : lastError();
        if (timer) pa_threaded_mainloop_get_api(loop)->time_free(timer);
        // The baseline for changed(): the first reading itself is not announced, only what differs
        // from it.
        if (ok) reported = compute();
        pa_threaded_mainloop_unlock(loop);
        return ok;
    }

    // Copes with a start that broke off at any step, as both pointers are tested. Clearing the
    // callbacks before disconnecting keeps onChange from being called during the teardown.
    void stop() {
        if (loop) pa_threaded_mainloop_lock(loop);
        if (context) {
            pa_context_set_state_callback(context, nullptr, nullptr);
            pa_context_set_subscribe_callback(context, nullptr, nullptr);
            pa_context_disconnect(context);
            pa_context_unref(context);
            context = nullptr;
        }
        if (loop) {
            // Unlocked before stopping, because the stop waits for the thread to end and the
            // thread needs the lock for that.
            pa_threaded_mainloop_unlock(loop);
            pa_threaded_mainloop_stop(loop);
            pa_threaded_mainloop_free(loop);
            loop = nullptr;
        }
    }
};

std::unique_ptr<SoundServerMonitor> SoundServerMonitor::connect(std::function<void()> onChange, std::string* error) {
    std::string reason;
    std::unique_ptr<SoundServerMonitor> monitor(new SoundServerMonitor());
    monitor->_impl = std::make_unique<Impl>();
    // Set before start(), since the loop's thread may use it as soon as it runs.
    monitor->_impl->onChange = std::move(onChange);
    if (!monitor->_impl->start(&reason)) {
        if (error) *error = reason;
        return nullptr;  // the destructor stops what started
    }
    return monitor;
}

SoundServerMonitor::~SoundServerMonitor() {
    if (_impl) _impl->stop();
}

// Needs only the mutex and not the loop's lock, so a caller does not wait for libpulse's thread to
// finish its callbacks.
SoundServerState SoundServerMonitor::state() const { return _impl->compute(); }

}  // namespace ge
