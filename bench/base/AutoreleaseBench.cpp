#include <benchmark/benchmark.h>

#include <vector>

#include "base/AutoreleasePool.h"
#include "base/Ref.h"

namespace {

class BenchObject : public ge::Ref {};

// Autoreleases 10,000 fresh objects and drains the pool, as a busy frame would.
void BM_AutoreleaseAndDrain10000(benchmark::State& state) {
    constexpr int kObjects = 10000;
    ge::AutoreleasePool* pool = ge::PoolManager::getInstance()->getCurrentPool();
    for (auto _ : state) {
        for (int i = 0; i < kObjects; ++i) {
            (new BenchObject())->autorelease();
        }
        pool->clear();
    }
    state.SetItemsProcessed(state.iterations() * kObjects);
}
BENCHMARK(BM_AutoreleaseAndDrain10000);

// The pool's own cost: the objects outlive the drain, which only gives back
// the extra reference each one took.
void BM_AutoreleaseAndDrainRetained10000(benchmark::State& state) {
    constexpr int kObjects = 10000;
    std::vector<BenchObject*> objects;
    for (int i = 0; i < kObjects; ++i) objects.push_back(new BenchObject());
    ge::AutoreleasePool* pool = ge::PoolManager::getInstance()->getCurrentPool();
    for (auto _ : state) {
        for (BenchObject* object : objects) {
            object->retain();
            object->autorelease();
        }
        pool->clear();
    }
    for (BenchObject* object : objects) object->release();
    state.SetItemsProcessed(state.iterations() * kObjects);
}
BENCHMARK(BM_AutoreleaseAndDrainRetained10000);

}  // namespace
