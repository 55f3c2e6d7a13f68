// Protected children: apart from the normal ones, but entered, drawn and
// tinted with the node.
#include <gtest/gtest.h>

#include "NodeProbe.h"
#include "director/Director.h"
#include "base/RefPtr.h"

namespace ge {
namespace test {
namespace {

class ProtectedNodeTest : public NodeFixture {
protected:
    void visit(Node* root) {
        // Unlike a visit that checks matrices, this one leaves the matrix stack alone, since these
        // tests look only at the order of calls.
        root->visit(Director::getInstance()->getRenderer(), Mat4::IDENTITY, 0);
    }
    // Lists the labels of the nodes that logged one given call, in order. Everything after the
    // last dot is compared, so asking for "enter" does not also pick up "entered", and labels such
    // as "normal-1" come back whole.
    Journal only(const std::string& suffix) const {
        Journal result;
        for (const std::string& entry : journal) {
            const size_t dot = entry.rfind('.');
            if (entry.compare(dot + 1, std::string::npos, suffix) == 0)
                result.push_back(entry.substr(0, dot));
        }
        return result;
    }
};

TEST_F(ProtectedNodeTest, HiddenFromTheNormalChildOperations) {
    ProtectedNode* widget = ProtectedNode::create();
    Node* part = Node::create();
    part->setName("part");
    // The arguments are z order 0 and tag 9. The tag can be found only through the protected
    // lookup; the normal one returns null for it.
    widget->addProtectedChild(part, 0, 9);
    widget->addChild(Node::create());
    EXPECT_EQ(part->getParent(), widget);
    EXPECT_EQ(widget->getChildByTag(9), nullptr);
    EXPECT_EQ(widget->getChildByName("part"), nullptr);
    // Only the plain child is counted, although the widget is parent to both.
    EXPECT_EQ(widget->getChildrenCount(), 1);
    widget->removeAllChildren();
    // Removing all normal children must leave the protected list untouched; taking this part out
    // needs the protected call below.
    EXPECT_EQ(widget->getProtectedChildByTag(9), part);

    widget->removeProtectedChildByTag(9);
    EXPECT_EQ(part->getParent(), nullptr);
    EXPECT_EQ(widget->getProtectedChildByTag(9), nullptr);
}

TEST_F(ProtectedNodeTest, DrawOrderInterleavesTheTwoLists) {
    ProtectedProbe* widget = protectedProbe("node");
    widget->addChild(probe("normal0"), 0);
    widget->addProtectedChild(probe("protected0"), 0);
    widget->addChild(probe("normal-1"), -1);
    widget->addProtectedChild(probe("protected-1"), -1);
    visit(widget);
    // Below zero the normal children draw before the protected ones, and from zero up the
    // protected ones come first. The protected nodes thus lie directly around the node's own draw,
    // with the normal ones outside.
    EXPECT_EQ(only("draw"),
              (Journal{"normal-1", "protected-1", "node", "protected0", "normal0"}));

    // Reordering a protected child sorts the protected list again.
    journal.clear();
    // None of the protected children was given a tag, so this lookup matches the first in the
    // list. The visit above has sorted it, which makes that "protected-1"; it moves from z = -1 to
    // 5 and now draws last among the protected ones.
    widget->reorderProtectedChild(widget->getProtectedChildByTag(Node::INVALID_TAG), 5);
    widget->addProtectedChild(probe("protected1"), 1);
    visit(widget);
    EXPECT_EQ(only("draw"),
              (Journal{"normal-1", "node", "protected0", "protected1", "protected-1", "normal0"}));
}

TEST_F(ProtectedNodeTest, InvisibleOrUnseenSkipsEverything) {
    ProtectedProbe* widget = protectedProbe("node");
    widget->addChild(probe("normal"));
    widget->addProtectedChild(probe("protected"));
    widget->setVisible(false);
    visit(widget);
    widget->setVisible(true);
    Camera* camera = Camera::create();
    // Flag 4 shares no bit with the default camera mask of 1, so the camera does not see the
    // widget.
    camera->setCameraFlag(4);
    Camera::visitingCamera = camera;
    visit(widget);
    // The journal is not cleared between the two visits, so this one check covers both the hidden
    // and the unseen case.
    EXPECT_EQ(only("draw"), Journal{});
}

TEST_F(ProtectedNodeTest, LifeCycleReachesProtectedChildrenAfterTheNode) {
    ProtectedProbe* widget = protectedProbe("node");
    widget->addChild(probe("normal"));
    widget->addProtectedChild(probe("protected"));
    // The five calls are made by hand in the order of a full life cycle, from entering to cleanup.
    widget->onEnter();
    widget->onEnterTransitionDidFinish();
    widget->onExitTransitionDidStart();
    widget->onExit();
    widget->cleanup();
    // A probe notes a call before passing it on to its base class, so the node comes first; the
    // base then reaches the normal children and after them the protected ones.
    EXPECT_EQ(only("enter"), (Journal{"node", "normal", "protected"}));
    EXPECT_EQ(only("entered"), (Journal{"node", "normal", "protected"}));
    EXPECT_EQ(only("exiting"), (Journal{"node", "normal", "protected"}));
    EXPECT_EQ(only("exit"), (Journal{"node", "normal", "protected"}));
    EXPECT_EQ(only("cleanup"), (Journal{"node", "normal", "protected"}));
}

TEST_F(ProtectedNodeTest, RemovingFromARunningNode) {
    ProtectedProbe* widget = protectedProbe("node");
    NodeProbe* part = probe("part");
    RefPtr<NodeProbe> keep(part);
    widget->addProtectedChild(part);
    widget->onEnter();
    journal.clear();
    widget->addProtectedChild(probe("late"));
    // Only "enter" is logged, because the widget's own transition has not been reported as
    // finished.
    EXPECT_EQ(journal, (Journal{"late.enter"}));

    journal.clear();
    widget->removeAllProtectedChildrenWithCleanup(false);
    // Each child completes both exit steps before the next one starts, and passing false leaves
    // out cleanup.
    EXPECT_EQ(journal, (Journal{"part.exiting", "part.exit", "late.exiting", "late.exit"}));
    EXPECT_FALSE(part->isRunning());
    EXPECT_EQ(part->getParent(), nullptr);

    // The widget is still running, so the part enters again here; the journal is cleared
    // afterwards to drop that entry.
    widget->addProtectedChild(part);
    journal.clear();
    widget->removeProtectedChild(part, true);
    // With true, cleanup comes last, after the part has stopped running.
    EXPECT_EQ(journal, (Journal{"part.exiting", "part.exit", "part.cleanup"}));
}

TEST_F(ProtectedNodeTest, ProtectedChildrenAlwaysFollowColourAndOpacity) {
    ProtectedNode* widget = ProtectedNode::create();
    Node* normal = Node::create();
    Node* part = Node::create();
    widget->addChild(normal);
    widget->addProtectedChild(part);
    widget->setColor(Color3B(255, 0, 128));
    widget->setOpacity(128);
    // The part's own colour is white and its own opacity 255, so the values displayed are simply
    // the widget's.
    EXPECT_EQ(part->getDisplayedColor(), Color3B(255, 0, 128));
    EXPECT_EQ(part->getDisplayedOpacity(), 128);
    EXPECT_EQ(normal->getDisplayedColor(), Color3B::WHITE);  // cascade off
    EXPECT_EQ(normal->getDisplayedOpacity(), 255);

    widget->setCascadeOpacityEnabled(true);
    // Switching the cascade on reaches the normal child at once, without setting the opacity
    // again.
    EXPECT_EQ(normal->getDisplayedOpacity(), 128);
    widget->setCascadeOpacityEnabled(false);
    EXPECT_EQ(normal->getDisplayedOpacity(), 255);
    // Switching the cascade off puts both lists back to their own opacity, so the protected part
    // shows 255 too, although the widget's opacity is still 128.
    EXPECT_EQ(part->getDisplayedOpacity(), 255);
}

}  // namespace
}  // namespace test
}  // namespace ge
