#pragma once
// Listens to the monitor of a sound server's output (a private PulseAudio
// daemon's null output, for the sound benchmarks): every piece of what the
// output plays reaches `heard` on libpulse's thread, 16-bit interleaved
// stereo, with the time it was read. The recording never moves to another
// output, whatever becomes the default.
#include <pulse/pulseaudio.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

namespace ge::bench {

class MonitorListener {
public:
    using Clock = std::chrono::steady_clock;
    // `frames` frames; null samples stand for a piece the recorder missed.
    using Heard = std::function<void(const int16_t* samples, size_t frames, Clock::time_point readAt)>;

    // Connects to the server at `address` and records the output's monitor
    // (`sink` + ".monitor"); false from ready() when it cannot.
    MonitorListener(const std::string& address, const std::string& sink, Heard heard);
    ~MonitorListener();
    MonitorListener(const MonitorListener&) = delete;
    MonitorListener& operator=(const MonitorListener&) = delete;

    bool ready() const { return _ready; }
    // Makes `sink` the server's default output (for a benchmark that moves
    // the default).
    void setDefaultSink(const std::string& sink);

private:
    static void onContextState(pa_context* context, void* data);
    static void onStreamState(pa_stream* stream, void* data);
    static void onRead(pa_stream* stream, size_t bytes, void* data);

    Heard _heard;
    pa_threaded_mainloop* _loop = nullptr;
    pa_context* _context = nullptr;
    pa_stream* _stream = nullptr;
    bool _ready = false;
};

}  // namespace ge::bench
