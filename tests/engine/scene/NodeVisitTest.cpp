// Visiting: draw order, visibility, cameras, flags and model-view matrices.
#include <gtest/gtest.h>

#include "NodeProbe.h"
#include "director/Director.h"

namespace ge {
namespace test {
namespace {

// Runs visits by hand, without a frame loop, and reads the outcome from the journal and from the
// matrix and flags each probe stored at its last draw.
class NodeVisitTest : public NodeFixture {
protected:
    void visit(Node* root, uint32_t flags = 0) {
        Director* director = Director::getInstance();
        // The Director and its stack are shared between tests, so the top is reset before each
        // visit. With flags of 0 the caller reports no change above the root, and dirty bits can
        // only come from the nodes themselves.
        director->loadIdentityMatrix(Director::MatrixStackType::MODELVIEW);
        root->visit(director->getRenderer(), Mat4::IDENTITY, flags);
    }
    Journal draws() const {
        Journal result;
        // Keeps the draw entries and strips the five characters of ".draw", so "root.draw" becomes
        // "root". The size test comes first because size() is unsigned and the subtraction would
        // wrap for shorter entries.
        for (const std::string& entry : journal)
            if (entry.size() > 5 && entry.compare(entry.size() - 5, 5, ".draw") == 0)
                result.push_back(entry.substr(0, entry.size() - 5));
        return result;
    }
};

TEST_F(NodeVisitTest, ChildrenBelowZeroDrawBeforeTheParent) {
    NodeProbe* root = probe("root");
    root->addChild(probe("zero"), 0);
    root->addChild(probe("minus"), -1);
    root->addChild(probe("plus"), 1);
    root->addChild(probe("minus2"), -1);
    visit(root);
    // The visit sorts the children first. Both nodes at -1 then draw in the order they were added,
    // the parent follows, and z = 0 already counts as in front of it.
    EXPECT_EQ(draws(), (Journal{"minus", "minus2", "root", "zero", "plus"}));
}

TEST_F(NodeVisitTest, InvisibleNodesHideTheirSubtree) {
    NodeProbe* root = probe("root");
    NodeProbe* hidden = probe("hidden");
    root->addChild(hidden);
    hidden->addChild(probe("below"));
    hidden->setVisible(false);
    visit(root);
    // The node below is visible itself, but the walk stops at its hidden parent and never reaches
    // it.
    EXPECT_EQ(draws(), (Journal{"root"}));

    journal.clear();
    hidden->setVisible(true);
    visit(root);
    EXPECT_EQ(draws(), (Journal{"root", "hidden", "below"}));
    // Shown again, it recomputes its matrix.
    EXPECT_TRUE(hidden->lastDrawFlags & Node::FLAGS_TRANSFORM_DIRTY);
}

TEST_F(NodeVisitTest, CameraMaskSkipsOnlyTheNodesOwnDraw) {
    Camera* camera = Camera::create();
    camera->setCameraFlag(2);
    NodeProbe* root = probe("root");
    NodeProbe* other = probe("other");
    NodeProbe* seen = probe("seen");
    // A node draws when its mask shares a bit with the camera's flag 2: masks 2 and 3 do, mask 1
    // does not. `seen` hangs below the skipped node and must draw all the same.
    root->setCameraMask(2);
    other->setCameraMask(1);
    seen->setCameraMask(3);
    root->addChild(other);
    other->addChild(seen);

    // This pointer is static; the fixture's TearDown sets it back to null before it drains the
    // pool.
    Camera::visitingCamera = camera;
    visit(root);
    EXPECT_EQ(draws(), (Journal{"root", "seen"}));

    journal.clear();
    Camera::visitingCamera = nullptr;
    // Without a visiting camera the masks are not consulted, so all three nodes draw.
    visit(root);
    EXPECT_EQ(draws(), (Journal{"root", "other", "seen"}));
}

TEST_F(NodeVisitTest, ModelViewIsRecomputedOnlyBelowAChange) {
    NodeProbe* root = probe("root");
    NodeProbe* child = probe("child");
    NodeProbe* leaf = probe("leaf");
    root->addChild(child);
    child->addChild(leaf);
    child->setPosition(10, 0);
    leaf->setPosition(0, 5);
    visit(root);
    // The offsets add up along the path: (10, 0) from the child and (0, 5) from the leaf.
    EXPECT_FLOAT_EQ(leaf->lastDrawTransform.m[12], 10);
    EXPECT_FLOAT_EQ(leaf->lastDrawTransform.m[13], 5);

    visit(root);  // nothing changed
    // The first visit used up the dirty state, and a caller passing 0 adds none, so the second
    // visit must report no change.
    EXPECT_EQ(root->lastDrawFlags, 0u);
    EXPECT_EQ(leaf->lastDrawFlags, 0u);

    child->setPosition(20, 0);
    visit(root);
    EXPECT_EQ(root->lastDrawFlags, 0u);
    // The leaf itself did not change; it gets the bit from its parent. The root, above the change,
    // stays at 0.
    EXPECT_EQ(leaf->lastDrawFlags, uint32_t(Node::FLAGS_TRANSFORM_DIRTY));
    EXPECT_FLOAT_EQ(leaf->lastDrawTransform.m[12], 20);

    // Switching the extra matrix off still counts as a change.
    leaf->setAdditionalTransform(nullptr);
    visit(root);
    EXPECT_EQ(leaf->lastDrawFlags, uint32_t(Node::FLAGS_TRANSFORM_DIRTY));
    // A change does not travel upwards: the leaf is marked dirty, its parent is not.
    EXPECT_EQ(child->lastDrawFlags, 0u);
}

TEST_F(NodeVisitTest, VisitLeavesTheMatrixStackAsItFoundIt) {
    Director* director = Director::getInstance();
    Mat4 top;
    top.m[12] = 3;
    director->loadMatrix(Director::MatrixStackType::MODELVIEW, top);
    NodeProbe* root = probe("root");
    root->addChild(probe("child"));
    root->setPosition(1, 0);
    // The form without arguments takes its parent matrix from the top of the stack, so the root
    // draws at 3 + 1 = 4.
    root->visit();
    EXPECT_FLOAT_EQ(root->lastDrawTransform.m[12], 4);  // the stack's top × the node
    // Whatever the visit pushed has to be popped again, or the next node visited would inherit
    // this one's offset.
    EXPECT_FLOAT_EQ(director->getMatrix(Director::MatrixStackType::MODELVIEW).m[12], 3);
    // Leaves an identity on top for whoever uses the shared stack next.
    director->loadIdentityMatrix(Director::MatrixStackType::MODELVIEW);
}

TEST_F(NodeVisitTest, NormalizedPositionFollowsTheParentsSize) {
    Node* root = Node::create();
    Node* parent = Node::create();
    Node* child = Node::create();
    root->addChild(parent);
    parent->addChild(child);
    parent->setContentSize(Size(200, 100));
    child->setNormalizedPosition(Vec2(0.5f, 0.5f));
    visit(root);
    // The position is worked out during the visit as a fraction of the parent's size: 0.5 × 200 =
    // 100 and 0.5 × 100 = 50.
    EXPECT_FLOAT_EQ(child->getPosition().x, 100);
    EXPECT_FLOAT_EQ(child->getPosition().y, 50);

    parent->setContentSize(Size(400, 100));
    visit(root);
    EXPECT_FLOAT_EQ(child->getPosition().x, 200);

    // Setting the current position keeps normalized positioning on; a new
    // position switches it off.
    child->setPosition(200, 50);
    parent->setContentSize(Size(600, 100));
    visit(root);
    // 0.5 × 600 = 300 shows that the fraction still applies after the position was set to the
    // value it already had.
    EXPECT_FLOAT_EQ(child->getPosition().x, 300);
    child->setPosition(1, 1);
    parent->setContentSize(Size(800, 100));
    visit(root);
    // Had normalized positioning stayed on, the width of 800 would have moved the child to 400.
    EXPECT_FLOAT_EQ(child->getPosition().x, 1);
}

}  // namespace
}  // namespace test
}  // namespace ge
