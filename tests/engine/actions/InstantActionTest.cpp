// Show, hide, place, remove-self and function calls: each acts in full the
// first time it is updated and is done at once.
#include <gtest/gtest.h>

#include "ActionTestSupport.h"
#include "actions/CallFunc.h"
#include "actions/FadeTo.h"
#include "actions/MoveBy.h"
#include "actions/Sequence.h"

namespace ge {
namespace test {
namespace {


using InstantActionTest = ActionFixture;

class Token : public Ref {};

TEST_F(InstantActionTest, ShowHideAndPlaceActInTheNextFrameAndAreDropped) {
    Node* node = makeNode();
    const unsigned int baseCount = node->getReferenceCount();
    node->setVisible(false);
    run(node, Show::create());
    EXPECT_FALSE(node->isVisible());
    frame(kFrame);
    EXPECT_TRUE(node->isVisible());
    EXPECT_EQ(node->getReferenceCount(), baseCount);

    run(node, Place::create(Vec2(5, 6)));
    run(node, Hide::create());
    frame(kFrame);
    EXPECT_FALSE(node->isVisible());
    EXPECT_EQ(xy(node), XY(5, 6));
}

TEST_F(InstantActionTest, ReversesAndClones) {
    Node* node = makeNode();
    run(node, Show::create()->reverse());  // a Hide
    frame(kFrame);
    EXPECT_FALSE(node->isVisible());
    run(node, Hide::create()->reverse());  // a Show
    frame(kFrame);
    EXPECT_TRUE(node->isVisible());
    EXPECT_NE(dynamic_cast<Hide*>(Show::create()->reverse()), nullptr);
    EXPECT_NE(dynamic_cast<Show*>(Hide::create()->reverse()), nullptr);

    Place* place = Place::create(Vec2(7, 8));
    run(node, place->reverse());
    frame(kFrame);
    EXPECT_EQ(xy(node), XY(7, 8));
    node->setPosition(Vec2(0, 0));
    run(node, place->clone());
    frame(kFrame);
    EXPECT_EQ(xy(node), XY(7, 8));
}

TEST_F(InstantActionTest, CallFuncClonesCallTheirOwnCopyOfTheFunction) {
    int calls = 0;
    CallFunc* call = CallFunc::create([&] { ++calls; });
    CallFunc* copy = call->clone();
    CallFunc* back = call->reverse();
    copy->execute();
    back->execute();
    EXPECT_EQ(calls, 2);
    call->update(0.0f);  // the progress is ignored; no target is needed
    EXPECT_EQ(calls, 3);
    CallFunc::create(nullptr)->execute();  // an empty function does nothing

    // The selector target is retained while set and follows a clone.
    auto* token = new Token();
    EXPECT_TRUE(call->initWithTarget(token));
    EXPECT_EQ(token->getReferenceCount(), 2u);
    RefPtr<CallFunc> held(call->clone());
    EXPECT_EQ(token->getReferenceCount(), 3u);
    held->execute();  // no member function: the function runs
    EXPECT_EQ(calls, 4);
    call->initWithTarget(nullptr);
    held.reset();
    PoolManager::getInstance()->getCurrentPool()->clear();
    EXPECT_EQ(token->getReferenceCount(), 1u);
    token->release();
}

// The fade ends, the node leaves its parent and the manager holds nothing
// of it; the node dies with its last reference.
TEST_F(InstantActionTest, RemoveSelfWithCleanupEndsTheNodesActions) {
    Node* parent = makeNode();
    RefPtr<Node> child(Node::create());
    parent->addChild(child.get());
    const unsigned int baseCount = child->getReferenceCount();
    run(child.get(), Sequence::create(FadeOut::create(0.25f), RemoveSelf::create(true), nullptr));
    run(child.get(), MoveBy::create(1.0f, Vec2(64, 0)));
    EXPECT_EQ(child->getReferenceCount(), baseCount + 1);
    PoolManager::getInstance()->getCurrentPool()->clear();

    frame(kFrame);
    frame(0.25f);
    EXPECT_EQ(child->getParent(), nullptr);
    EXPECT_EQ(child->getOpacity(), 0);
    EXPECT_EQ(child->getReferenceCount(), 1u);  // ours only: no element left
    EXPECT_EQ(child->getPositionX(), 0.0f) << "the move went with the cleanup";
    frame(0.25f);
    EXPECT_EQ(child->getPositionX(), 0.0f);
}

// Without cleanup the node only leaves its parent: its other actions pause
// with it and go on when it is added again.
TEST_F(InstantActionTest, RemoveSelfWithoutCleanupKeepsTheOtherActions) {
    Node* parent = makeNode();
    Node* child = Node::create();
    parent->addChild(child);
    run(child, RemoveSelf::create(false)->clone());
    run(child, MoveBy::create(1.0f, Vec2(64, 0)));
    frame(kFrame);
    EXPECT_EQ(parent->getChildrenCount(), 0);
    frame(0.25f);
    EXPECT_EQ(child->getPositionX(), 0.0f);
    parent->addChild(child);
    frame(0.25f);
    EXPECT_EQ(child->getPositionX(), 16.0f);
    child->stopAllActions();
}

}  // namespace
}  // namespace test
}  // namespace ge
