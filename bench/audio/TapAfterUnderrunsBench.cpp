// How soon a tap is heard once the game's sound has run dry, and whether the
// delay comes back down. The game's sound plays in a process of its own
// (ge-sound-tap-probe: the engine's audio manager, its stream on the server
// kept awake by a silent looping sound, as the music keeps it in a game) on
// a private PulseAudio daemon; a tap (SIGUSR1) plays a click, and the time
// from the play call to the read of the first loud sample from the monitor
// of the daemon's null output is its latency (as BM_EffectLatency measures
// it). Taps come 0.3 s apart, eight to a phase (two in a smoke run):
// - at the start;
// - after the process was stopped for 100 ms three times (SIGSTOP, then
//   SIGCONT; a second apart), each stop an underrun of its stream;
// - a minute after the last stop: the real minute, the stream's own quiet
//   spells (a smoke run waits three seconds).
// BM_TapAfterUnderruns: counters "start_ms", "after_underruns_ms" and
// "minute_later_ms" (each the median of its phase), "underruns" (the gaps
// the game counted and said, "the sound server ran out of the game's
// sound").
#include <benchmark/benchmark.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "support/ChildProcess.h"
#include "support/LoudSampleWatch.h"
#include "support/PrivateSoundServer.h"
#include "support/SmokeRun.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr auto kBetweenTaps = std::chrono::milliseconds(300);
constexpr int kStops = 3;
constexpr auto kStopTime = std::chrono::milliseconds(100);

size_t occurrences(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
    return n;
}

// Reads what the probe printed meanwhile (so that it never waits for a full
// pipe) for `time`.
void readFor(ge::test::ChildProcess& probe, Clock::duration time) {
    const Clock::time_point end = Clock::now() + time;
    while (Clock::now() < end && !probe.poll())
        probe.waitForLine("\n\n", std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()));
}

// The median latency of a phase of taps in ms; negative with `error` set
// when a tap went unheard.
double tapPhase(ge::test::ChildProcess& probe, ge::bench::LoudSampleWatch& watch, std::string& error) {
    std::vector<double> latencies;
    const int taps = ge::bench::smokeRun() ? 2 : 8;
    for (int i = 0; i < taps; ++i) {
        readFor(probe, kBetweenTaps);
        watch.arm();
        ::kill(probe.pid(), SIGUSR1);
        if (!probe.waitForLine("tap ", std::chrono::seconds(5))) {
            error = "the probe did not tap: " + probe.output();
            return -1;
        }
        const std::string& said = probe.output();
        const long long ns = std::stoll(said.substr(said.rfind("\ntap ") + 5));
        const Clock::time_point tapped{std::chrono::nanoseconds(ns)};
        Clock::time_point heard;
        if (!watch.waitHeard(heard)) {
            error = "a tap was not heard";
            return -1;
        }
        latencies.push_back(std::chrono::duration<double, std::milli>(heard - tapped).count());
    }
    std::sort(latencies.begin(), latencies.end());
    return latencies[latencies.size() / 2];
}

void BM_TapAfterUnderruns(benchmark::State& state) {
    ge::test::PrivateSoundServer& server = ge::test::PrivateSoundServer::shared();
    if (!server.running() && !server.start()) {
        state.SkipWithError(("no private sound server: " + server.failure()).c_str());
        return;
    }
    ge::bench::LoudSampleWatch watch(server.address(), "game_out");
    if (!watch.ready()) {
        state.SkipWithError("the output's monitor cannot be recorded");
        return;
    }
    const auto minute = ge::bench::smokeRun() ? std::chrono::seconds(3) : std::chrono::seconds(60);
    for (auto _ : state) {
        const Clock::time_point begun = Clock::now();
        ge::test::ChildProcess probe(GE_SOUND_TAP_PROBE, {},
                                     {"PULSE_SERVER=" + server.address(), "ALSOFT_DRIVERS=pulse"});
        if (!probe.waitForLine("playing", std::chrono::seconds(30))) {
            state.SkipWithError(("the probe did not play: " + probe.output()).c_str());
            return;
        }
        // The stream settles, and the watch's first reading passes.
        readFor(probe, std::chrono::seconds(1));
        std::string error;
        const double start = tapPhase(probe, watch, error);

        const size_t before = probe.output().size();
        for (int i = 0; i < kStops; ++i) {
            ::kill(probe.pid(), SIGSTOP);
            std::this_thread::sleep_for(kStopTime);
            ::kill(probe.pid(), SIGCONT);
            readFor(probe, std::chrono::seconds(1));
        }
        const Clock::time_point lastStop = Clock::now();
        const double afterUnderruns = error.empty() ? tapPhase(probe, watch, error) : -1;
        const size_t underruns = occurrences(probe.output().substr(before), "ran out of the game's sound");

        readFor(probe, minute - (Clock::now() - lastStop));
        const double minuteLater = error.empty() ? tapPhase(probe, watch, error) : -1;
        probe.terminate();
        if (!error.empty()) {
            state.SkipWithError(error.c_str());
            return;
        }
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - begun).count());
        state.counters["start_ms"] = start;
        state.counters["after_underruns_ms"] = afterUnderruns;
        state.counters["minute_later_ms"] = minuteLater;
        state.counters["underruns"] = static_cast<double>(underruns);
    }
}
BENCHMARK(BM_TapAfterUnderruns)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace
