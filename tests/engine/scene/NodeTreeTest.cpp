// The node tree: adding, finding, ordering and removing children.
#include <gtest/gtest.h>

#include "NodeProbe.h"
#include "base/RefPtr.h"
#include "scene/Scene.h"

namespace ge {
namespace test {
namespace {

using NodeTreeTest = NodeFixture;

// Reports the children in their stored order and does not sort, so a test can see the list both
// before and after a sort.
std::vector<std::string> names(const Node* parent) {
    std::vector<std::string> result;
    for (const Node* child : parent->getChildren()) result.push_back(child->getName());
    return result;
}

TEST_F(NodeTreeTest, NewNodeDefaults) {
    // Other tests build on these values: the visiting tests, for instance, need new nodes to be
    // visible and to have camera mask 1.
    Node* node = Node::create();
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->getTag(), Node::INVALID_TAG);
    EXPECT_EQ(node->getName(), "");
    EXPECT_EQ(node->getLocalZOrder(), 0);
    EXPECT_TRUE(node->isVisible());
    EXPECT_FALSE(node->isRunning());
    EXPECT_EQ(node->getChildrenCount(), 0);
    EXPECT_EQ(node->getParent(), nullptr);
    EXPECT_EQ(node->getColor(), Color3B::WHITE);
    EXPECT_EQ(node->getOpacity(), 255);
    EXPECT_EQ(node->getCameraMask(), 1);
}

TEST_F(NodeTreeTest, AddFormsSetOnlyWhatTheyName) {
    Node* parent = Node::create();
    Node* a = Node::create();
    a->setLocalZOrder(5);
    a->setTag(11);
    a->setName("a");
    // The short form takes z order, tag and name from the child itself; each longer form below
    // overrides just the values passed to it.
    parent->addChild(a);
    EXPECT_EQ(a->getLocalZOrder(), 5);
    EXPECT_EQ(a->getTag(), 11);
    EXPECT_EQ(a->getName(), "a");

    Node* b = Node::create();
    b->setTag(12);
    b->setName("b");
    parent->addChild(b, 3);
    EXPECT_EQ(b->getLocalZOrder(), 3);
    EXPECT_EQ(b->getTag(), 12);
    EXPECT_EQ(b->getName(), "b");

    Node* c = Node::create();
    c->setName("c");
    // An integer as third argument is a tag, so the name set before stays. The string form further
    // down is the reverse: it sets the name and leaves the tag alone.
    parent->addChild(c, 1, 42);
    EXPECT_EQ(c->getTag(), 42);
    EXPECT_EQ(c->getName(), "c");

    Node* d = Node::create();
    d->setTag(7);
    parent->addChild(d, 2, std::string("named"));
    EXPECT_EQ(d->getTag(), 7);
    EXPECT_EQ(d->getName(), "named");

    EXPECT_EQ(parent->getChildByTag(42), c);
    EXPECT_EQ(parent->getChildByName("named"), d);
    EXPECT_EQ(parent->getChildByTag(99), nullptr);
    // "nam" is the beginning of an existing name, which shows that lookup needs the whole name to
    // match.
    EXPECT_EQ(parent->getChildByName("nam"), nullptr);
    for (Node* child : parent->getChildren()) EXPECT_EQ(child->getParent(), parent);
}

TEST_F(NodeTreeTest, AddRefusesNullAndChildrenOfAnotherParent) {
    Node* first = Node::create();
    Node* second = Node::create();
    Node* child = Node::create();
    // A null child is ignored and does not count; the single child expected below is the real one.
    first->addChild(nullptr);
    first->addChild(child);
    // The refusal must come before anything is written to the child. Otherwise it would keep its
    // first parent but carry the tag 5 meant for the second.
    second->addChild(child, 1, 5);
    EXPECT_EQ(first->getChildrenCount(), 1);
    EXPECT_EQ(second->getChildrenCount(), 0);
    EXPECT_EQ(child->getParent(), first);
    EXPECT_EQ(child->getTag(), Node::INVALID_TAG);
}

TEST_F(NodeTreeTest, ChildrenOrderByZThenArrival) {
    struct Add {
        const char* name;
        int z;
    };
    // The z values repeat and are out of order on purpose. Sorted, the -1 pair comes first as q,
    // t, then the zeros p, s, then the twos r, u, each pair in the order it was added.
    const Add adds[] = {{"p", 0}, {"q", -1}, {"r", 2}, {"s", 0}, {"t", -1}, {"u", 2}};
    Node* parent = Node::create();
    for (const Add& add : adds) {
        Node* child = Node::create();
        child->setName(add.name);
        parent->addChild(child, add.z);
    }
    // Sorting waits for the next visit.
    EXPECT_EQ(names(parent), (std::vector<std::string>{"p", "q", "r", "s", "t", "u"}));
    // Called directly in place of a visit, so the stored order can be compared without drawing.
    parent->sortAllChildren();
    EXPECT_EQ(names(parent), (std::vector<std::string>{"q", "t", "p", "s", "r", "u"}));

    // Reordering to the same z gives a new arrival: p now comes after s.
    parent->reorderChild(parent->getChildByName("p"), 0);
    parent->sortAllChildren();
    EXPECT_EQ(names(parent), (std::vector<std::string>{"q", "t", "s", "p", "r", "u"}));

    // setLocalZOrder goes through the parent.
    parent->getChildByName("u")->setLocalZOrder(-5);
    // With z = -5, u moves from the end to the front, while the others keep the order of the
    // previous sort.
    parent->sortAllChildren();
    EXPECT_EQ(names(parent), (std::vector<std::string>{"u", "q", "t", "s", "p", "r"}));
}

TEST_F(NodeTreeTest, SetLocalZOrderWithTheSameValueKeepsArrival) {
    Node* parent = Node::create();
    Node* a = Node::create();
    Node* b = Node::create();
    parent->addChild(a, 1);
    parent->addChild(b, 1);
    const int arrival = a->getOrderOfArrival();
    // Setting the value it already has must leave the arrival alone, unlike reorderChild, which
    // gives a new arrival even for the same z.
    a->setLocalZOrder(1);
    EXPECT_EQ(a->getOrderOfArrival(), arrival);
    a->setLocalZOrder(2);
    // Although a was added first, its real change of z counts as a later arrival, so it would
    // follow b among equals.
    EXPECT_GT(a->getOrderOfArrival(), b->getOrderOfArrival());
}

TEST_F(NodeTreeTest, RemovalsDetachAndRelease) {
    // The RefPtrs add a reference on top of the pool's. Since the pool is not drained during this
    // test, nodes held by raw pointer also outlive their removal and can still be queried.
    RefPtr<Node> parent(Node::create());
    RefPtr<Node> kept(Node::create());
    kept->setTag(1);
    Node* byName = Node::create();
    byName->setName("n");
    parent->addChild(kept.get());
    parent->addChild(byName);
    EXPECT_EQ(kept->getReferenceCount(), 3u);  // pool, RefPtr, parent

    parent->removeChildByTag(1);
    EXPECT_EQ(kept->getParent(), nullptr);
    // Exactly the parent's reference is given back; the pool and the RefPtr still hold the node.
    EXPECT_EQ(kept->getReferenceCount(), 2u);
    // These three calls must leave the node's count and the other child as they are: the tag no
    // longer matches, the node is not in the list, and it has no parent to leave.
    parent->removeChildByTag(1);       // absent: nothing
    parent->removeChild(kept.get());  // not a child: nothing
    kept->removeFromParent();          // no parent: nothing

    parent->removeChildByName("n");
    EXPECT_EQ(parent->getChildrenCount(), 0);

    Node* a = Node::create();
    Node* b = Node::create();
    parent->addChild(a);
    parent->addChild(b);
    a->removeFromParent();
    EXPECT_EQ(names(parent.get()).size(), 1u);
    // Only b is left at this point, because a took itself out through its parent.
    parent->removeAllChildren();
    EXPECT_EQ(parent->getChildrenCount(), 0);
    EXPECT_EQ(b->getParent(), nullptr);
}

TEST_F(NodeTreeTest, DestroyedParentClearsParentPointersWithoutExit) {
    Node* root = Node::create();
    // Paired with the release below, after which the pool alone holds the root. Draining the pool
    // then destroys it at a known moment.
    root->retain();
    NodeProbe* child = probe("child");
    // Keeps the child alive past the drain, so that it can be inspected once the root and the pool
    // have let go.
    RefPtr<Node> keep(child);
    root->addChild(child);
    root->onEnter();
    // Drops the "child.enter" entry, so anything found later must come from the root's
    // destruction.
    journal.clear();
    root->release();
    PoolManager::getInstance()->getCurrentPool()->clear();  // the root's last reference
    EXPECT_EQ(child->getParent(), nullptr);
    // The root was running when it died, yet the child gets no exit or cleanup call; destruction
    // only detaches and releases it.
    EXPECT_TRUE(journal.empty());
    // Of the three holders, the pool, the root and `keep`, only `keep` remains.
    EXPECT_EQ(child->getReferenceCount(), 1u);
}

TEST_F(NodeTreeTest, GetSceneFindsTheRootScene) {
    Scene* scene = Scene::create();
    Node* mid = Node::create();
    Node* leaf = Node::create();
    scene->addChild(mid);
    mid->addChild(leaf);
    EXPECT_EQ(leaf->getScene(), scene);
    EXPECT_EQ(mid->getScene(), scene);
    // The scene does not report itself; the answer is a scene above the node, and here nothing is
    // above it.
    EXPECT_EQ(scene->getScene(), nullptr);

    Node* root = Node::create();
    Node* detached = Node::create();
    root->addChild(detached);
    // Having a parent is not enough: the topmost node here is a plain Node, so there is no scene
    // to return.
    EXPECT_EQ(detached->getScene(), nullptr);
}

TEST_F(NodeTreeTest, DescriptionAndUserObject) {
    Node* node = Node::create();
    node->setTag(7);
    EXPECT_EQ(node->getDescription(), "<Node | Tag = 7");

    RefPtr<Node> object(Node::create());
    // Later counts are compared with this value, so the test does not depend on how many holders
    // the object starts with.
    const unsigned before = object->getReferenceCount();
    node->setUserObject(object.get());
    node->setUserObject(object.get());  // the same object again is safe
    // Two calls with the same object leave one extra reference, not two, and passing null below
    // gives that one back.
    EXPECT_EQ(object->getReferenceCount(), before + 1);
    node->setUserObject(nullptr);
    EXPECT_EQ(object->getReferenceCount(), before);
}

}  // namespace
}  // namespace test
}  // namespace ge
