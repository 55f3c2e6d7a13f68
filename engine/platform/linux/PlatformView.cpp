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
    for (PlatformView* child : _subviews) child->_superview = nullptr;
}

void PlatformView::addSubview(PlatformView* view) {
    if (!view || view == this) return;
    RefPtr<PlatformView> keep(view);
    view->removeFromSuperview();
    _subviews.pushBack(view);
    view->_superview = this;
}

void PlatformView::removeFromSuperview() {
    if (!_superview) return;
    PlatformView* parent = _superview;
    _superview = nullptr;
    parent->_subviews.eraseObject(this);  // may release the last reference
}

PlatformView* PlatformView::viewWithTag(int tag) {
    if (_tag == tag) return this;
    for (PlatformView* child : _subviews) {
        if (PlatformView* found = child->viewWithTag(tag)) return found;
    }
    return nullptr;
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
        self->_layoutPending = false;
        self->layoutSubviews();
    });
}

}  // namespace ge
