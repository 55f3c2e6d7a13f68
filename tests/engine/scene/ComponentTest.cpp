// Components: added, updated and removed through their node.
#include <gtest/gtest.h>

#include "NodeProbe.h"
#include "director/Director.h"
#include "base/RefPtr.h"
#include "base/Scheduler.h"
#include "scene/Component.h"

namespace ge {
namespace test {
namespace {

// Exercises how a node drives its components. Each Probe writes its name and the hook it received
// into the fixture's journal, so a test triggers something on the node and then compares the whole
// journal with the expected sequence. Tests clear the journal between phases so that a comparison
// covers only the latest step. Owner pointers and reference counts are checked beside it, because
// the node retains a component while it is attached and must drop both on removal or on its own
// destruction.
class Probe : public Component {
public:
    Probe(const std::string& name, Journal* journal) : _journal(journal) { setName(name); }
    void onEnter() override { _journal->push_back(getName() + ".enter"); }
    void onExit() override { _journal->push_back(getName() + ".exit"); }
    void update(float) override { _journal->push_back(getName() + ".update"); }

private:
    Journal* _journal;
};

class ComponentTest : public NodeFixture {
protected:
    // The new object starts with one reference and RefPtr adds a second; the release drops the
    // creation reference. The returned pointer is then the sole owner, which is why the tests
    // expect a count of 2 while attached and 1 afterwards.
    RefPtr<Probe> component(const std::string& name) {
        RefPtr<Probe> probe(new Probe(name, &journal));
        probe->release();
        return probe;
    }
};

TEST_F(ComponentTest, LifeCycleThroughTheNode) {
    Node* node = Node::create();
    RefPtr<Probe> a = component("a");
    RefPtr<Probe> b = component("b");
    EXPECT_FALSE(node->removeComponent("a"));  // no container yet
    EXPECT_FALSE(node->removeComponent(a.get()));

    EXPECT_TRUE(node->addComponent(a.get()));
    EXPECT_EQ(a->getOwner(), node);
    EXPECT_EQ(a->getReferenceCount(), 2u);
    RefPtr<Probe> twin = component("a");
    EXPECT_FALSE(node->addComponent(twin.get()));  // the name is taken
    EXPECT_EQ(twin->getOwner(), nullptr);
    EXPECT_TRUE(node->addComponent(b.get()));

    node->update(0.1f);
    // The first two entries are the enters, in the order of adding. Only the updates behind them
    // are sorted, so the test does not depend on the order in which the node walks its components.
    std::sort(journal.begin() + 2, journal.end());
    EXPECT_EQ(journal, (Journal{"a.enter", "b.enter", "a.update", "b.update"}));

    journal.clear();
    EXPECT_TRUE(node->removeComponent("a"));
    EXPECT_FALSE(node->removeComponent("a"));
    EXPECT_TRUE(node->removeComponent(a.get()));  // absent, but a container exists
    EXPECT_EQ(journal, (Journal{"a.exit"}));
    EXPECT_EQ(a->getOwner(), nullptr);
    EXPECT_EQ(a->getReferenceCount(), 1u);

    journal.clear();
    node->removeAllComponents();
    EXPECT_EQ(journal, (Journal{"b.exit"}));
    EXPECT_EQ(b->getReferenceCount(), 1u);
    node->update(0.1f);
    EXPECT_EQ(journal, (Journal{"b.exit"}));
}

TEST_F(ComponentTest, ScheduledNodeUpdatesItsComponents) {
    Node* node = Node::create();
    node->addComponent(component("c").get());
    node->onEnter();
    node->scheduleUpdate();
    journal.clear();
    Director::getInstance()->getScheduler()->update(0.1f);
    EXPECT_EQ(journal, (Journal{"c.update"}));

    // Removing every component also stops the node's update.
    node->removeAllComponents();
    node->addComponent(component("d").get());
    // Drops "d.enter", so that an empty journal after the tick shows that adding a component does
    // not resume the stopped update.
    journal.clear();
    Director::getInstance()->getScheduler()->update(0.1f);
    EXPECT_EQ(journal, Journal{});
    node->onExit();
}

TEST_F(ComponentTest, DestroyedNodeReleasesComponentsWithExit) {
    RefPtr<Probe> c = component("c");
    Node* node = Node::create();
    node->addComponent(c.get());
    // The pool holds the only reference to the node, so clearing it destroys the node here, while
    // c survives through the RefPtr.
    PoolManager::getInstance()->getCurrentPool()->clear();
    EXPECT_EQ(journal, (Journal{"c.enter", "c.exit"}));
    EXPECT_EQ(c->getOwner(), nullptr);
    EXPECT_EQ(c->getReferenceCount(), 1u);
}

}  // namespace
}  // namespace test
}  // namespace ge
