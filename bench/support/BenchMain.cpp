// The main of the benchmarks: the drawing benchmarks' surfaces are SDL's
// offscreen pbuffers unless the caller chose a video driver (a case in a
// window sets its own, support/ScreenSurface.h); then Google Benchmark's own
// command line. A smoke run (support/SmokeRun.h) runs in an environment of
// the build tree's own, as the tests do, and fails when any case could not
// run: each names its reason.
//
// Every benchmark's sound goes to a private sound server started before the
// first of them runs, and OpenAL Soft chooses its drivers (once for the
// process) with that server there, so the sound benchmarks find their server
// whichever benchmark used OpenAL first: the benchmarks pass in any order.
// The game's sound, which the benchmarks that run the game open, ends with
// the run: its OpenAL device is closed before the library's own end.
#include <AL/alc.h>
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <vector>

#include "audio/SimpleAudioEngineOpenAL.h"
#include "director/Director.h"
#include "platform/linux/sound/AudioSession.h"
#include "support/PrivateSoundServer.h"
#include "support/ScreenRun.h"
#include "support/SmokeRun.h"

namespace {

void makeFolder(const std::string& path) { ::mkdir(path.c_str(), 0700); }

// A smoke run, like the tests, writes only inside the build tree, reaches no
// desktop service and plays no sound (its sound server is the private one).
void prepareSmokeEnvironment() {
    ::setenv("ALSOFT_DRIVERS", "null", 0);
    const std::string home = std::string(GE_BINARY_DIR) + "/test-home";
    makeFolder(home);
    for (const char* folder : {"data", "config", "cache"}) makeFolder(home + "/" + folder);
    ::setenv("HOME", home.c_str(), 1);
    ::setenv("XDG_DATA_HOME", (home + "/data").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (home + "/config").c_str(), 1);
    ::setenv("XDG_CACHE_HOME", (home + "/cache").c_str(), 1);
    ::setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + home + "/no-session-bus").c_str(), 1);
    ::setenv("PULSE_SERVER", ("unix:" + home + "/no-sound-server").c_str(), 1);
}

// The end of the benchmarks' run: the game's screens, then its sound (the
// OpenAL device the game's runs opened, and the sound server's news and
// outputs).
void endRun() {
    ge::bench::endScreenRun();
    ge::SimpleAudioEngine::end();
    ge::AudioSession::shutdown();
}

// The console's report, with the cases that ended in an error noted.
class SmokeReporter : public benchmark::ConsoleReporter {
public:
    SmokeReporter() : ConsoleReporter(OO_Tabular) {}
    void ReportRuns(const std::vector<Run>& reports) override {
        for (const Run& run : reports) {
            if (run.error_occurred) failed.push_back(run.benchmark_name() + ": " + run.error_message);
        }
        ConsoleReporter::ReportRuns(reports);
    }
    std::vector<std::string> failed;
};

}  // namespace

int main(int argc, char** argv) {
    ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
    ge::Director::install();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    if (ge::bench::smokeRun()) prepareSmokeEnvironment();
    ge::test::PrivateSoundServer& server = ge::test::PrivateSoundServer::shared();
    if (!server.start()) std::fprintf(stderr, "no private sound server: %s\n", server.failure().c_str());
    // OpenAL Soft chooses its drivers when it first opens a device: now,
    // while the server runs (it ends ten seconds after its last client, and
    // starts again on the same socket for the next sound benchmark).
    if (ALCdevice* device = alcOpenDevice(nullptr)) alcCloseDevice(device);
    if (!ge::bench::smokeRun()) {
        benchmark::RunSpecifiedBenchmarks();
        endRun();
        benchmark::Shutdown();
        return 0;
    }
    SmokeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    endRun();
    benchmark::Shutdown();
    for (const std::string& failure : reporter.failed) std::fprintf(stderr, "did not run: %s\n", failure.c_str());
    return reporter.failed.empty() ? 0 : 1;
}
