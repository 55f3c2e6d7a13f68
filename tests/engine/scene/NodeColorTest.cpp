// Cascading colour and opacity.
#include <gtest/gtest.h>

#include "NodeProbe.h"

namespace ge {
namespace test {
namespace {

using NodeColorTest = NodeFixture;

// Displayed opacity is the child's own times the parent's displayed one over 255, in whole
// numbers: 128 × 128 / 255 = 64.25 gives 64. Without the cascade the child shows its own value.
TEST_F(NodeColorTest, OpacityCascadesOnlyFromCascadingParents) {
    struct Case {
        const char* what;
        bool cascade;
        uint8_t parent, child, expected;
    };
    const Case cases[] = {
        {"halves multiply, truncated", true, 128, 128, 64},
        {"full parent keeps the child's", true, 255, 77, 77},
        {"transparent parent hides", true, 0, 200, 0},
        {"non-cascading parent", false, 128, 128, 128},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Node* parent = Node::create();
        Node* child = Node::create();
        parent->addChild(child);
        parent->setCascadeOpacityEnabled(c.cascade);
        child->setOpacity(c.child);
        // Set after the child's, so the parent has to push its change down. The child's own
        // opacity must stay as it was, or repeated cascades would compound.
        parent->setOpacity(c.parent);
        EXPECT_EQ(child->getDisplayedOpacity(), c.expected);
        EXPECT_EQ(child->getOpacity(), c.child);
    }
}

TEST_F(NodeColorTest, ColourCascadesDownAChainPerChannel) {
    Node* root = Node::create();
    Node* mid = Node::create();
    Node* leaf = Node::create();
    root->addChild(mid);
    mid->addChild(leaf);
    root->setCascadeColorEnabled(true);
    mid->setCascadeColorEnabled(true);
    leaf->setColor(Color3B(1, 255, 100));
    mid->setColor(Color3B(254, 128, 255));
    // The root changes last and its colour must travel two levels. At mid each channel is its own
    // value times the root's over 255, so blue is 255 × 51 / 255 = 51; the leaf then multiplies by
    // mid's displayed colour, not by its own setting.
    root->setColor(Color3B(255, 255, 51));
    EXPECT_EQ(mid->getDisplayedColor(), Color3B(254, 128, 51));
    // 1 × 254 / 255 truncates to 0; 100 × 51 / 255 = 20.
    EXPECT_EQ(leaf->getDisplayedColor(), Color3B(0, 128, 20));

    // A child added later takes the cascade at once.
    Node* late = Node::create();
    mid->addChild(late);
    // The new node is white, so it shows exactly mid's displayed colour.
    EXPECT_EQ(late->getDisplayedColor(), Color3B(254, 128, 51));
}

TEST_F(NodeColorTest, DisablingTheCascadeRestoresChildren) {
    Node* parent = Node::create();
    Node* child = Node::create();
    parent->addChild(child);
    parent->setCascadeColorEnabled(true);
    parent->setCascadeOpacityEnabled(true);
    Node* grandParent = Node::create();
    grandParent->addChild(parent);
    grandParent->setCascadeColorEnabled(true);
    grandParent->setCascadeOpacityEnabled(true);
    // Black and fully transparent from above: everything below is displayed as 0, whatever its own
    // values.
    grandParent->setColor(Color3B(0, 0, 0));
    grandParent->setOpacity(0);
    parent->setColor(Color3B(200, 200, 200));
    ASSERT_EQ(parent->getDisplayedColor(), Color3B(0, 0, 0));
    ASSERT_EQ(parent->getDisplayedOpacity(), 0);

    parent->setCascadeColorEnabled(false);
    parent->setCascadeOpacityEnabled(false);
    // The child returns to its own white, not to the parent's 200 grey.
    EXPECT_EQ(child->getDisplayedColor(), Color3B::WHITE);
    EXPECT_EQ(child->getDisplayedOpacity(), 255);
    // The node's own displayed colour stays; its opacity goes back to its own.
    EXPECT_EQ(parent->getDisplayedColor(), Color3B(0, 0, 0));
    // The parent's own opacity was never changed from 255, and it is shown although the
    // grandparent still cascades 0.
    EXPECT_EQ(parent->getDisplayedOpacity(), 255);
}

}  // namespace
}  // namespace test
}  // namespace ge
