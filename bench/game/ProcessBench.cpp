// The game as a process, as a player starts it:
//
// BM_ProcessStartToFirstFrame: from starting the game's executable to its log
// line of the first drawn frame (the launch picture over the loading
// screen), with a fresh player's folder each time: window:0 on SDL's
// offscreen driver, window:1 in a window of an X server (Xvfb, started here
// when it is installed; skipped otherwise). driver_cache:0 starts with an
// empty cache folder too, as the first start after installing the game
// does; driver_cache:1 keeps the cache folder of one start made before the
// timed ones, where the GL driver keeps its compiled shaders, as every
// later start finds it. Wall time, the process's loading of its
// libraries included; five runs, of which the median counts. Counters: the
// start-up's phases as the game logs them (wall ms each; "before_main" is the
// time to the game's entry point), the main thread's CPU time and the
// process's (every thread) to the first frame.
//
// BM_ScriptedRunPeakMemory: the peak resident memory (counter "peak_rss_MB")
// of the headless runner playing tests/data/e2e/whole_game.script (a first
// run through every screen with a whole game, and a second run), and its
// wall time. Counters "peak_*": its parts at the highest sample (the
// process's own memory, "private": its mappings' private pages, which leave
// out the shared code of the GL driver and the other libraries; anonymous
// memory, mapped files such as the libraries' code, the heap in use, the GL
// textures whose copies the driver keeps, decoded images the engine holds,
// and the anonymous rest: the driver's other memory, the game's own and the
// allocator's slack); "menu_*": the same at the menu of the second run.
//
// BM_FirstStartMemory: the same parts of a first start at the game's window
// size (768 x 1024, tests/data/e2e/first_start_memory.script): "intro_*"
// during the intro video, "menu_*" at the menu after it.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <cstdio>
#include <string>
#include <vector>

#include "support/ChildProcess.h"
#include "support/CounterName.h"
#include "support/XvfbServer.h"
#include "support/SmokeRun.h"

namespace {

namespace fs = std::filesystem;
using SteadyClock = std::chrono::steady_clock;

// An empty folder of this process's own (benchmark programs of other trees
// may run at the same time), removed at exit.
fs::path freshFolder(const std::string& name) {
    static struct Sweeper {
        std::set<fs::path> folders;
        ~Sweeper() {
            std::error_code ignored;
            for (const fs::path& folder : folders) fs::remove_all(folder, ignored);
        }
    } sweeper;
    const fs::path folder =
        fs::temp_directory_path() / ("quorvel-varn-bench-" + name + "-" + std::to_string(getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    sweeper.folders.insert(folder);
    return folder;
}

// An X server of the benchmarks' own, for the life of the process.
const ge::test::XvfbServer& xServer() {
    static const ge::test::XvfbServer server;
    return server;
}

// The rest of the line of `output` that follows `text`; empty without one.
std::string lineAfter(const std::string& output, const std::string& text) {
    const size_t at = output.find(text);
    if (at == std::string::npos) return "";
    const size_t from = at + text.size();
    return output.substr(from, output.find('\n', from) - from);
}

// The game's lines "first frame drawn S s after the start" and "start-up
// phases (wall/main-thread CPU): name wall/cpu ms, ...; process CPU N ms".
void countPhases(benchmark::State& state, const std::string& output, double totalSeconds) {
    const std::string drawn = lineAfter(output, "first frame drawn ");
    if (!drawn.empty()) state.counters["before_main_ms"] = (totalSeconds - std::atof(drawn.c_str())) * 1e3;
    const std::string line = lineAfter(output, "start-up phases (wall/main-thread CPU): ");
    const size_t process = line.find("; process CPU ");
    if (process == std::string::npos) return;
    state.counters["process_cpu_ms"] = std::atof(line.c_str() + process + 14);
    double mainCpu = 0;
    for (size_t from = 0; from < process;) {
        size_t to = line.find(", ", from);
        if (to == std::string::npos || to > process) to = process;
        const std::string phase = line.substr(from, to - from);  // "name wall/cpu ms"
        const size_t figures = phase.rfind(' ', phase.size() - 4);
        double wall = 0, cpu = 0;
        if (figures != std::string::npos && std::sscanf(phase.c_str() + figures, " %lf/%lf", &wall, &cpu) == 2) {
            state.counters[ge::bench::counterName(phase.substr(0, figures), "_ms")] = wall;
            mainCpu += cpu;
        }
        from = to + 2;
    }
    state.counters["main_thread_cpu_ms"] = mainCpu;
}

void BM_ProcessStartToFirstFrame(benchmark::State& state) {
    const bool window = state.range(0) == 1;
    std::vector<std::string> env{"ALSOFT_DRIVERS=null"};
    if (window) {
        const ge::test::XvfbServer& server = xServer();
        if (!server.started()) {
            state.SkipWithError((server.problem() + " for the figure in a window").c_str());
            return;
        }
        env.push_back("SDL_VIDEODRIVER=x11");
        env.push_back("DISPLAY=" + server.display());
    } else {
        env.push_back("SDL_VIDEODRIVER=offscreen");
    }
    const bool warmCache = state.range(1) == 1;
    const fs::path cache = freshFolder("start-cache");
    // The environment of a start with a fresh player's folder.
    auto startEnv = [&] {
        const fs::path home = freshFolder("start");
        std::vector<std::string> childEnv = env;
        childEnv.push_back("XDG_DATA_HOME=" + (home / "data").string());
        childEnv.push_back("XDG_CONFIG_HOME=" + (home / "config").string());
        childEnv.push_back("XDG_CACHE_HOME=" + (warmCache ? cache : home / "cache").string());
        return childEnv;
    };
    if (warmCache) {
        ge::test::ChildProcess game(GE_GAME_EXECUTABLE, startEnv());
        if (!game.started() || !game.waitForLine("first frame drawn", std::chrono::seconds(60))) {
            state.SkipWithError(("the game drew no frame: " + game.report()).c_str());
            return;
        }
        game.terminate();
    }
    for (auto _ : state) {
        const std::vector<std::string> childEnv = startEnv();
        const auto start = SteadyClock::now();
        ge::test::ChildProcess game(GE_GAME_EXECUTABLE, childEnv);
        if (!game.started() || !game.waitForLine("first frame drawn", std::chrono::seconds(60))) {
            state.SkipWithError(("the game drew no frame: " + game.report()).c_str());
            return;
        }
        const double took = std::chrono::duration<double>(SteadyClock::now() - start).count();
        state.SetIterationTime(took);
        game.waitForLine("start-up phases", std::chrono::seconds(5));
        countPhases(state, game.output(), took);
        game.terminate();
    }
}
BENCHMARK(BM_ProcessStartToFirstFrame)
    ->ArgNames({"window", "driver_cache"})
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(ge::bench::repetitions(5))
    ->ReportAggregatesOnly(true);

// The runner's line "memory WHEN: resident R MB (anonymous A, files F);
// private P MB; heap in use H MB; GL textures T MB; decoded images I MB" as
// counters.
void countMemory(benchmark::State& state, const std::string& output, const std::string& when,
                 const std::string& prefix) {
    const std::string line = lineAfter(output, "memory " + when + ": ");
    double resident = 0, anonymous = 0, files = 0, own = 0, heap = 0, textures = 0, images = 0;
    if (std::sscanf(line.c_str(),
                    "resident %lf MB (anonymous %lf, files %lf); private %lf MB; heap in use %lf MB; GL textures %lf "
                    "MB; decoded images %lf MB",
                    &resident, &anonymous, &files, &own, &heap, &textures, &images) != 7)
        return;
    state.counters[prefix + "rss_MB"] = resident;
    state.counters[prefix + "private_MB"] = own;
    state.counters[prefix + "anon_MB"] = anonymous;
    state.counters[prefix + "files_MB"] = files;
    state.counters[prefix + "heap_MB"] = heap;
    state.counters[prefix + "gl_textures_MB"] = textures;
    state.counters[prefix + "images_MB"] = images;
    state.counters[prefix + "anon_rest_MB"] = anonymous - textures - images;
}

// Runs the headless runner on a script of tests/data/e2e with a fresh
// player's folder; its output, empty (with the benchmark skipped) when the
// run failed.
std::string runScript(benchmark::State& state, const std::string& script, rusage* usage) {
    const fs::path home = freshFolder("script");
    ge::test::ChildProcess runner(GE_HEADLESS_RUNNER, {"GE_SCRIPT=" + std::string(GE_E2E_SCRIPT_DIR) + "/" + script,
                                                       "GE_DATA_HOME=" + (home / "data").string()});
    if (!runner.started()) {
        state.SkipWithError("the headless runner did not start");
        return "";
    }
    if (!ge::test::ChildProcess::exitedWith(runner.wait(usage), 0)) {
        // The runner's own words end its output.
        state.SkipWithError(("the scripted run of " + script + " failed: " + runner.report()).c_str());
        return "";
    }
    return runner.output();
}

void BM_ScriptedRunPeakMemory(benchmark::State& state) {
    double peakMB = 0;
    for (auto _ : state) {
        rusage usage{};
        const std::string output = runScript(state, "whole_game.script", &usage);
        if (output.empty()) return;
        peakMB = std::max(peakMB, usage.ru_maxrss / 1024.0);  // kilobytes on Linux
        countMemory(state, output, "at the peak", "peak_");
        countMemory(state, output, "at mark second-run", "menu_");
    }
    state.counters["peak_rss_MB"] = peakMB;
}
BENCHMARK(BM_ScriptedRunPeakMemory)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

void BM_FirstStartMemory(benchmark::State& state) {
    for (auto _ : state) {
        rusage usage{};
        const std::string output = runScript(state, "first_start_memory.script", &usage);
        if (output.empty()) return;
        countMemory(state, output, "at mark intro", "intro_");
        countMemory(state, output, "at mark menu", "menu_");
    }
}
BENCHMARK(BM_FirstStartMemory)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace
