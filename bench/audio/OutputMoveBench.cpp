// How long the game's sound takes to follow the desktop's default output
// (headphones plugged in, another output chosen), on a private PulseAudio
// daemon with two null outputs: the engine plays a looping tone through its
// stream on the server, the default output is set to the other output
// (pa_context_set_default_sink, as `pactl set-default-sink` does) and the
// time runs until the tone is read from the new output's monitor, recorded in
// 2 ms pieces. Each iteration moves the sound once, back and forth.
// Counters: the median and the largest time in ms.
#include <AL/al.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

#include "audio/GSSoundEngine.h"
#include "platform/linux/sound/openal/AudioDevice.h"
#include "support/MonitorListener.h"
#include "support/OwnStream.h"
#include "support/PrivateSoundServer.h"
#include "support/SmokeRun.h"

namespace {

using namespace ge;
using Clock = std::chrono::steady_clock;

constexpr int kSampleRate = 44100;

// The first loud piece an output plays after being armed.
class LoudnessWatch {
public:
    void heard(const int16_t* samples, size_t frames, Clock::time_point at) {
        if (!samples) return;
        std::lock_guard<std::mutex> lock(_mutex);
        if (!_armed) return;
        for (size_t i = 0; i < frames * 2; ++i) {
            if (std::abs(samples[i]) < 4000) continue;
            _armed = false;
            _when = at;
            _wake.notify_all();
            return;
        }
    }
    void arm() {
        std::lock_guard<std::mutex> lock(_mutex);
        _armed = true;
    }
    // When it was heard; false after ten seconds without it.
    bool wait(Clock::time_point& when) {
        std::unique_lock<std::mutex> lock(_mutex);
        if (!_wake.wait_for(lock, std::chrono::seconds(10), [this] { return !_armed; })) return false;
        when = _when;
        return true;
    }

private:
    std::mutex _mutex;
    std::condition_variable _wake;
    bool _armed = false;
    Clock::time_point _when;
};

void BM_DefaultOutputMove(benchmark::State& state) {
    test::PrivateSoundServer& server = test::PrivateSoundServer::shared();
    if (!server.start()) {
        state.SkipWithError(("no private sound server: " + server.failure()).c_str());
        return;
    }
    const int headphones = server.loadModule("module-null-sink sink_name=headphones");
    const std::vector<int> before = bench::ownStreams(server);
    auto* engine = new GSSoundEngine();
    if (headphones < 0 || !engine->functioning()) {
        state.SkipWithError("no second output or no sound output");
        engine->release();
        return;
    }
    if (!bench::newOwnStream(server, before)) {
        state.SkipWithError(("the game's sound does not play on the private sound server (its output: \"" +
                             AudioDevice::openDeviceName() + "\")")
                                .c_str());
        engine->release();
        server.pactl("unload-module " + std::to_string(headphones));
        return;
    }
    std::vector<short> tone(kSampleRate);
    for (size_t i = 0; i < tone.size(); ++i)
        tone[i] = static_cast<short>(16000 * std::sin(2 * M_PI * 441.0 * i / kSampleRate));
    engine->loadBufferFromData(0, tone.data(), AL_FORMAT_MONO16, static_cast<int>(tone.size() * 2), kSampleRate);
    engine->playSound(0, 0, 1, 0, 1, true);
    const char* const outputs[] = {"game_out", "headphones"};
    LoudnessWatch watches[2];
    std::unique_ptr<bench::MonitorListener> listeners[2];
    for (int i = 0; i < 2; ++i) {
        LoudnessWatch* watch = &watches[i];
        listeners[i] = std::make_unique<bench::MonitorListener>(
            server.address(), outputs[i],
            [watch](const int16_t* samples, size_t frames, Clock::time_point at) { watch->heard(samples, frames, at); });
    }
    // The tone plays on the first output before the first move.
    Clock::time_point heard;
    watches[0].arm();
    bool ok = listeners[0]->ready() && listeners[1]->ready() && watches[0].wait(heard);
    std::vector<double> moves;
    int to = 1;
    for (auto _ : state) {
        if (!ok) break;
        watches[to].arm();
        const Clock::time_point start = Clock::now();
        listeners[to]->setDefaultSink(outputs[to]);
        if (!watches[to].wait(heard)) {
            ok = false;
            break;
        }
        const double seconds = std::chrono::duration<double>(heard - start).count();
        state.SetIterationTime(seconds);
        moves.push_back(seconds * 1000);
        to = 1 - to;
    }
    if (!ok) state.SkipWithError("the sound did not follow the default output");
    listeners[0]->setDefaultSink("game_out");
    engine->release();
    server.pactl("unload-module " + std::to_string(headphones));
    if (moves.empty()) return;
    std::sort(moves.begin(), moves.end());
    state.counters["median_ms"] = moves[moves.size() / 2];
    state.counters["max_ms"] = moves.back();
}
BENCHMARK(BM_DefaultOutputMove)->Iterations(bench::iterations(20))->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
