// How long a sound effect takes from `playEffect` (the sound engine's play)
// to the sound server's output, on a private PulseAudio daemon: the time
// from the play call to the read of the first loud sample from the monitor
// of the daemon's null output, recorded in 2 ms fragments (the recorder's own
// delay is the same for every path). A null output has no device buffer of
// its own: a real one adds its latency to each path. A click of 0.1 s plays after a pause of
// 0.8 s, so an output that sleeps while nothing plays has fallen asleep.
// BM_EffectLatency/<path>:
//   0  OpenAL's own stream on the server (alcOpenDevice): the direct output;
//   1  the loopback mix fed by a thread into OpenAL's stream as the device
//      plays its buffers (the output of a machine without a sound server,
//      once the game's output everywhere), kept awake by a silent looping
//      source;
//   2  the game's stream on the server, woken by the click;
//   3  the same kept awake by a silent looping source.
// Counters: the median and the largest latency in ms.
#include <AL/al.h>
#include <AL/alc.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "audio/GSSoundEngine.h"
#include "platform/linux/sound/openal/AudioDevice.h"
#include "platform/linux/sound/openal/DeviceAudioOutput.h"
#include "support/LoudSampleWatch.h"
#include "support/OwnStream.h"
#include "support/PrivateSoundServer.h"
#include "support/SmokeRun.h"

namespace {

using namespace ge;
using Clock = std::chrono::steady_clock;

constexpr int kRate = 44100;

// OpenAL's own output device, without the engine's loopback.
class DirectDeviceSource : public AudioDeviceSource {
public:
    void* openDevice() override { return alcOpenDevice(nullptr); }
};

// The loopback mix through a DeviceAudioOutput, whatever server runs.
class DeviceOutputSource : public AudioDeviceSource {
public:
    void* openDevice() override {
        std::unique_ptr<SystemAudioOutput> output = DeviceAudioOutput::open();
        if (!output) return nullptr;
        void* handle = output->loopbackDevice();
        _outputs[handle] = std::move(output);
        return handle;
    }
    void* createContext(void* device) override {
        void* context = _outputs[device]->createContext();
        _contexts[context] = _outputs[device].get();
        return context;
    }
    void destroyContext(void* context) override {
        _contexts[context]->destroyContext(context);
        _contexts.erase(context);
    }
    void closeDevice(void* device) override { _outputs.erase(device); }

private:
    std::map<void*, std::unique_ptr<SystemAudioOutput>> _outputs;
    std::map<void*, SystemAudioOutput*> _contexts;
};

void BM_EffectLatency(benchmark::State& state) {
    test::PrivateSoundServer& server = test::PrivateSoundServer::shared();
    if (!server.start()) {
        state.SkipWithError(("no private sound server: " + server.failure()).c_str());
        return;
    }
    const int path = static_cast<int>(state.range(0));
    if (path == 0) AudioDevice::setSource(std::make_shared<DirectDeviceSource>());
    if (path == 1) AudioDevice::setSource(std::make_shared<DeviceOutputSource>());
    const std::vector<int> before = bench::ownStreams(server);
    auto* engine = new GSSoundEngine();
    if (!engine->functioning() || !bench::newOwnStream(server, before)) {
        state.SkipWithError(("the sound does not play on the private sound server (its output: \"" +
                             AudioDevice::openDeviceName() + "\")")
                                .c_str());
        engine->release();
        AudioDevice::setSource(nullptr);
        return;
    }
    std::vector<short> click(kRate / 10), silence(kRate / 10, 0);
    for (size_t i = 0; i < click.size(); ++i) click[i] = (i / 22) % 2 ? 24000 : -24000;
    engine->loadBufferFromData(0, click.data(), AL_FORMAT_MONO16, static_cast<int>(click.size() * 2), kRate);
    engine->loadBufferFromData(1, silence.data(), AL_FORMAT_MONO16, static_cast<int>(silence.size() * 2), kRate);
    if (path == 1 || path == 3) engine->playSound(1, 0, 1, 0, 1, true);
    bench::LoudSampleWatch recorder(server.address(), "game_out");
    if (!recorder.ready()) {
        state.SkipWithError("the output's monitor cannot be recorded");
        engine->release();
        AudioDevice::setSource(nullptr);
        return;
    }
    // Once unmeasured: the recorder and the output settle.
    Clock::time_point heard;
    recorder.arm();
    engine->playSound(0, 0, 1, 0, 1, false);
    recorder.waitHeard(heard);
    std::vector<double> latencies;
    for (auto _ : state) {
        std::this_thread::sleep_for(std::chrono::milliseconds(800));
        recorder.arm();
        const Clock::time_point start = Clock::now();
        engine->playSound(0, 0, 1, 0, 1, false);
        if (!recorder.waitHeard(heard)) {
            state.SkipWithError("the click was not heard");
            break;
        }
        const double seconds = std::chrono::duration<double>(heard - start).count();
        state.SetIterationTime(seconds);
        latencies.push_back(seconds * 1000);
    }
    engine->release();
    AudioDevice::setSource(nullptr);
    if (latencies.empty()) return;
    std::sort(latencies.begin(), latencies.end());
    state.counters["median_ms"] = latencies[latencies.size() / 2];
    state.counters["max_ms"] = latencies.back();
}
BENCHMARK(BM_EffectLatency)
    ->DenseRange(0, 3)
    ->Iterations(bench::iterations(15))
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
