#pragma once
// Shared helpers of the action tests: a fixture that makes running nodes and
// steps the director's action manager by hand, and probe actions that write
// every start, update and stop into a journal.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "actions/ActionInstant.h"
#include "actions/ActionInterval.h"
#include "actions/ActionManager.h"
#include "base/AutoreleasePool.h"
#include "director/Director.h"
#include "base/RefPtr.h"
#include "scene/Node.h"

namespace ge {
namespace test {

// One frame of the tests' clock.
constexpr float kFrame = 1.0f / 64;

using Journal = std::vector<std::string>;

// A position as a comparable, printable pair.
using XY = std::pair<float, float>;
inline XY xy(const Node* node) { return {node->getPositionX(), node->getPositionY()}; }

inline std::string num(float value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
    return text;
}

// Journals "<name>.start", "<name>.update <t>" and "<name>.stop".
template <class Base>
class Probe : public Base {
public:
    static Probe* create(const std::string& name, float duration, Journal* journal) {
        auto* probe = new Probe(name, journal);
        probe->initDuration(duration);
        probe->autorelease();
        return probe;
    }

    Probe* clone() const override { return create(_name + "'", this->_duration, _journal); }
    Probe* reverse() const override { return create(_name + "~", this->_duration, _journal); }
    void startWithTarget(Node* target) override {
        _journal->push_back(_name + ".start");
        Base::startWithTarget(target);
    }
    void stop() override {
        _journal->push_back(_name + ".stop");
        Base::stop();
    }
    void update(float t) override { _journal->push_back(_name + ".update " + num(t)); }

private:
    Probe(std::string name, Journal* journal) : _name(std::move(name)), _journal(journal) {}
    void initDuration(float duration) {
        if constexpr (std::is_base_of_v<ActionInterval, Base>) this->initWithDuration(duration);
    }

    std::string _name;
    Journal* _journal;
};

using ProbeInterval = Probe<ActionInterval>;
using ProbeInstant = Probe<ActionInstant>;

// Makes nodes that are running (so their actions start unpaused) and steps
// the director's action manager directly, one frame per call.
class ActionFixture : public ::testing::Test {
protected:
    void TearDown() override {
        for (auto& node : nodes) node->stopAllActions();
        nodes.clear();
        PoolManager::getInstance()->getCurrentPool()->clear();
    }

    Node* makeNode(bool running = true) {
        Node* node = Node::create();
        if (running) node->onEnter();
        nodes.emplace_back(node);
        return node;
    }

    ActionManager* manager() const { return Director::getInstance()->getActionManager(); }

    template <class A>
    A* run(Node* node, A* action) {
        node->runAction(action);
        return action;
    }

    void frame(float dt) { manager()->update(dt); }

    // The x of the node after each of `frames` frames of dt.
    std::vector<float> traceX(Node* node, int frames, float dt) {
        std::vector<float> out;
        for (int i = 0; i < frames; ++i) {
            frame(dt);
            out.push_back(node->getPositionX());
        }
        return out;
    }

    std::vector<RefPtr<Node>> nodes;
    Journal journal;
};

}  // namespace test
}  // namespace ge
