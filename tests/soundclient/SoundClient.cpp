// ge-sound-client: another program on the desktop, for the sound server's
// tests. It plays silence in a stream with the media role given as its
// argument until it is ended; SIGUSR1 corks the stream, SIGUSR2 uncorks it
// (a signal that comes before the stream is ready applies once it is).
#include <pulse/pulseaudio.h>
#include <signal.h>

#include <vector>

namespace {

pa_stream* s_stream = nullptr;
const char* s_role = "music";
bool s_corked = false;

void applyCork() {
    if (s_stream && pa_stream_get_state(s_stream) == PA_STREAM_READY)
        pa_operation_unref(pa_stream_cork(s_stream, s_corked, nullptr, nullptr));
}

void onWrite(pa_stream* stream, size_t bytes, void*) {
    std::vector<char> silence(bytes, 0);
    pa_stream_write(stream, silence.data(), bytes, nullptr, 0, PA_SEEK_RELATIVE);
}

void onSignal(pa_mainloop_api*, pa_signal_event*, int signal, void*) {
    s_corked = signal == SIGUSR1;
    applyCork();
}

void onStreamState(pa_stream*, void*) {
    if (s_corked) applyCork();
}

void onContextState(pa_context* context, void* data) {
    auto* api = static_cast<pa_mainloop_api*>(data);
    const pa_context_state_t state = pa_context_get_state(context);
    if (!PA_CONTEXT_IS_GOOD(state)) api->quit(api, 1);
    if (state != PA_CONTEXT_READY) return;
    const pa_sample_spec spec = {PA_SAMPLE_S16LE, 44100, 2};
    pa_proplist* properties = pa_proplist_new();
    pa_proplist_sets(properties, PA_PROP_MEDIA_ROLE, s_role);
    s_stream = pa_stream_new_with_proplist(context, "silence", &spec, nullptr, properties);
    pa_proplist_free(properties);
    pa_stream_set_write_callback(s_stream, onWrite, nullptr);
    pa_stream_set_state_callback(s_stream, onStreamState, nullptr);
    pa_stream_connect_playback(s_stream, nullptr, nullptr, PA_STREAM_NOFLAGS, nullptr, nullptr);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1) s_role = argv[1];
    pa_mainloop* loop = pa_mainloop_new();
    pa_mainloop_api* api = pa_mainloop_get_api(loop);
    pa_signal_init(api);
    pa_signal_new(SIGUSR1, onSignal, nullptr);
    pa_signal_new(SIGUSR2, onSignal, nullptr);
    pa_context* context = pa_context_new(api, "ge-sound-client");
    pa_context_set_state_callback(context, onContextState, api);
    if (pa_context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) return 1;
    int status = 0;
    pa_mainloop_run(loop, &status);
    return status;
}
