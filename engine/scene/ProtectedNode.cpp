/*
 * Keeps a second child list beside the one inherited from Node and takes it through the same life
 * cycle, drawing and colour updates. Adding or reordering a child only marks the list; the sort
 * happens at the next visit, which then merges both lists around the node's own draw. Children
 * added to or removed from a running node receive the enter or exit calls at once, so their state
 * matches the node's. Both lists share one arrival counter and the model-view matrix computed by
 * processParentFlags.
 */
#include "scene/ProtectedNode.h"

#include <algorithm>

#include "base/Log.h"
#include "base/RefPtr.h"
#include "base/Services.h"

namespace ge {

// The returned node is autoreleased, so a caller that wants to keep it must retain it or add it to
// a parent. A failed init yields null.
ProtectedNode* ProtectedNode::create() {
    ProtectedNode* node = new ProtectedNode();
    if (node->init()) {
        node->autorelease();
        return node;
    }
    delete node;
    return nullptr;
}

// The list member still exists while the destructor body runs. A child that somebody else retains
// must not go on pointing at a destroyed parent.
ProtectedNode::~ProtectedNode() { forgetParentOf(_protectedChildren); }

void ProtectedNode::addProtectedChild(Node* child) {
    if (!child) {
        ge::log("ProtectedNode::addProtectedChild: the child is null");
        return;
    }
    addProtectedChild(child, child->getLocalZOrder(), child->getTag());
}

void ProtectedNode::addProtectedChild(Node* child, int localZOrder) {
    if (!child) {
        ge::log("ProtectedNode::addProtectedChild: the child is null");
        return;
    }
    addProtectedChild(child, localZOrder, child->getTag());
}

// The shorter overloads end here, filling in the child's current z order and tag, so an override
// of this one sees every addition made through them.
void ProtectedNode::addProtectedChild(Node* child, int localZOrder, int tag) {
    if (!child || child->getParent()) {
        ge::log("ProtectedNode::addProtectedChild: the child is null or already has a parent");
        return;
    }
    if (_protectedChildren.empty()) _protectedChildren.reserve(4);
    _reorderProtectedChildDirty = true;
    _protectedChildren.pushBack(child);
    child->setLocalZOrder(localZOrder);
    child->setTag(tag);
    child->setParent(this);
    // std::sort is not stable, so the z order alone would not fix the sequence of equal children;
    // the rising arrival number tells them apart.
    child->setOrderOfArrival(globalOrderOfArrival++);

    // A child joining a running node has missed the node's onEnter and is caught up here. The
    // second call follows only if the node's own transition has already finished; otherwise it
    // comes with onEnterTransitionDidFinish.
    if (_running) {
        child->onEnter();
        if (_isTransitionFinished) child->onEnterTransitionDidFinish();
    }
    if (_cascadeColorEnabled) updateCascadeColor();
    if (_cascadeOpacityEnabled) updateCascadeOpacity();
}

// Returns the first match in list order. Sorting can change that order, so with duplicate tags the
// answer may change too.
Node* ProtectedNode::getProtectedChildByTag(int tag) {
    for (Node* child : _protectedChildren)
        if (child && child->getTag() == tag) return child;
    return nullptr;
}

void ProtectedNode::removeProtectedChild(Node* child, bool cleanup) {
    // Null, a normal child or a stranger is not in this list and is ignored.
    if (_protectedChildren.empty() || !_protectedChildren.contains(child)) return;
    // Holds the child until the function returns: erasing it from the list may drop the last other
    // reference, and the exit callbacks may release it too.
    RefPtr<Node> keep(child);
    if (_running) {
        child->onExitTransitionDidStart();
        child->onExit();
    }
    if (cleanup) child->cleanup();
    // The parent is cleared after the exit and cleanup steps, so their callbacks can still reach
    // it.
    child->setParent(nullptr);
    _protectedChildren.eraseObject(child);
}

void ProtectedNode::removeProtectedChildByTag(int tag, bool cleanup) {
    if (Node* child = getProtectedChildByTag(tag)) removeProtectedChild(child, cleanup);
}

void ProtectedNode::removeAllProtectedChildren() { removeAllProtectedChildrenWithCleanup(true); }

void ProtectedNode::removeAllProtectedChildrenWithCleanup(bool cleanup) {
    // Taken out first, so that callbacks of the exit steps see a consistent
    // list; children they add stay.
    Vector<Node*> removed(std::move(_protectedChildren));
    detachRemovedChildren(removed, cleanup);
}

// The fresh arrival number puts the child after siblings of the same z order, even when its z
// order is unchanged. Membership is not checked, so pass only a protected child of this node.
void ProtectedNode::reorderProtectedChild(Node* child, int localZOrder) {
    if (!child) return;
    _reorderProtectedChildDirty = true;
    child->setOrderOfArrival(globalOrderOfArrival++);
    child->setLocalZOrder(localZOrder);
}

void ProtectedNode::sortAllProtectedChildren() {
    // Called on each visit, so an unchanged list costs one test.
    if (!_reorderProtectedChildDirty) return;
    std::sort(_protectedChildren.begin(), _protectedChildren.end(), nodeComparisonLess);
    _reorderProtectedChildDirty = false;
}

// ---------------------------------------------------------------------------
// Life cycle: the node's own step first, then the protected children.

void ProtectedNode::onEnter() {
    Node::onEnter();
    enterChildren(_protectedChildren);
}

void ProtectedNode::onEnterTransitionDidFinish() {
    Node::onEnterTransitionDidFinish();
    forEachChild(_protectedChildren, [](Node* child) { child->onEnterTransitionDidFinish(); });
}

void ProtectedNode::onExitTransitionDidStart() {
    Node::onExitTransitionDidStart();
    forEachChild(_protectedChildren, [](Node* child) { child->onExitTransitionDidStart(); });
}

void ProtectedNode::onExit() {
    Node::onExit();
    exitChildren(_protectedChildren);
}

void ProtectedNode::cleanup() {
    Node::cleanup();
    forEachChild(_protectedChildren, [](Node* child) { child->cleanup(); });
}

// ---------------------------------------------------------------------------
// Visiting

void ProtectedNode::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    // Unlike in Node::visit, a camera mismatch ends the whole visit. It does so before
    // processParentFlags, so the node's own pending update flags survive until a camera that sees
    // it comes along.
    if (!_visible || !isVisitableByVisitingCamera()) return;

    const uint32_t flags = processParentFlags(parentTransform, parentFlags);
    Services* services = Services::getInstance();
    services->pushMatrix(Services::MatrixStackType::MODELVIEW);
    services->loadMatrix(Services::MatrixStackType::MODELVIEW, _modelViewTransform);
    visitChildrenAndSelf(renderer, flags);
    services->popMatrix(Services::MatrixStackType::MODELVIEW);
}

void ProtectedNode::visitChildrenAndSelf(Renderer* renderer, uint32_t flags) {
    sortAllChildren();
    sortAllProtectedChildren();

    // The two indices outlive their first loops, and the later loops resume from them. Normal
    // children at z -1 and 2 with protected ones at -3 and 0 are drawn as normal -1, protected -3,
    // the node, protected 0, normal 2: z orders are compared within a list, not across the two.
    std::ptrdiff_t i = 0;
    for (; i < _children.size(); ++i) {
        Node* child = _children.at(i);
        if (!child || child->getLocalZOrder() >= 0) break;
        child->visit(renderer, _modelViewTransform, flags);
    }
    std::ptrdiff_t j = 0;
    for (; j < _protectedChildren.size(); ++j) {
        Node* child = _protectedChildren.at(j);
        if (!child || child->getLocalZOrder() >= 0) break;
        child->visit(renderer, _modelViewTransform, flags);
    }

    // visit has already made this test; it matters when a subclass calls this method directly.
    if (isVisitableByVisitingCamera()) draw(renderer, _modelViewTransform, flags);

    for (; j < _protectedChildren.size(); ++j)
        _protectedChildren.at(j)->visit(renderer, _modelViewTransform, flags);
    for (; i < _children.size(); ++i) _children.at(i)->visit(renderer, _modelViewTransform, flags);
}

// ---------------------------------------------------------------------------
// Colour and opacity: the cascade flags decide for the normal children only.

void ProtectedNode::updateDisplayedOpacity(uint8_t parentOpacity) {
    // Comes first because the loops pass on the _displayedOpacity it computes.
    applyParentOpacity(parentOpacity);
    if (_cascadeOpacityEnabled)
        for (Node* child : _children) child->updateDisplayedOpacity(_displayedOpacity);
    for (Node* child : _protectedChildren) child->updateDisplayedOpacity(_displayedOpacity);
}

void ProtectedNode::updateDisplayedColor(const Color3B& parentColor) {
    applyParentColor(parentColor);
    if (_cascadeColorEnabled)
        for (Node* child : _children) child->updateDisplayedColor(_displayedColor);
    for (Node* child : _protectedChildren) child->updateDisplayedColor(_displayedColor);
}

void ProtectedNode::disableCascadeOpacity() {
    // Drops the parent's share: a node with its own opacity of 200 shows 200 again. The children
    // get 255, the neutral parent value, so that only their own opacity counts.
    _displayedOpacity = _realOpacity;
    for (Node* child : _children) child->updateDisplayedOpacity(255);
    for (Node* child : _protectedChildren) child->updateDisplayedOpacity(255);
}

// White is the neutral parent colour, as 255 is for the opacity.
void ProtectedNode::disableCascadeColor() {
    for (Node* child : _children) child->updateDisplayedColor(Color3B::WHITE);
    for (Node* child : _protectedChildren) child->updateDisplayedColor(Color3B::WHITE);
}

}  // namespace ge
