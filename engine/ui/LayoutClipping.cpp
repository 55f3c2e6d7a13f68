// Layout: drawing, with the children clipped by the stencil buffer or by the
// scissor box, and skipped when the clipped rectangle cannot show.
#include <algorithm>

#include "director/Director.h"
#include "math/AffineTransform.h"
#include "platform/GLView.h"
#include "renderer/Renderer.h"
#include "scene/DrawNode.h"
#include "ui/Layout.h"

namespace ge::ui {

namespace {

// The innermost clipping layout whose visit is in progress.
Layout* s_clippingVisit = nullptr;

// The common part of two rectangles; false when they share no area.
bool overlap(const Rect& a, const Rect& b, Rect& common) {
    // The results go to locals first, so common may be the same object as a or b, as in
    // clippedRectVisible. Rectangles that only touch, say 0..10 and 10..20, do not overlap.
    const float minX = std::max(a.getMinX(), b.getMinX()), maxX = std::min(a.getMaxX(), b.getMaxX());
    const float minY = std::max(a.getMinY(), b.getMinY()), maxY = std::min(a.getMaxY(), b.getMaxY());
    if (!(minX < maxX && minY < maxY)) return false;
    common = Rect(minX, minY, maxX - minX, maxY - minY);
    return true;
}

}  // namespace

// ---------------------------------------------------------------------------
// Switching clipping

void Layout::setClippingEnabled(bool enabled) {
    // The stencil node exists only while clipping is on with the STENCIL type; asking for the
    // current state again must not replace it.
    if (enabled == _clippingEnabled) return;
    _clippingEnabled = enabled;
    if (_clippingType == ClippingType::SCISSOR) return;
    if (enabled) {
        _clippingStencil = DrawNode::create();
        // A node made while the layout is running has missed the layout's own onEnter, so it is
        // entered by hand; the branch below pairs this with onExit.
        if (_running) _clippingStencil->onEnter();
        setStencilClippingSize();
    } else if (_clippingStencil) {
        if (_running) _clippingStencil->onExit();
        _clippingStencil.reset();
    }
}

void Layout::setClippingType(ClippingType type) {
    if (type == _clippingType) return;
    // Clipping goes off under the old type, which drops its stencil node, and on again under the
    // new one. The flag is saved because setClippingEnabled(false) clears it.
    const bool enabled = _clippingEnabled;
    setClippingEnabled(false);
    _clippingType = type;
    setClippingEnabled(enabled);
}

void Layout::setStencilClippingSize() {
    // The polygon is in the layout's own space, from (0, 0) to the content size, so it has to be
    // redrawn when that size changes.
    if (!_clippingEnabled || _clippingType != ClippingType::STENCIL || !_clippingStencil) return;
    const Vec2 corners[] = {Vec2(0, 0), Vec2(_contentSize.width, 0), Vec2(_contentSize.width, _contentSize.height),
                            Vec2(0, _contentSize.height)};
    _clippingStencil->clear();
    const Color4F green(0.0f, 1.0f, 0.0f, 1.0f);
    _clippingStencil->drawPolygon(corners, 4, green, 0.0f, green);
}

// ---------------------------------------------------------------------------
// Drawing

void Layout::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    if (!_visible) return;
    adaptRenderers();
    doLayout();
    if (!_clippingEnabled) {
        ProtectedNode::visit(renderer, parentTransform, parentFlags);
        return;
    }
    if (!isVisitableByVisitingCamera()) return;

    // This comes before clippedRectVisible, which reads _modelViewTransform; parentTransform is
    // used nowhere else on this path.
    uint32_t flags = processParentFlags(parentTransform, parentFlags);
    if (!clippedRectVisible(renderer)) {
        // The children are not visited, so this frame's flags never reach them. The next visible
        // frame passes FLAGS_TRANSFORM_DIRTY instead, which also marks the clipping rectangle
        // dirty, a step this return skips.
        _contentSkipped = true;
        return;
    }
    // The children kept the transform of the frame they were last drawn in.
    if (_contentSkipped) flags |= FLAGS_TRANSFORM_DIRTY;
    _contentSkipped = false;
    if (flags & (FLAGS_TRANSFORM_DIRTY | FLAGS_CONTENT_SIZE_DIRTY)) _clippingRectDirty = true;

    // Set only after clippedRectVisible, which must still see the enclosing layout, and put back
    // at the end for the siblings visited after this one.
    Layout* outer = s_clippingVisit;
    s_clippingVisit = this;
    Director* director = Director::getInstance();
    director->pushMatrix(Director::MatrixStackType::MODELVIEW);
    director->loadMatrix(Director::MatrixStackType::MODELVIEW, _modelViewTransform);
    if (_clippingType == ClippingType::STENCIL) {
        stencilClippingVisit(renderer, flags);
    } else {
        scissorClippingVisit(renderer, flags);
    }
    director->popMatrix(Director::MatrixStackType::MODELVIEW);
    s_clippingVisit = outer;
}

// Cuts the layout's transformed bounds by those of the enclosing clipping layout and keeps the
// result for the layouts inside. With 0..100 here and 50..300 outside, 50..100 is kept, and a
// nested layout at 0..40 is skipped.
bool Layout::clippedRectVisible(Renderer* renderer) {
    if (!renderer->checkVisibility(_modelViewTransform, _contentSize)) return false;
    Rect visible = RectApplyTransform(Rect(0, 0, _contentSize.width, _contentSize.height), _modelViewTransform);
    if (!(visible.size.width > 0.0f && visible.size.height > 0.0f)) return false;
    if (s_clippingVisit && !overlap(visible, s_clippingVisit->_visibleClippingBounds, visible)) return false;
    _visibleClippingBounds = visible;
    return true;
}

// The group holds the state commands, the stencil shape and the children in one queue, in the
// order added here. pushGroup and popGroup must stay paired, or later commands land in this queue.
void Layout::stencilClippingVisit(Renderer* renderer, uint32_t flags) {
    _groupCommand.init(_globalZOrder);
    renderer->addCommand(&_groupCommand);
    renderer->pushGroup(_groupCommand.getRenderQueueID());

    _beforeVisitCmdStencil.init(_globalZOrder);
    renderer->addCommand(&_beforeVisitCmdStencil);
    if (_clippingStencil) _clippingStencil->visit(renderer, _modelViewTransform, flags);
    _afterDrawStencilCmd.init(_globalZOrder);
    renderer->addCommand(&_afterDrawStencilCmd);

    visitChildrenAndSelf(renderer, flags);

    _afterVisitCmdStencil.init(_globalZOrder);
    renderer->addCommand(&_afterVisitCmdStencil);
    renderer->popGroup();
}

void Layout::scissorClippingVisit(Renderer* renderer, uint32_t flags) {
    _beforeVisitCmdScissor.init(_globalZOrder);
    renderer->addCommand(&_beforeVisitCmdScissor);
    visitChildrenAndSelf(renderer, flags);
    _afterVisitCmdScissor.init(_globalZOrder);
    renderer->addCommand(&_afterVisitCmdScissor);
}

// ---------------------------------------------------------------------------
// The scissor box

void Layout::onBeforeVisitScissor() {
    // Both values are read before Enable changes the state. They are members, so nested layouts
    // each keep their own.
    _savedScissorEnabled = gl().IsEnabled(GL_SCISSOR_TEST) == GL_TRUE;
    gl().GetIntegerv(GL_SCISSOR_BOX, _savedScissorBox);
    gl().Enable(GL_SCISSOR_TEST);
    const Rect& r = getClippingRect();
    if (GLView* view = Director::getInstance()->getOpenGLView()) {
        view->setScissorInPoints(r.origin.x, r.origin.y, r.size.width, r.size.height);
    }
}

// The box of an enclosing scissor layout comes back for the rest of its
// content.
void Layout::onAfterVisitScissor() {
    if (_savedScissorEnabled) {
        // The saved box is in GL's own units, so it goes straight to Scissor and not through
        // setScissorInPoints.
        gl().Scissor(_savedScissorBox[0], _savedScissorBox[1], _savedScissorBox[2], _savedScissorBox[3]);
    } else {
        gl().Disable(GL_SCISSOR_TEST);
    }
}

const Rect& Layout::getClippingRect() {
    if (!_clippingRectDirty) return _clippingRect;
    const Vec2 world = convertToWorldSpace(Vec2::ZERO);
    const AffineTransform t = getNodeToWorldAffineTransform();
    const float width = _contentSize.width * t.a;
    const float height = _contentSize.height * t.d;

    _clippingParent = nullptr;
    for (Node* parent = _parent; parent; parent = parent->getParent()) {
        auto* layout = dynamic_cast<Layout*>(parent);
        if (!layout) break;
        if (layout->isClippingEnabled()) {
            _clippingParent = layout;
            break;
        }
    }

    // world is the rectangle's lower left corner, the anchor point included.
    Rect rect(world.x, world.y, width, height);
    if (_clippingParent) {
        // This rectangle is already cut by the parent's own clipping parent, so one step covers
        // the whole chain.
        const Rect p = _clippingParent->getClippingRect();
        // Each side is trimmed on its own, from the uncut world and width. A layout at x 10, 100
        // wide, in a parent spanning 50..90 moves to 50 with width 60, then loses 20 on the right,
        // leaving 50..90.
        if (world.x < p.getMinX()) {
            rect.origin.x = p.getMinX();
            rect.size.width += world.x - p.getMinX();
        }
        if (world.x + width > p.getMaxX()) rect.size.width -= world.x + width - p.getMaxX();
        if (world.y + height > p.getMaxY()) rect.size.height -= world.y + height - p.getMaxY();
        if (world.y < p.getMinY()) {
            rect.origin.y = p.getMinY();
            rect.size.height += world.y - p.getMinY();
        }
        // Without a common part the trimming goes below zero: 0..10 against 50..90 gives -40. GL
        // rejects a negative scissor size, so it becomes empty.
        rect.size.width = std::max(rect.size.width, 0.0f);
        rect.size.height = std::max(rect.size.height, 0.0f);
    }
    _clippingRect = rect;
    _clippingRectDirty = false;
    return _clippingRect;
}

}  // namespace ge::ui
