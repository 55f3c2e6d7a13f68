// Visiting a 10,000-node tree: the transform and visit work per frame, when
// nothing changed and when every node moved. Nodes draw nothing yet, so this
// measures the matrices, the flags and the walk itself.
#include <benchmark/benchmark.h>

#include "base/AutoreleasePool.h"
#include "director/Director.h"
#include "base/RefPtr.h"
#include "scene/Node.h"

namespace {

using ge::Node;

constexpr int kGroups = 99;
constexpr int kLeavesPerGroup = 100;  // 1 root + 99 groups + 9,900 leaves

ge::RefPtr<Node> makeTree() {
    ge::RefPtr<Node> root(Node::create());
    for (int g = 0; g < kGroups; ++g) {
        Node* group = Node::create();
        group->setPosition(float(g), 10.0f);
        group->setContentSize(ge::Size(50, 50));
        group->setAnchorPoint(ge::Vec2(0.5f, 0.5f));
        root->addChild(group, g % 3 - 1);
        for (int l = 0; l < kLeavesPerGroup; ++l) {
            Node* leaf = Node::create();
            leaf->setPosition(float(l), float(g));
            leaf->setRotation(float(l % 360));
            leaf->setContentSize(ge::Size(8, 8));
            group->addChild(leaf, l % 2);
        }
    }
    ge::PoolManager::getInstance()->getCurrentPool()->clear();
    return root;
}

void visit(Node* root) {
    root->visit(ge::Director::getInstance()->getRenderer(), ge::Mat4::IDENTITY, 0);
}

void moveAll(Node* node, float offset) {
    node->setPosition(node->getPositionX() + offset, node->getPositionY());
    for (Node* child : node->getChildren()) moveAll(child, offset);
}

void BM_VisitStaticTree(benchmark::State& state) {
    ge::RefPtr<Node> root = makeTree();
    visit(root.get());  // the first visit computes every matrix
    for (auto _ : state) visit(root.get());
    state.SetItemsProcessed(state.iterations() * (1 + kGroups + kGroups * kLeavesPerGroup));
}
BENCHMARK(BM_VisitStaticTree)->Unit(benchmark::kMicrosecond);

void BM_VisitTreeWithEveryNodeMoved(benchmark::State& state) {
    ge::RefPtr<Node> root = makeTree();
    visit(root.get());
    float offset = 1.0f;
    for (auto _ : state) {
        moveAll(root.get(), offset);
        offset = -offset;
        visit(root.get());
    }
    state.SetItemsProcessed(state.iterations() * (1 + kGroups + kGroups * kLeavesPerGroup));
}
BENCHMARK(BM_VisitTreeWithEveryNodeMoved)->Unit(benchmark::kMicrosecond);

}  // namespace
