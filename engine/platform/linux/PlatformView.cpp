/*
 * Keeps a tree of views and draws it into a surface, parents before their children and siblings in
 * the order they were added. A parent holds references to its subviews, while a child has only a
 * plain pointer back, which is cleared on removal and when the parent dies. The window is looked
 * up at the root of the tree, and layout requests are put off to the main run loop.
 */
#include "platform/linux/PlatformView.h"

#include "base/RefPtr.h"
#include "platform/linux/RunLoop.h"

namespace ge {

PlatformView* PlatformView::create(const Rect& frame) {
    auto* view = new PlatformView(frame);
    view->autorelease();
    return view;
}

PlatformView::~PlatformView() {
    // A child may outlive its parent through other references, so its pointer back must not
    // dangle.
    for (PlatformView* child : _subviews) child->_superview = nullptr;
}

void PlatformView::addSubview(PlatformView* view) {
    if (!view || view == this) return;
    // Leaving the old parent may drop the last reference, so one is held until the new parent has
    // its own.
    RefPtr<PlatformView> keep(view);
    view->removeFromSuperview();
    _subviews.pushBack(view);
    view->_superview = this;
}

void PlatformView::removeFromSuperview() {
    if (!_superview) return;
    PlatformView* parent = _superview;
    // Cleared before the erase, because this object may be gone afterwards.
    _superview = nullptr;
    parent->_subviews.eraseObject(this);  // may release the last reference
}

// Searches depth first, this view included, and returns the first match.
PlatformView* PlatformView::viewWithTag(int tag) {
    if (_tag == tag) return this;
    for (PlatformView* child : _subviews) {
        if (PlatformView* found = child->viewWithTag(tag)) return found;
    }
    return nullptr;
}

void PlatformView::drawInSurface(const Rect&, int, int) {}

namespace {

// Positions add up in points and are scaled only when drawn: a child at (10, 20) in a view at
// (100, 50) lands at (220, 140) at scale 2. A hidden view hides its whole subtree, and the root
// itself is not drawn.
void drawTree(PlatformView* view, const Vec2& origin, float scale, int width, int height) {
    for (PlatformView* child : view->getSubviews()) {
        if (child->isHidden()) continue;
        const Rect& frame = child->getFrame();
        const Vec2 at(origin.x + frame.origin.x, origin.y + frame.origin.y);
        child->drawInSurface(Rect(at.x * scale, at.y * scale, frame.size.width * scale, frame.size.height * scale),
                             width, height);
        drawTree(child, at, scale, width, height);
    }
}

}  // namespace

void PlatformView::drawSubviews(PlatformView* root, float scale, int width, int height) {
    if (root && width > 0 && height > 0) drawTree(root, Vec2(0, 0), scale, width, height);
}

PlatformWindow* PlatformView::getWindow() const {
    const PlatformView* root = this;
    while (root->_superview) root = root->_superview;
    return root->_window;
}

void PlatformView::setWindow(PlatformWindow* window) {
    _window = window;
    didMoveToWindow();
}

void PlatformView::setNeedsLayout() {
    if (_layoutPending) return;
    _layoutPending = true;
    RefPtr<PlatformView> self(this);
    RunLoop::main()->post([self] {
        // Cleared before the layout runs, so a request made during it posts another pass.
        self->_layoutPending = false;
        self->layoutSubviews();
    });
}

}  // namespace ge
