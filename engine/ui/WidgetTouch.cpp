// Widget: claiming touches, the four touch events, and their climb through
// the enclosing widgets.
#include <vector>

#include "base/RefPtr.h"
#include "base/Touch.h"
#include "ui/Widget.h"

namespace ge::ui {

namespace {

// Holds the node and every node above it while a touch is handled, so that a
// callback that removes its own widget, or the panel around it, frees
// nothing before the handling returns.
class KeepAlive {
public:
    explicit KeepAlive(Node* node) {
        for (; node; node = node->getParent()) _held.emplace_back(node);
    }

private:
    std::vector<RefPtr<Node>> _held;
};

bool ancestorWidgetsEnabled(const Node* node) {
    for (Widget* widget = Widget::getAncestorWidget(node); widget; widget = Widget::getAncestorWidget(widget)) {
        if (!widget->isEnabled()) return false;
    }
    return true;
}

bool ancestorsVisible(const Node* node) {
    for (const Node* parent = node->getParent(); parent; parent = parent->getParent()) {
        if (!parent->isVisible()) return false;
    }
    return true;
}

}  // namespace

bool Widget::hitTest(const Vec2& worldPoint) const {
    const Vec2 p = convertToNodeSpace(worldPoint);
    return p.x >= 0.0f && p.x <= _contentSize.width && p.y >= 0.0f && p.y <= _contentSize.height;
}

bool Widget::isClippingParentContainsPoint(const Vec2& point) {
    for (Widget* widget = this; widget;) {
        widget->_clippedByAncestor = false;
        Widget* clipping = getAncestorWidget(widget);
        while (clipping && !clipping->isClippingEnabled()) clipping = getAncestorWidget(clipping);
        if (!clipping) return true;
        widget->_clippedByAncestor = true;
        if (!clipping->hitTest(point)) return false;
        widget = clipping;
    }
    return true;
}

bool Widget::onTouchBegan(Touch* touch, Event* /*event*/) {
    const KeepAlive keep(this);
    _touchHit = false;
    if (isVisible() && isEnabled() && ancestorWidgetsEnabled(this) && ancestorsVisible(this)) {
        _touchBeganPosition = touch->getLocation();
        _touchHit = hitTest(_touchBeganPosition) && isClippingParentContainsPoint(_touchBeganPosition);
    }
    if (!_touchHit) return false;
    setHighlighted(true);
    propagateTouchEvent(TouchEventType::BEGAN, touch);
    callTouchCallback(TouchEventType::BEGAN);
    return true;
}

void Widget::onTouchMoved(Touch* touch, Event* /*event*/) {
    const KeepAlive keep(this);
    _touchMovePosition = touch->getLocation();
    // Only the widget's own rectangle counts here: leaving it turns the
    // pressed look off, coming back turns it on again.
    setHighlighted(hitTest(_touchMovePosition));
    propagateTouchEvent(TouchEventType::MOVED, touch);
    callTouchCallback(TouchEventType::MOVED);
}

void Widget::onTouchEnded(Touch* touch, Event* /*event*/) {
    const KeepAlive keep(this);
    _touchEndPosition = touch->getLocation();
    propagateTouchEvent(TouchEventType::ENDED, touch);
    const bool highlighted = _highlight;
    setHighlighted(false);
    if (highlighted) {
        releaseUpEvent();
    } else {
        cancelUpEvent();
    }
}

void Widget::onTouchCancelled(Touch* /*touch*/, Event* /*event*/) {
    const KeepAlive keep(this);
    setHighlighted(false);
    cancelUpEvent();
}

void Widget::releaseUpEvent() { callTouchCallback(TouchEventType::ENDED); }

void Widget::cancelUpEvent() { callTouchCallback(TouchEventType::CANCELED); }

void Widget::callTouchCallback(TouchEventType event) {
    const RefPtr<Widget> keep(this);
    // Copies: a callback may replace itself while it runs.
    if (TouchCallback callback = _touchEventCallback) callback(this, event);
    if (event != TouchEventType::ENDED) return;
    if (ClickCallback click = _clickEventCallback) click(this);
}

void Widget::propagateTouchEvent(TouchEventType event, Touch* touch) {
    if (!_propagateTouchEvents) return;
    if (Widget* parent = getWidgetParent()) parent->interceptTouchEvent(event, this, touch);
}

void Widget::interceptTouchEvent(TouchEventType event, Widget* sender, Touch* touch) {
    if (!_propagateTouchEvents) return;
    if (Widget* parent = getWidgetParent()) parent->interceptTouchEvent(event, sender, touch);
}

}  // namespace ge::ui
