#include <benchmark/benchmark.h>

#include <vector>

#include "actions/ActionEase.h"
#include "actions/ActionManager.h"
#include "actions/MoveBy.h"
#include "actions/Repeat.h"
#include "actions/Sequence.h"
#include "base/AutoreleasePool.h"
#include "base/RefPtr.h"
#include "scene/Node.h"

namespace {

constexpr int kTargets = 5000;

// One frame of the action manager with 10,000 running actions on 5,000
// targets: each target runs a move and an eased sequence of moves, both
// repeated forever so the load stays the same from frame to frame.
void BM_ActionManagerFrame10000Actions(benchmark::State& state) {
    auto* manager = new ge::ActionManager();
    std::vector<ge::RefPtr<ge::Node>> nodes;
    nodes.reserve(kTargets);
    for (int i = 0; i < kTargets; ++i) {
        ge::Node* node = ge::Node::create();
        nodes.emplace_back(node);
        manager->addAction(
            ge::RepeatForever::create(ge::MoveBy::create(1.0f + (i % 7) * 0.25f, ge::Vec2(8, 4))),
            node, false);
        manager->addAction(
            ge::RepeatForever::create(ge::Sequence::create(
                ge::EaseIn::create(ge::MoveBy::create(0.5f, ge::Vec2(0, 16)), 2.0f),
                ge::EaseBackOut::create(ge::MoveBy::create(0.5f, ge::Vec2(0, -16))), nullptr)),
            node, false);
    }
    ge::PoolManager::getInstance()->getCurrentPool()->clear();

    for (auto _ : state) {
        manager->update(1.0f / 60);
    }
    state.SetItemsProcessed(state.iterations() * kTargets * 2);

    manager->release();
    nodes.clear();
}
BENCHMARK(BM_ActionManagerFrame10000Actions)->Unit(benchmark::kMicrosecond);

}  // namespace
