// The game's sound on a busy machine: a game played for 60 seconds in real
// time by the headless runner (tests/data/e2e/sound_run.script: the game
// screen's turns with their effects, over a tone that plays as the music
// from the start of the game, so that the game's sound never falls silent by
// itself), on 2 cores (the benchmark, the runner and the sound server all
// run on the first two cores the benchmark may use: cores 0 and 1, or those
// of its own taskset, so that it can run beside other work), Mesa's software
// rasteriser drawing the game's frames at the design resolution into a
// pbuffer, and a private PulseAudio daemon as the sound server. What the
// server's output plays is heard at its monitor from the first sound after
// the tone starts.
//
// BM_SoundGapsDuringAGame: counters "gaps" (runs of digital silence of 2 ms
// or more in what the output plays: sound missing from the game's stream),
// "longest_gap_ms", "underruns" (the gaps the game itself counted and said,
// "the sound server ran out of the game's sound"), "heard_s" (the seconds of
// the output heard), "runner_cpu_s" (the runner's CPU time, its start included)
// and "load_1min_before"/"load_1min_after" (the machine's load average: other
// work on the machine competes for the same cores).
#include <benchmark/benchmark.h>
#include <sched.h>
#include <sndfile.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "support/ChildProcess.h"
#include "support/MonitorListener.h"
#include "support/PrivateSoundServer.h"
#include "support/SmokeRun.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kSeconds = 60;
// A smoke run only shows that the game is heard and counted.
constexpr int kSmokeSeconds = 3;
constexpr long kGapFrames = 44100 * 2 / 1000;

// Runs of digital silence in what an output plays, from its first sound on.
class GapCounter {
public:
    void heard(const int16_t* samples, size_t frames) {
        std::lock_guard<std::mutex> lock(_mutex);
        if (!_counting) return;
        if (!samples) {  // the recorder missed a piece: no gap is made of it
            endRun();
            return;
        }
        for (size_t i = 0; i < frames; ++i) {
            const bool silent = samples[2 * i] == 0 && samples[2 * i + 1] == 0;
            if (!_started && !silent) _started = true;
            if (!_started) continue;
            ++_frames;
            if (silent) {
                ++_run;
            } else {
                endRun();
            }
        }
    }
    void start() {
        std::lock_guard<std::mutex> lock(_mutex);
        _counting = true;
    }
    void stop() {
        std::lock_guard<std::mutex> lock(_mutex);
        _counting = false;
    }
    int gaps() const { return _gaps; }
    double longestMs() const { return _longest * 1000.0 / 44100; }
    double seconds() const { return _frames / 44100.0; }

private:
    void endRun() {
        if (_run >= kGapFrames) ++_gaps;
        _longest = std::max(_longest, _run);
        _run = 0;
    }

    std::mutex _mutex;
    bool _counting = false;
    bool _started = false;
    long _frames = 0;
    long _run = 0;
    long _longest = 0;
    int _gaps = 0;
};

// The calling thread, and the processes it starts, on the first two cores
// it may use while it lives.
class TwoCores {
public:
    TwoCores() {
        _had = sched_getaffinity(0, sizeof _before, &_before) == 0;
        if (!_had) return;
        cpu_set_t two;
        CPU_ZERO(&two);
        int taken = 0;
        for (int cpu = 0; cpu < CPU_SETSIZE && taken < 2; ++cpu) {
            if (!CPU_ISSET(cpu, &_before)) continue;
            CPU_SET(cpu, &two);
            ++taken;
        }
        _set = taken == 2 && sched_setaffinity(0, sizeof two, &two) == 0;
    }
    ~TwoCores() {
        if (_had) sched_setaffinity(0, sizeof _before, &_before);
    }
    bool set() const { return _set; }

private:
    cpu_set_t _before;
    bool _had = false;
    bool _set = false;
};

// Two seconds of 441 Hz, half of full scale, in stereo: whole periods, so
// that it loops without a seam. The path, or empty.
std::string writeTone(const fs::path& path) {
    SF_INFO info{};
    info.samplerate = 44100;
    info.channels = 2;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!file) return "";
    std::vector<short> samples(2 * 88200);
    for (size_t i = 0; i < samples.size() / 2; ++i)
        samples[2 * i] = samples[2 * i + 1] = static_cast<short>(16384 * std::sin(2 * M_PI * 441.0 * i / 44100));
    const bool written = sf_writef_short(file, samples.data(), 88200) == 88200;
    sf_close(file);
    return written ? path.string() : "";
}

double loadAverage() {
    double load[1] = {0};
    return getloadavg(load, 1) == 1 ? load[0] : -1;
}

size_t count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
    return n;
}

void BM_SoundGapsDuringAGame(benchmark::State& state) {
    const TwoCores cores;
    if (!cores.set()) {
        state.SkipWithError("the benchmark may not use two cores of this machine");
        return;
    }
    ge::test::PrivateSoundServer server;
    if (!server.prepare() || !server.launch()) {
        state.SkipWithError(("no private sound server: " + server.failure()).c_str());
        return;
    }
    // A client from the start: the daemon ends ten seconds after its last
    // one, and the game may take longer to connect on a busy machine.
    const ge::bench::MonitorListener keeper(server.address(), "game_out",
                                            [](const int16_t*, size_t, Clock::time_point) {});
    const fs::path home = fs::temp_directory_path() / "quorvel-varn-bench-sound";
    fs::remove_all(home);
    fs::create_directories(home);
    const std::string tone = writeTone(home / "tone.wav");
    if (tone.empty()) {
        state.SkipWithError("the tone cannot be written");
        return;
    }
    const double loadBefore = loadAverage();
    for (auto _ : state) {
        ge::test::ChildProcess runner(GE_HEADLESS_RUNNER,
                                      {"GE_SCRIPT=" + std::string(GE_E2E_SCRIPT_DIR) + "/sound_run.script",
                                       "GE_DATA_HOME=" + (home / "data").string(), "GE_REAL_TIME=1",
                                       "GE_TEST_SOUND_SERVER=" + server.address(), "GE_MUSIC=" + tone,
                                       "LIBGL_ALWAYS_SOFTWARE=1"});
        if (!runner.started() || !runner.waitForLine("mark music", std::chrono::seconds(300))) {
            state.SkipWithError(("the game screen was not reached: " + runner.report()).c_str());
            return;
        }
        const size_t from = runner.output().size();
        // Listened to from now on: nothing of the loading and the menus
        // waits in the recording.
        GapCounter gaps;
        ge::bench::MonitorListener listener(server.address(), "game_out",
                                            [&gaps](const int16_t* samples, size_t frames, Clock::time_point) {
                                                gaps.heard(samples, frames);
                                            });
        if (!listener.ready()) {
            state.SkipWithError("the monitor of the sound server's output cannot be recorded");
            return;
        }
        gaps.start();
        const int seconds = ge::bench::smokeRun() ? kSmokeSeconds : kSeconds;
        const auto end = Clock::now() + std::chrono::seconds(seconds);
        // The runner's output is read meanwhile, so that it never waits for
        // a full pipe.
        while (Clock::now() < end && !runner.poll()) runner.waitForLine("\n\n", std::chrono::milliseconds(200));
        gaps.stop();
        const bool ran = !runner.poll();
        // Killed: the runner plays its script on whatever SIGTERM asks.
        rusage usage{};
        if (ran) ::kill(runner.pid(), SIGKILL);
        runner.wait(&usage);
        if (!ran) {
            state.SkipWithError(("the game ended before the minute was over: " + runner.report()).c_str());
            return;
        }
        const double cpu = usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
                           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
        state.SetIterationTime(seconds);
        state.counters["gaps"] = gaps.gaps();
        state.counters["longest_gap_ms"] = gaps.longestMs();
        state.counters["underruns"] =
            static_cast<double>(count(runner.output().substr(from), "ran out of the game's sound"));
        state.counters["heard_s"] = gaps.seconds();
        // Over the whole run, from the start of the game (its loading too).
        state.counters["runner_cpu_s"] = cpu;
    }
    state.counters["load_1min_before"] = loadBefore;
    state.counters["load_1min_after"] = loadAverage();
    fs::remove_all(home);
}
BENCHMARK(BM_SoundGapsDuringAGame)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace
