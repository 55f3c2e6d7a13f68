// Widget: creation, life cycle, press states, sizes and positions.
#include "ui/Widget.h"

#include "base/EventListenerTouchOneByOne.h"
#include "scene/EventDispatcher.h"
#include "ui/Autoreleased.h"
#include "ui/FocusNavigationController.h"
#include "ui/Scale9Sprite.h"

namespace ge::ui {

// Sets a widget up and keeps its size and position in step with its parent. setContentSize records
// the size asked for in _customSize, lets the renderer's size win while _ignoreSize is on, and
// then has onSizeChanged call updateSizeAndPosition on the child widgets, which repeats the path
// one level down. onEnter starts the same path from the parent's size. Press states pass through
// setBright and setHighlighted to hooks that subclasses override. The focused widget and the
// navigation controller are statics shared by all widgets.
Widget* Widget::_focusedWidget = nullptr;
Widget::FocusNavigationController* Widget::_focusNavigationController = nullptr;

Widget::Widget() = default;

Widget::~Widget() { cleanupWidget(); }

// Runs from the destructor. The listener leaves the dispatcher before its reference is given up,
// as its callbacks hold a bare this. Destroying the focused widget also ends key navigation until
// enableDpadNavigation(true) makes a new controller.
void Widget::cleanupWidget() {
    if (_touchListener) {
        if (_eventDispatcher) _eventDispatcher->removeEventListener(_touchListener);
        _touchListener->release();
        _touchListener = nullptr;
    }
    if (_focusedWidget == this) {
        delete _focusNavigationController;
        _focusNavigationController = nullptr;
        _focusedWidget = nullptr;
    }
}

Widget* Widget::create() {
    auto* widget = new Widget();
    return autoreleasedOrNull(widget, widget->init());
}

bool Widget::init() {
    if (!ProtectedNode::init()) return false;
    // The renderer hook comes before setBright, whose own hook may need what it made. _bright is
    // already true here; the call moves _brightStyle from NONE to NORMAL.
    initRenderer();
    setBright(true);
    focusChangedCallback = [this](Widget* lost, Widget* gained) { onFocusChange(lost, gained); };
    nextFocusCallback = nullptr;
    setAnchorPoint(Vec2(0.5f, 0.5f));
    ignoreContentAdaptWithSize(true);
    return true;
}

void Widget::onEnter() {
    updateSizeAndPosition(getParentSize());
    ProtectedNode::onEnter();
}

void Widget::onExit() {
    unscheduleUpdate();
    ProtectedNode::onExit();
}

void Widget::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    if (!_visible) return;
    adaptRenderers();
    ProtectedNode::visit(renderer, parentTransform, parentFlags);
}

void Widget::setEnabled(bool enabled) { _enabled = enabled; }

void Widget::setTouchEnabled(bool enabled) {
    if (enabled == _touchEnabled) return;
    _touchEnabled = enabled;
    if (enabled) {
        _touchListener = EventListenerTouchOneByOne::create();
        _touchListener->retain();
        _touchListener->setSwallowTouches(true);
        // Through the virtual operations, so that subclasses get the touches.
        _touchListener->onTouchBegan = [this](Touch* touch, Event* event) { return onTouchBegan(touch, event); };
        _touchListener->onTouchMoved = [this](Touch* touch, Event* event) { onTouchMoved(touch, event); };
        _touchListener->onTouchEnded = [this](Touch* touch, Event* event) { onTouchEnded(touch, event); };
        _touchListener->onTouchCancelled = [this](Touch* touch, Event* event) { onTouchCancelled(touch, event); };
        if (_eventDispatcher) _eventDispatcher->addEventListenerWithSceneGraphPriority(_touchListener, this);
    } else {
        if (_eventDispatcher) _eventDispatcher->removeEventListener(_touchListener);
        _touchListener->release();
        _touchListener = nullptr;
    }
}

void Widget::addEditorEventListener(const EventCallback& callback) { _editorEventCallback = callback; }

// ---------------------------------------------------------------------------
// Press states

void Widget::setBright(bool bright) {
    _bright = bright;
    if (_bright) {
        _brightStyle = BrightStyle::NORMAL;
        onPressStateChangedToNormal();
    } else {
        onPressStateChangedToDisabled();
    }
}

void Widget::setHighlighted(bool highlight) {
    if (highlight == _highlight) return;
    _highlight = highlight;
    if (!_bright) {
        onPressStateChangedToDisabled();
        return;
    }
    const BrightStyle style = highlight ? BrightStyle::HIGHLIGHT : BrightStyle::NORMAL;
    // Flag and style can differ: after a press while not bright and then setBright(true), the
    // style is NORMAL with the flag still set. Releasing then finds NORMAL already and runs no
    // hook.
    if (_brightStyle == style) return;
    _brightStyle = style;
    if (highlight) {
        onPressStateChangedToPressed();
    } else {
        onPressStateChangedToNormal();
    }
}

// ---------------------------------------------------------------------------
// Sizes

Size Widget::getParentSize() const { return _parent ? _parent->getContentSize() : Size::ZERO; }

namespace {

// Each side of size as a fraction of the same side of base; 0 where base is 0.
Vec2 fractionOf(const Size& size, const Size& base) {
    return Vec2(base.width > 0.0f ? size.width / base.width : 0.0f,
                base.height > 0.0f ? size.height / base.height : 0.0f);
}

}  // namespace

void Widget::setContentSize(const Size& contentSize) {
    ProtectedNode::setContentSize(contentSize);
    // Kept even when the renderer's size wins. With _ignoreSize on and a 40x20 renderer, asking
    // for 100x50 leaves the node at 40x20 and _customSize at 100x50, which is what turning
    // _ignoreSize off brings back.
    _customSize = contentSize;
    // The renderer's size wins; set through the node so that the anchor
    // point in points follows the size actually held.
    if (_ignoreSize) ProtectedNode::setContentSize(getVirtualRendererSize());
    // The fraction is of the size asked for, not the size held: 100x50 in a 200x200 parent gives
    // (0.5, 0.25).
    if (_running) _sizePercent = fractionOf(_customSize, getParentSize());
    onSizeChanged();
}

void Widget::ignoreContentAdaptWithSize(bool ignore) {
    if (ignore == _ignoreSize) return;
    _ignoreSize = ignore;
    setContentSize(ignore ? getVirtualRendererSize() : _customSize);
}

void Widget::loadImage(Scale9Sprite* renderer, const std::string& name, TextureResType texType) {
    switch (texType) {
        case TextureResType::LOCAL:
            renderer->initWithFile(name);
            break;
        case TextureResType::PLIST:
            renderer->initWithSpriteFrameName(name);
            break;
    }
}

void Widget::switchNineSliceSizing(bool nineSlice, bool& previousIgnoreSize) {
    if (nineSlice) {
        // Read first, because the next call turns the setting off. Call this once per change of
        // mode: a second call with true would read false here and lose the saved setting.
        const bool before = _ignoreSize;
        Widget::ignoreContentAdaptWithSize(false);
        previousIgnoreSize = before;
    } else {
        ignoreContentAdaptWithSize(previousIgnoreSize);
    }
}

void Widget::ignoreContentAdaptUnlessNineSlice(bool ignore, bool nineSlice, bool& previousIgnoreSize) {
    // Turning it off passes even in nine-slice mode and is recorded, so it stays off when the mode
    // is left.
    if (nineSlice && ignore) return;
    Widget::ignoreContentAdaptWithSize(ignore);
    previousIgnoreSize = ignore;
}

void Widget::updateContentSizeWithTextureSize(const Size& rendererSize) {
    setContentSize(_ignoreSize ? rendererSize : _customSize);
}

void Widget::setSizePercent(const Vec2& percent) {
    _sizePercent = percent;
    Size size = _customSize;
    if (_running) {
        const Size base = getParentSize();
        size = Size(base.width * percent.x, base.height * percent.y);
    }
    setContentSize(_ignoreSize ? getVirtualRendererSize() : size);
    // setContentSize stored what it was given, which is the renderer's size when _ignoreSize is
    // on, so the size chosen above is written back.
    _customSize = size;
}

void Widget::onSizeChanged() {
    for (Node* child : _children) {
        if (auto* widget = dynamic_cast<Widget*>(child)) widget->updateSizeAndPosition(_contentSize);
    }
}

// Settles the size first, which also reaches the child widgets through onSizeChanged, and then the
// position. With a 400x200 parent, a position percent of (0.5, 0.25) puts the widget at (200, 50),
// while an absolute position of (100, 50) is stored as (0.25, 0.25).
void Widget::updateSizeAndPosition(const Size& parentSize) {
    if (_sizeType == SizeType::PERCENT) {
        const Size size(parentSize.width * _sizePercent.x, parentSize.height * _sizePercent.y);
        setContentSize(_ignoreSize ? getVirtualRendererSize() : size);
        _customSize = size;
    } else {
        setContentSize(_ignoreSize ? getVirtualRendererSize() : _customSize);
        _sizePercent = fractionOf(_customSize, parentSize);
    }

    Vec2 position = getPosition();
    if (_positionType == PositionType::PERCENT) {
        position = Vec2(parentSize.width * _positionPercent.x, parentSize.height * _positionPercent.y);
    } else if (parentSize.width > 0.0f && parentSize.height > 0.0f) {
        _positionPercent = Vec2(position.x / parentSize.width, position.y / parentSize.height);
    } else {
        // One zero side clears both fractions, unlike fractionOf, which treats each side by
        // itself.
        _positionPercent = Vec2::ZERO;
    }
    setPosition(position);
}

void Widget::setPosition(const Vec2& position) {
    // Outside a running scene, or below a plain node, the percent is left alone; for an absolute
    // position, onEnter derives it through updateSizeAndPosition.
    if (_running) {
        if (Widget* parent = getWidgetParent()) {
            const Size size = parent->getContentSize();
            _positionPercent = size.width > 0.0f && size.height > 0.0f
                                   ? Vec2(position.x / size.width, position.y / size.height)
                                   : Vec2::ZERO;
        }
    }
    // The qualified call matters: the widget's own two-float setPosition forwards to this method,
    // so calling that one here would never return.
    ProtectedNode::setPosition(position.x, position.y);
}

// The four edges are in the parent's space and leave scale and rotation out. At x 100 with anchor
// 0.5 and width 40, left is 80 and right is 120.
float Widget::getLeftBoundary() const { return getPosition().x - getAnchorPoint().x * _contentSize.width; }
float Widget::getBottomBoundary() const { return getPosition().y - getAnchorPoint().y * _contentSize.height; }
float Widget::getRightBoundary() const { return getLeftBoundary() + _contentSize.width; }
float Widget::getTopBoundary() const { return getBottomBoundary() + _contentSize.height; }

void Widget::updateChildrenDisplayedRGBA() {
    setColor(getColor());
    setOpacity(getOpacity());
}

// ---------------------------------------------------------------------------
// Layout parameters and the widget tree

void Widget::setLayoutParameter(LayoutParameter* parameter) {
    if (!parameter) return;
    _layoutParameters.insert(static_cast<int>(parameter->getLayoutType()), parameter);
    _layoutParameterType = parameter->getLayoutType();
}

LayoutParameter* Widget::getLayoutParameter() const { return getLayoutParameter(_layoutParameterType); }

LayoutParameter* Widget::getLayoutParameter(LayoutParameter::Type type) const {
    return _layoutParameters.at(static_cast<int>(type));
}

Widget* Widget::getWidgetParent() const { return dynamic_cast<Widget*>(_parent); }

Widget* Widget::getAncestorWidget(const Node* node) {
    if (!node) return nullptr;
    // Starts above the node, so a widget is never its own ancestor and repeated calls climb one
    // widget at a time.
    for (const Node* parent = node->getParent(); parent; parent = parent->getParent()) {
        if (auto* widget = dynamic_cast<const Widget*>(parent)) return const_cast<Widget*>(widget);
    }
    return nullptr;
}

}  // namespace ge::ui
