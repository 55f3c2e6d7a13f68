#include "support/ScreenRun.h"

#include <memory>

#include "ScriptedRun.h"
#include "support/BenchSurface.h"
#include "support/FreshPlayer.h"
#include "support/SmokeRun.h"

namespace ge::bench {

namespace {

// Members go in reverse order: the run (window, director), the player's
// folder, then the environment that opened the window.
struct KeptRun {
    std::string key;
    std::unique_ptr<SurfaceEnvironment> environment;
    std::unique_ptr<FreshPlayer> player;
    std::unique_ptr<game_test::ScriptedRun> run;
};

// Ended on purpose, never by the process's exit.
std::unique_ptr<KeptRun>& kept() {
    static auto* run = new std::unique_ptr<KeptRun>();
    return *run;
}

}  // namespace

void endScreenRun() { kept().reset(); }

game_test::ScriptedRun* screenRun(benchmark::State& state, Surface surface, const std::string& script) {
    const std::string key = std::string(surfaceName(surface)) + "\n" + script;
    if (!kept() || kept()->key != key) {
        // The game brings its own window and director.
        releaseBenchSurface();
        auto fresh = std::make_unique<KeptRun>();
        fresh->key = key;
        fresh->environment = std::make_unique<SurfaceEnvironment>(surface);
        if (!fresh->environment->problem().empty()) {
            state.SkipWithError(fresh->environment->problem().c_str());
            return nullptr;
        }
        fresh->player = std::make_unique<FreshPlayer>(true);
        fresh->run = std::make_unique<game_test::ScriptedRun>(game_test::ScriptedRun::Options{});
        if (!fresh->run->run(launchStep() + script)) {
            state.SkipWithError(("the screen was not reached: " + fresh->run->error()).c_str());
            return nullptr;
        }
        kept() = std::move(fresh);
    }
    if (!kept()->environment->ready(state, kept()->run->host())) return nullptr;
    return kept()->run.get();
}

}  // namespace ge::bench
