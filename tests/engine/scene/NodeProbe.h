#pragma once
// Test nodes that write their life-cycle calls and draws into a shared
// journal, and a fixture that drains the autorelease pool after each test.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "base/AutoreleasePool.h"
#include "scene/Camera.h"
#include "scene/Node.h"
#include "scene/ProtectedNode.h"

namespace ge {
namespace test {

using Journal = std::vector<std::string>;

// Records "<label>.<call>" for every life-cycle call and draw.
template <class Base>
class Recording : public Base {
public:
    static Recording* create(const std::string& label, Journal* journal) {
        auto* node = new Recording(label, journal);
        node->init();
        node->autorelease();
        return node;
    }

    void onEnter() override {
        note("enter");
        Base::onEnter();
    }
    void onEnterTransitionDidFinish() override {
        note("entered");
        Base::onEnterTransitionDidFinish();
    }
    void onExitTransitionDidStart() override {
        note("exiting");
        Base::onExitTransitionDidStart();
    }
    void onExit() override {
        note("exit");
        Base::onExit();
    }
    void cleanup() override {
        note("cleanup");
        Base::cleanup();
    }
    void draw(Renderer*, const Mat4& transform, uint32_t flags) override {
        note("draw");
        lastDrawTransform = transform;
        lastDrawFlags = flags;
    }

    // Called after each entry, before the base operation runs.
    std::function<void(const std::string& call)> hook;
    Mat4 lastDrawTransform;
    uint32_t lastDrawFlags = 0;

private:
    Recording(const std::string& label, Journal* journal) : _label(label), _journal(journal) {
        this->setName(label);
    }
    void note(const char* call) {
        _journal->push_back(_label + "." + call);
        if (hook) hook(call);
    }

    std::string _label;
    Journal* _journal;
};

using NodeProbe = Recording<Node>;
using ProtectedProbe = Recording<ProtectedNode>;

class NodeFixture : public ::testing::Test {
protected:
    void TearDown() override {
        Camera::visitingCamera = nullptr;
        PoolManager::getInstance()->getCurrentPool()->clear();
    }

    NodeProbe* probe(const std::string& label) { return NodeProbe::create(label, &journal); }
    ProtectedProbe* protectedProbe(const std::string& label) {
        return ProtectedProbe::create(label, &journal);
    }

    Journal journal;
};

}  // namespace test
}  // namespace ge
