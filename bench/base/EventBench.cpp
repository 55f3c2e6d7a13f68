#include <benchmark/benchmark.h>

#include <string>

#include "base/AutoreleasePool.h"
#include "base/EventCustom.h"
#include "scene/EventDispatcher.h"

namespace {

// Posts one named event to a dispatcher holding `range(0)` listeners of that
// name plus as many of 20 other names (fixed priorities only, as custom
// listeners are registered), the way subsystems talk every frame.
void BM_DispatchCustomEvent(benchmark::State& state) {
    const int listeners = static_cast<int>(state.range(0));
    auto* dispatcher = new ge::EventDispatcher();
    dispatcher->setEnabled(true);
    int heard = 0;
    for (int i = 0; i < listeners; ++i) {
        dispatcher->addCustomEventListener("event_user_update_move", [&heard](ge::EventCustom*) { ++heard; });
        dispatcher->addCustomEventListener("event_other_" + std::to_string(i % 20), [](ge::EventCustom*) {});
    }
    ge::PoolManager::getInstance()->getCurrentPool()->clear();

    for (auto _ : state) {
        dispatcher->dispatchCustomEvent("event_user_update_move");
    }
    benchmark::DoNotOptimize(heard);
    state.SetItemsProcessed(state.iterations());
    dispatcher->release();
}
BENCHMARK(BM_DispatchCustomEvent)->Arg(1)->Arg(10)->Arg(100);

}  // namespace
