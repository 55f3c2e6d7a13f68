/*
 * Keeps a tree of retained views and draws their content over the game on a GL surface. Two
 * recursive walks share the same steps: they skip hidden branches, add up frame origins in points,
 * scale them to pixels and turn the boxes over to GL's upward y. One walk draws, scissored, and
 * the other only lists the boxes. Parents hold references to children while children point back
 * unretained, so attaching and detaching must keep both sides in step.
 */
#include "platform/linux/window/PlatformView.h"

#include <algorithm>
#include <cmath>

#include "base/RefPtr.h"
#include "gl/GLFunctions.h"
#include "platform/linux/app/RunLoop.h"

namespace ge {

PlatformView* PlatformView::create(const Rect& frame) {
    auto* view = new PlatformView(frame);
    view->autorelease();
    return view;
}

PlatformView::~PlatformView() {
    // A child that someone else still retains outlives this view, so its back pointer is cleared
    // here before it could dangle.
    for (PlatformView* child : _subviews) child->_superview = nullptr;
}

void PlatformView::addSubview(PlatformView* view) {
    if (!view || view == this) return;
    // Leaving the old parent may drop the last reference, so this one holds the view until the new
    // parent has it. Adding a view again to the same parent moves it to the end, so it is drawn
    // after its siblings.
    RefPtr<PlatformView> keep(view);
    view->removeFromSuperview();
    _subviews.pushBack(view);
    view->_superview = this;
}

void PlatformView::removeFromSuperview() {
    if (!_superview) return;
    PlatformView* parent = _superview;
    // Cleared before the erase, because this object may be gone once the erase returns.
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

void PlatformView::drawInSurface(const Rect&, int, int) {}

namespace {

// A box of the surface (y growing downwards) as GL counts it.
Rect upwards(const Rect& box, int height) {
    // With a height of 100, a box at y 10 that is 20 high starts at 100 - 10 - 20 = 70 counted
    // from the bottom.
    return Rect(box.origin.x, static_cast<float>(height) - box.origin.y - box.size.height, box.size.width,
                box.size.height);
}

Rect boxOf(const Vec2& at, const Rect& frame, float scale) {
    return Rect(at.x * scale, at.y * scale, frame.size.width * scale, frame.size.height * scale);
}

void collectBoxes(PlatformView* view, const Vec2& origin, float scale, int width, int height,
                  std::vector<OverlayBox>& boxes) {
    for (PlatformView* child : view->getSubviews()) {
        if (child->isHidden()) continue;
        const Rect& frame = child->getFrame();
        const Vec2 at(origin.x + frame.origin.x, origin.y + frame.origin.y);
        if (child->drawsInSurface()) {
            const Rect box = child->surfaceBox(boxOf(at, frame, scale), width, height);
            boxes.push_back({upwards(box, height), child->changesEachFrame(), child->drawnContent()});
        }
        collectBoxes(child, at, scale, width, height, boxes);
    }
}

// Whole pixels that hold the rectangle.
void scissorTo(const Rect& r) {
    // Left and bottom edges round down, right and top edges up: x 10.4 with width 5.2 covers 10 to
    // 16. GL rejects a negative size, hence the clamp to 0.
    const GLint x0 = static_cast<GLint>(std::floor(r.origin.x)), y0 = static_cast<GLint>(std::floor(r.origin.y));
    const GLint x1 = static_cast<GLint>(std::ceil(r.origin.x + r.size.width));
    const GLint y1 = static_cast<GLint>(std::ceil(r.origin.y + r.size.height));
    gl().Scissor(x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0));
}

Rect overlap(const Rect& a, const Rect& b) {
    const float x0 = std::max(a.origin.x, b.origin.x), y0 = std::max(a.origin.y, b.origin.y);
    const float x1 = std::min(a.origin.x + a.size.width, b.origin.x + b.size.width);
    const float y1 = std::min(a.origin.y + a.size.height, b.origin.y + b.size.height);
    return x1 > x0 && y1 > y0 ? Rect(x0, y0, x1 - x0, y1 - y0) : Rect();
}

// Each view is drawn scissored to the part of its box where it can change a
// pixel (inside each clip): scissoring leaves the pixels it draws as they
// would be without it.
void drawTree(PlatformView* view, const Vec2& origin, float scale, int width, int height,
              const std::vector<Rect>& clips) {
    for (PlatformView* child : view->getSubviews()) {
        if (child->isHidden()) continue;
        const Rect& frame = child->getFrame();
        const Vec2 at(origin.x + frame.origin.x, origin.y + frame.origin.y);
        const Rect box = boxOf(at, frame, scale);
        if (child->drawsInSurface()) {
            const Rect part = upwards(child->drawnPart(child->surfaceBox(box, width, height)), height);
            for (const Rect& clip : clips) {
                const Rect inside = overlap(part, clip);
                if (inside.size.width <= 0 || inside.size.height <= 0) continue;
                scissorTo(inside);
                // The view gets its whole box for each clip, not the clipped part, so its content
                // keeps its place and scale and only the scissor limits it.
                child->drawInSurface(box, width, height);
            }
        }
        drawTree(child, at, scale, width, height, clips);
    }
}

}  // namespace

void PlatformView::drawSubviews(PlatformView* root, float scale, int width, int height,
                                const std::vector<Rect>* clips) {
    if (!root || width <= 0 || height <= 0) return;
    const std::vector<Rect> whole{Rect(0, 0, static_cast<float>(width), static_cast<float>(height))};
    gl().Enable(GL_SCISSOR_TEST);
    // Null clips mean the whole surface, while an empty list draws nothing.
    drawTree(root, Vec2(0, 0), scale, width, height, clips ? *clips : whole);
    gl().Disable(GL_SCISSOR_TEST);
}

std::vector<OverlayBox> PlatformView::drawnBoxes(PlatformView* root, float scale, int width, int height) {
    std::vector<OverlayBox> boxes;
    if (root && width > 0 && height > 0) collectBoxes(root, Vec2(0, 0), scale, width, height, boxes);
    return boxes;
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
        // Reset before the layout runs, so a setNeedsLayout made from inside layoutSubviews posts
        // another one. The captured reference keeps the view alive until then.
        self->_layoutPending = false;
        self->layoutSubviews();
    });
}

}  // namespace ge
