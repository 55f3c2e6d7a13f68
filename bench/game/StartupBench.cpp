// The game's start-up as the launch runs it, on a headless surface with the
// resources the build made: AppDelegate's launch callback (design resolution,
// the game context's work with the font mapping and the preloading of every
// sprite sheet, the volumes, the launch image, the first scene) and the first
// frame. Each iteration starts from empty caches, as a new process would (the
// files stay in the system's file cache). Counters: the phases as the game
// records them (wall ms each, averaged) and the main thread's CPU time.
#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <string>

#include "app/AppDelegate.h"
#include "app/StartupPhases.h"
#include "base/AutoreleasePool.h"
#include "director/Director.h"
#include "platform/GLView.h"
#include "files/FileUtilsApple.h"
#include "platform/linux/window/SDLGLWindow.h"
#include "support/BenchSurface.h"
#include "support/CounterName.h"
#include "support/SmokeRun.h"

namespace {

using namespace ge;

class StartupGLView : public GLView {
public:
    StartupGLView() { setFrameSize(640, 1136); }
    void end() override { release(); }
    bool isOpenGLReady() override { return true; }
    void swapBuffers() override {}
};

void BM_StartupToFirstFrame(benchmark::State& state) {
    FileUtilsApple::setResourceDirectory(GE_GAME_RESOURCE_DIR);
    // Each launch ends the director, as the game does at exit: the drawing
    // benchmarks' surface goes first, and this window goes with the case.
    bench::releaseBenchSurface();
    SDLGLWindowConfig config;
    config.title = "start-up bench";
    config.width = 640;
    config.height = 1136;
    config.headless = true;
    const std::unique_ptr<SDLGLWindow> window = SDLGLWindow::create(config);
    if (!window) {
        state.SkipWithError("no headless GL surface");
        return;
    }
    std::map<std::string, double> phaseMs;
    double mainCpuMs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Ending the director deletes it: each launch has a new one.
        Director* director = Director::getInstance();
        auto* view = new StartupGLView();
        director->setOpenGLView(view);
        view->release();
        auto application = std::make_unique<AppDelegate>();
        StartupPhases& phases = StartupPhases::get();
        phases.restart();
        state.ResumeTiming();

        application->applicationDidFinishLaunching();
        phases.begin("first frame");
        director->mainLoop();

        state.PauseTiming();
        phases.end();
        for (const StartupPhases::Phase& phase : phases.phases()) {
            phaseMs[bench::counterName(phase.name, "_ms")] += phase.wallSeconds * 1e3;
            mainCpuMs += phase.cpuSeconds * 1e3;
        }
        // The director ends with everything it holds, as at exit.
        director->end();
        director->mainLoop();
        application.reset();
        PoolManager::getInstance()->getCurrentPool()->clear();
        state.ResumeTiming();
    }
    for (const auto& phase : phaseMs)
        state.counters[phase.first] = benchmark::Counter(phase.second, benchmark::Counter::kAvgIterations);
    state.counters["main_thread_cpu_ms"] = benchmark::Counter(mainCpuMs, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_StartupToFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(bench::iterations(5));

}  // namespace
