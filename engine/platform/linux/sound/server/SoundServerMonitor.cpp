/*
 * Keeps a small copy of the server's outputs and streams, filled by three queries at each
 * connection and then kept current by one query or one erasure per subscription event, and boils
 * it down to a single state. Answers arrive on libpulse's thread with the connection locked; the
 * end of each either counts down the first reading or compares the new state with the last one
 * reported, and only a difference reaches the listener. The copy has a mutex of its own, so that
 * any thread reads the state without the connection's lock. It is free again before the listener
 * runs, which can thus ask for the state.
 */
#include "platform/linux/sound/server/SoundServerMonitor.h"

#include <unistd.h>

#include <cstring>
#include <map>
#include <mutex>

#include "base/Log.h"
#include "platform/linux/sound/server/SoundServerConnection.h"

namespace ge {

namespace {

// An absent property reads as null and matches nothing. The comparison is exact: "1" is not
// "true".
bool propertyIs(const pa_proplist* properties, const char* key, const char* value) {
    const char* actual = pa_proplist_gets(properties, key);
    return actual && std::strcmp(actual, value) == 0;
}

// The own stream of something between the programs and the outputs: a
// loopback or a filter (an equaliser, an echo canceller, a filter chain),
// as the server's modules and PipeWire's mark them, or a monitoring stream.
bool isFilterStream(const pa_proplist* properties) {
    return propertyIs(properties, PA_PROP_MEDIA_ROLE, "filter") ||
           propertyIs(properties, PA_PROP_MEDIA_ROLE, "abstract") ||
           propertyIs(properties, "node.virtual", "true") || propertyIs(properties, "stream.is-loopback", "true") ||
           propertyIs(properties, "stream.monitor", "true");
}

}  // namespace

// Every query carries this object as its data pointer, so it must not go before its operations are
// cancelled with the connection locked.
struct SoundServerMonitor::Impl : SoundServerClient {
    struct Stream {
        bool ours = false;
        // Would be heard if its output runs.
        bool audible = false;
        // May name an output whose own answer has not come yet; until then compute() counts the
        // stream as unheard.
        uint32_t sink = PA_INVALID_INDEX;
    };

    struct Sink {
        std::string name;
        std::string port;
        // True for PA_SINK_RUNNING alone: an idle or suspended output makes no stream on it heard.
        bool running = false;
    };

    std::shared_ptr<SoundServerConnection> connection;
    std::function<void()> onChange;
    const std::string ownProcessId = std::to_string(::getpid());
    PendingOperations operations;

    // libpulse's thread writes these; state() reads them from any thread.
    mutable std::mutex mutex;
    // Set when the whole first reading is in, not already when the context is ready.
    bool connected = false;
    bool absent = false;
    std::map<uint32_t, Stream> streams;
    std::map<uint32_t, Sink> sinks;
    // A name, since the server gives its default that way while `sinks` is keyed by index;
    // compute() has to search for it.
    std::string defaultSink;

    // With the connection locked.
    SoundServerState reported;
    int pendingQueries = 0;

    // Takes the mutex itself, so a caller must not hold it.
    SoundServerState compute() const {
        std::lock_guard<std::mutex> lock(mutex);
        SoundServerState s;
        s.connected = connected;
        s.absent = absent && !connected;
        for (const auto& entry : streams) {
            const Stream& stream = entry.second;
            if (stream.ours || !stream.audible) continue;
            auto sink = sinks.find(stream.sink);
            if (sink != sinks.end() && sink->second.running) s.otherAudioPlaying = true;
        }
        for (const auto& entry : sinks) {
            const Sink& sink = entry.second;
            // Without the test for empty, an output stored without a name would match an unknown
            // default. Output "speakers" with port "headphones" gives "speakers:headphones"; with
            // no port, "speakers".
            if (defaultSink.empty() || sink.name != defaultSink) continue;
            s.route = sink.port.empty() ? sink.name : sink.name + ":" + sink.port;
        }
        return s;
    }

    // Tells of a change, if there is one.
    void changed() {
        // A stream going from 80% to 60% volume is stored but leaves the state equal, so nobody is
        // called.
        SoundServerState now = compute();
        if (now == reported) return;
        reported = now;
        if (onChange) onChange();
    }

    void queryDone() {
        // The count goes 3, 2, 1, 0 and the third end completes the reading. A query that the
        // server refuses ends too, and counts, so a refusal does not hold the reading open.
        if (pendingQueries > 0 && --pendingQueries == 0) {
            {
                std::lock_guard<std::mutex> lock(mutex);
                connected = true;
                absent = false;
            }
            changed();
        }
        connection->signal();
    }

    void storeStream(const pa_sink_input_info* info) {
        Stream stream;
        const char* pid = pa_proplist_gets(info->proplist, PA_PROP_APPLICATION_PROCESS_ID);
        stream.ours = pid && ownProcessId == pid;
        // A stream without a client comes from a module of the server. The loudest channel
        // decides: one silent channel beside an audible one still counts as heard.
        stream.audible = !info->corked && !info->mute && info->client != PA_INVALID_INDEX &&
                         pa_cvolume_max(&info->volume) > PA_VOLUME_MUTED && !isFilterStream(info->proplist);
        stream.sink = info->sink;
        std::lock_guard<std::mutex> lock(mutex);
        // Replaces the whole entry, so nothing of an older reading stays mixed with the new one.
        streams[info->index] = stream;
    }

    void storeSink(const pa_sink_info* info) {
        Sink sink;
        sink.name = info->name ? info->name : "";
        if (info->active_port && info->active_port->name) sink.port = info->active_port->name;
        sink.running = info->state == PA_SINK_RUNNING;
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
    // The follow-up is a template argument because libpulse's one data pointer is already taken by
    // the object.
    template <Done done>
    static void onStream(pa_context*, const pa_sink_input_info* info, int eol, void* data) {
        Impl* impl = static_cast<Impl*>(data);
        // At the end of a list, or on an error, `info` holds no stream: return before it is read.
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
        // A single answer without an end mark. Null means the query failed: the old default stays,
        // and the follow-up still runs.
        if (info) impl->storeServer(info);
        (impl->*done)();
    }

    void serverConnected(pa_context* context) override {
        {
            std::lock_guard<std::mutex> lock(mutex);
            // Indexes belong to the server that gave them out; a new server may use the same
            // numbers for other things.
            streams.clear();
            sinks.clear();
            defaultSink.clear();
        }
        // Must equal the number of queries started below.
        pendingQueries = 3;
        operations.add(pa_context_get_server_info(context, onServer<&Impl::queryDone>, this));
        operations.add(pa_context_get_sink_info_list(context, onSink<&Impl::queryDone>, this));
        operations.add(pa_context_get_sink_input_info_list(context, onStream<&Impl::queryDone>, this));
    }

    void serverLost() override {
        // Closes a reading cut short, so that the next connection counts from three again. The
        // default's name stays behind, but with no outputs to match it the route is empty.
        pendingQueries = 0;
        operations.cancelAll();
        {
            std::lock_guard<std::mutex> lock(mutex);
            connected = false;
            streams.clear();
            sinks.clear();
        }
        changed();
    }

    void serverAbsent() override {
        {
            std::lock_guard<std::mutex> lock(mutex);
            absent = true;
        }
        changed();
        connection->signal();
        log("audio session: no sound server (%s); other audio goes unseen and the route is the output device until "
            "one answers",
            connection->problem().c_str());
    }

    void serverEvent(pa_subscription_event_type_t type, uint32_t index) override {
        pa_context* context = connection->context();
        const unsigned facility = type & PA_SUBSCRIPTION_EVENT_FACILITY_MASK;
        // What is gone cannot be queried, so it is erased here; an index that was not stored
        // changes nothing.
        if ((type & PA_SUBSCRIPTION_EVENT_TYPE_MASK) == PA_SUBSCRIPTION_EVENT_REMOVE) {
            {
                std::lock_guard<std::mutex> lock(mutex);
                if (facility == PA_SUBSCRIPTION_EVENT_SINK_INPUT) streams.erase(index);
                if (facility == PA_SUBSCRIPTION_EVENT_SINK) sinks.erase(index);
            }
            return changed();
        }
        // New and changed entries are both read afresh. If the stream ends before the answer, the
        // query fails and stores nothing.
        if (facility == PA_SUBSCRIPTION_EVENT_SINK_INPUT)
            operations.add(pa_context_get_sink_input_info(context, index, onStream<&Impl::changed>, this));
        if (facility == PA_SUBSCRIPTION_EVENT_SINK)
            operations.add(pa_context_get_sink_info_by_index(context, index, onSink<&Impl::changed>, this));
        if (facility == PA_SUBSCRIPTION_EVENT_SERVER)
            operations.add(pa_context_get_server_info(context, onServer<&Impl::changed>, this));
    }
};

std::unique_ptr<SoundServerMonitor> SoundServerMonitor::connect(std::function<void()> onChange,
                                                                std::string* problem) {
    if (problem) problem->clear();
    std::shared_ptr<SoundServerConnection> connection =
        SoundServerConnection::shared(SoundServerConnection::Purpose::Monitor);
    if (!connection) {
        if (problem) *problem = "libpulse cannot run";
        return nullptr;
    }
    std::unique_ptr<SoundServerMonitor> monitor(new SoundServerMonitor());
    monitor->_impl = std::make_unique<Impl>();
    Impl* impl = monitor->_impl.get();
    impl->connection = connection;
    // Held to the end, so that no client call comes between adding the client and looking at the
    // connection. Adding may call serverConnected at once, so the Impl is filled in first.
    SoundServerConnection::Lock lock(connection.get());
    impl->onChange = std::move(onChange);
    connection->addClient(impl);
    // The first reading has been asked for when a server is connected now,
    // else it comes with the connection; nobody waits for it. While the
    // first try to connect is under way, no server is known to be missing.
    if (!connection->context() && !connection->awaited()) {
        std::lock_guard<std::mutex> state(impl->mutex);
        // Set without a call of `onChange`: the caller learns it from `problem` and state().
        impl->absent = true;
        if (problem) *problem = connection->problem();
    }
    return monitor;
}

SoundServerMonitor::~SoundServerMonitor() {
    SoundServerConnection::Lock lock(_impl->connection.get());
    _impl->connection->removeClient(_impl.get());
    // Cancelled here rather than left to the member's destructor, which runs after the lock is
    // gone and then finds an empty list.
    _impl->operations.cancelAll();
}

SoundServerState SoundServerMonitor::state() const { return _impl->compute(); }

}  // namespace ge
