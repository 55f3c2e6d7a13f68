// The search of children by name path.
#include <gtest/gtest.h>

#include "NodeProbe.h"

namespace ge {
namespace test {
namespace {

class EnumerateChildrenTest : public NodeFixture {
protected:
    // root ─┬ a ─┬ item (2)
    //       │    └ b (3) ── item (4)
    //       ├ item (5)
    //       ├ b (6) ── item (7)
    //       └ x-1 (8) ── item (9)
    void SetUp() override {
        root = Node::create();
        Node* a = add(root, "a", 1);
        add(a, "item", 2);
        add(add(a, "b", 3), "item", 4);
        add(root, "item", 5);
        add(add(root, "b", 6), "item", 7);
        add(add(root, "x-1", 8), "item", 9);
    }

    Node* add(Node* parent, const char* name, int tag) {
        Node* child = Node::create();
        parent->addChild(child, 0, std::string(name));
        child->setTag(tag);
        return child;
    }

    std::vector<int> found(const std::string& pattern, int stopAt = -1) {
        std::vector<int> tags;
        root->enumerateChildren(pattern, [&](Node* node) {
            tags.push_back(node->getTag());
            return node->getTag() == stopAt;
        });
        return tags;
    }

    Node* root = nullptr;
};

TEST_F(EnumerateChildrenTest, Patterns) {
    struct Case {
        const char* pattern;
        std::vector<int> tags;
    };
    const Case cases[] = {
        {"item", {5}},                     // direct children only
        {"//item", {5, 2, 4, 7, 9}},       // own children first, then depth first
        {"a/item", {2}},                   // below a child named a
        {"b/item", {7}},
        {"//b/item", {7, 4}},
        {"it.*", {5}},                     // a segment is a regular expression
        {"item/..", {2, 7}},               // below alphanumeric children only
        {"nothing", {}},
        {"[", {}},                         // invalid patterns match nothing
        {"//(", {}},
        {"a/(", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern);
        EXPECT_EQ(found(c.pattern), c.tags);
    }
}

TEST_F(EnumerateChildrenTest, CallbackReturningTrueStops) {
    EXPECT_EQ(found("//item", 2), (std::vector<int>{5, 2}));
    EXPECT_EQ(found("//item", 5), (std::vector<int>{5}));
}

TEST_F(EnumerateChildrenTest, CallbackMayRemoveWhatItFinds) {
    std::vector<int> tags;
    root->enumerateChildren("//item", [&](Node* node) {
        tags.push_back(node->getTag());
        node->removeFromParent();
        return false;
    });
    EXPECT_EQ(tags, (std::vector<int>{5, 2, 4, 7, 9}));
    EXPECT_EQ(found("//item"), std::vector<int>{});
    EXPECT_EQ(root->getChildrenCount(), 3);
}

}  // namespace
}  // namespace test
}  // namespace ge
