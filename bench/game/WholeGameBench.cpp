// BM_WholeGameFrames: the first run of the scripted whole game
// (tests/data/e2e/whole_game.script: the loading screen, the intro video,
// the menu, the settings with a log-in, the arena, the tutorial, a whole
// game to the score board, another game left in the middle, the credits),
// played in this process at the design resolution on the pbuffer (a small
// window in a smoke run), with every frame timed: wall time, the GL
// driver's drawing included (glFinish). The GL driver starts with an empty
// shader cache, as the first start after installing does.
// Counters, for the frames after the loading screen: "slowest_ms" (the
// slowest frame; the label names the screen it showed), "median_ms",
// "frames", and "programs_built" (built-in GL programs compiled and linked
// during those frames: on a software rasteriser each can hold its frame up).
#include <benchmark/benchmark.h>
#include <cxxabi.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <typeinfo>
#include <vector>

#include "ScriptedRun.h"
#include "director/Director.h"
#include "engine/platform/TempFolder.h"
#include "renderer/GLProgramCache.h"
#include "scene/Scene.h"
#include "scenes/LoadingScene.h"
#include "support/BenchSurface.h"
#include "support/FrameSamples.h"
#include "support/FreshPlayer.h"
#include "support/ScopedEnvironment.h"
#include "support/ShellTestHost.h"
#include "support/SmokeRun.h"

namespace {

using namespace ge;

std::string className(const Scene* scene) {
    if (!scene) return "no screen";
    int status = 0;
    char* name = abi::__cxa_demangle(typeid(*scene).name(), nullptr, nullptr, &status);
    const std::string result = status == 0 && name ? name : typeid(*scene).name();
    std::free(name);
    return result;
}

int programsBuilt() {
    GLProgramCache* cache = GLProgramCache::getInstanceIfCreated();
    return cache ? cache->builtInProgramsBuilt() : 0;
}

void BM_WholeGameFrames(benchmark::State& state) {
    bench::releaseBenchSurface();
    // The first run of the script, launched at the benchmark's size.
    std::ifstream file(std::string(GE_E2E_SCRIPT_DIR) + "/whole_game.script");
    std::stringstream text;
    text << file.rdbuf();
    const std::string script = text.str();
    const size_t launch = script.find("launch ");
    const size_t quit = script.find("\nquit");
    if (launch == std::string::npos || quit == std::string::npos) {
        state.SkipWithError("whole_game.script has no first run");
        return;
    }
    const std::string firstRun = script.substr(script.find('\n', launch) + 1, quit - script.find('\n', launch));
    double slowestMs = 0, medianMs = 0;
    long frames = 0;
    int programs = 0;
    std::string slowestScreen;
    for (auto _ : state) {
        const bench::FreshPlayer freshPlayer;
        const test::TempFolder shaderCache;
        test::ScopedEnvironment cacheFolder;
        cacheFolder.set("MESA_SHADER_CACHE_DIR", shaderCache.path());
        game_test::ScriptedRun run({});
        if (!run.run(bench::launchStep())) {
            state.SkipWithError(("the game did not launch: " + run.error()).c_str());
            return;
        }
        bench::FrameSamples samples;
        bool loaded = false;
        int programsAtLoad = 0;
        double slowest = 0;
        std::string slowestOn;
        run.host()->setFrameTimer([&](std::chrono::nanoseconds took) {
            Scene* scene = Director::getInstance()->getRunningScene();
            if (!loaded && (!scene || dynamic_cast<LoadingScene*>(scene))) return;
            if (!loaded) programsAtLoad = programsBuilt();
            loaded = true;
            samples.add(took);
            const double ms = std::chrono::duration<double, std::milli>(took).count();
            if (ms > slowest) {
                slowest = ms;
                slowestOn = className(scene);
            }
        });
        if (!run.run(firstRun)) {
            state.SkipWithError(("the script stopped: " + run.error()).c_str());
            return;
        }
        programs = programsBuilt() - programsAtLoad;
        run.host()->setFrameTimer({});
        slowestMs = slowest;
        slowestScreen = slowestOn;
        medianMs = samples.medianMs();
        frames = samples.size();
    }
    state.counters["slowest_ms"] = slowestMs;
    state.counters["median_ms"] = medianMs;
    state.counters["frames"] = static_cast<double>(frames);
    state.counters["programs_built"] = programs;
    state.SetLabel("slowest on " + slowestScreen);
}
BENCHMARK(BM_WholeGameFrames)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);

}  // namespace
