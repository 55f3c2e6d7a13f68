// ZVKScrollView: creation, the content and its children, sizes, touches and
// the children's visibility values. The motion is in ZVKScrollViewMotion.cpp.
#include "ui/ZVKScrollView.h"

#include <algorithm>

#include "base/Touch.h"
#include "math/AffineTransform.h"
#include "ui/Autoreleased.h"

namespace ge::ui {

ZVKScrollView* ZVKScrollView::create() {
    auto* view = new ZVKScrollView();
    return autoreleasedOrNull(view, view->init());
}

// Only initRenderer assigns _innerContainer, so it must have run by the time Layout::init returns;
// before that the pointer used below is null.
bool ZVKScrollView::init() {
    if (!Layout::init()) return false;
    setTouchEnabled(true);
    setClippingEnabled(true);
    _innerContainer->setTouchEnabled(false);
    setAnchorPoint(Vec2(0.5f, 0.5f));
    return true;
}

void ZVKScrollView::initRenderer() {
    Layout::initRenderer();
    _innerContainer = Layout::create();
    // The content goes in as a protected child because addChild is overridden here to forward to
    // _innerContainer, which would hand the content to itself.
    addProtectedChild(_innerContainer, 1, 1);
}

void ZVKScrollView::onEnter() {
    Layout::onEnter();
    // The fling, the spring back, the auto-scroll and the drag clock all advance in update, so
    // none of them runs until it is scheduled.
    scheduleUpdate();
}

// ---------------------------------------------------------------------------
// The content's children

void ZVKScrollView::addChild(Node* child) { addChild(child, 0, 0); }

void ZVKScrollView::addChild(Node* child, int localZOrder) { addChild(child, localZOrder, 0); }

// The two shorter overloads end here. With a callback set, each add reports every child of the
// content, not just the new one.
void ZVKScrollView::addChild(Node* child, int localZOrder, int tag) {
    _innerContainer->addChild(child, localZOrder, tag);
    updateChildrenVisibility();
}

Node* ZVKScrollView::getChildByTag(int tag) const { return _innerContainer->getChildByTag(tag); }

Node* ZVKScrollView::getChildByName(const std::string& name) const { return _innerContainer->getChildByName(name); }

Vector<Node*>& ZVKScrollView::getChildren() { return _innerContainer->getChildren(); }

const Vector<Node*>& ZVKScrollView::getChildren() const {
    // In a const method the pointer is const but the Layout it points to is not, so the cast is
    // what selects the const overload.
    return static_cast<const Layout*>(_innerContainer)->getChildren();
}

std::ptrdiff_t ZVKScrollView::getChildrenCount() const { return _innerContainer->getChildrenCount(); }

// A child added by name lives on the view itself and leaves from there.
void ZVKScrollView::removeChild(Node* child, bool cleanup) {
    if (child && child->getParent() == this) {
        Layout::removeChild(child, cleanup);
    } else {
        _innerContainer->removeChild(child, cleanup);
    }
}

void ZVKScrollView::removeAllChildren() { removeAllChildrenWithCleanup(true); }

void ZVKScrollView::removeAllChildrenWithCleanup(bool cleanup) { _innerContainer->removeAllChildrenWithCleanup(cleanup); }

// ---------------------------------------------------------------------------
// Sizes

const Size& ZVKScrollView::getInnerContainerSize() const { return _innerContainer->getContentSize(); }

// Enlarges the content to at least the view's size and places it afresh at its anchor corner,
// dropping any scroll offset. With a 300 x 200 view, 300 x 800 content and TOP_LEFT, top is 200 -
// 800 = -600, so the content goes to (0, -600) and its upper edge meets the view's.
void ZVKScrollView::onSizeChanged() {
    Layout::onSizeChanged();
    const Size view = _contentSize;
    const Size old = _innerContainer->getContentSize();
    const Size inner(std::max(old.width, view.width), std::max(old.height, view.height));
    _innerContainer->setContentSize(inner);
    const float right = view.width - inner.width, top = view.height - inner.height;
    switch (_anchorCorner) {
        case BOTTOM_LEFT:
            _innerContainer->setPosition(Vec2::ZERO);
            break;
        case TOP_RIGHT:
            _innerContainer->setPosition(Vec2(right, top));
            break;
        case BOTTOM_RIGHT:
            _innerContainer->setPosition(Vec2(right, 0.0f));
            break;
        // Serves TOP_LEFT and any value outside the enum, since setAnchorCorner stores whatever it
        // is given.
        default:
            _innerContainer->setPosition(Vec2(0.0f, top));
            break;
    }
    if (_sizeChangedCallback) _sizeChangedCallback(this);
}

void ZVKScrollView::setInnerContainerSize(const Size& size) {
    // Copied before the resize, because realignInnerContainer works from the difference between
    // the two sizes.
    const Size old = _innerContainer->getContentSize();
    _innerContainer->setContentSize(
        Size(std::max(size.width, _contentSize.width), std::max(size.height, _contentSize.height)));
    realignInnerContainer(old);
    // Keeping the corner in place can leave shrunken content out of bounds. In a 200 high view
    // with TOP_LEFT, going from 800 to 300 high at y = -100 realigns to y = 400, and the clamp
    // brings that to 0.
    clampInnerContainer();
}

// The position is the content's lower left corner, so growth moves the right and top edges;
// shifting back by the growth holds the chosen corner still. With TOP_LEFT, a 200 high view and
// content growing from 500 to 800, y goes from -300 to -600 and the top stays level. BOTTOM_LEFT
// needs no shift.
void ZVKScrollView::realignInnerContainer(const Size& oldInnerSize) {
    const Size now = _innerContainer->getContentSize();
    const float dW = now.width - oldInnerSize.width, dH = now.height - oldInnerSize.height;
    Vec2 p = _innerContainer->getPosition();
    switch (_anchorCorner) {
        case TOP_LEFT:
            p.y -= dH;
            break;
        case TOP_RIGHT:
            p = Vec2(p.x - dW, p.y - dH);
            break;
        case BOTTOM_RIGHT:
            p.x -= dW;
            break;
        default:
            break;
    }
    _innerContainer->setPosition(p);
}

void ZVKScrollView::clampInnerContainer() { _innerContainer->setPosition(clampPosition(_innerContainer->getPosition())); }

// Read by resolveDragDirection when a drag has no axis yet, so a drag already under way keeps the
// one it has. Auto-scroll and the jumps ignore it.
void ZVKScrollView::setDirection(int direction) { _direction = direction; }

void ZVKScrollView::setAnchorCorner(int corner) { _anchorCorner = corner; }

void ZVKScrollView::setChildVisibilityCallback(const ChildVisibilityCallback& callback) {
    _childVisibilityCallback = callback;
}

void ZVKScrollView::jumpToTop() {
    const Vec2 p = _innerContainer->getPosition();
    _innerContainer->setPosition(Vec2(p.x, _contentSize.height - _innerContainer->getContentSize().height));
}

void ZVKScrollView::scrollToCenterChild(Node* child) {
    if (!child) return;
    const Size size = child->getContentSize();
    // The content's position is in the view's space, so the child's centre is taken there too and
    // the gap to the view's centre can be added directly. With a 300 wide view and the centre at x
    // = 450, the shift is 150 - 450 = -300; content 500 wide starting at 0 then stops at -200.
    const Vec2 q = convertToNodeSpace(child->convertToWorldSpace(Vec2(size.width / 2.0f, size.height / 2.0f)));
    const Vec2 centre(_contentSize.width / 2.0f, _contentSize.height / 2.0f);
    _innerContainer->setPosition(clampPosition(_innerContainer->getPosition() + (centre - q)));
}

// ---------------------------------------------------------------------------
// Touches

bool ZVKScrollView::onTouchBegan(Touch* touch, Event* event) {
    const bool claimed = Layout::onTouchBegan(touch, event);
    // The drag depends on _touchHit, while the value returned is Layout's own answer.
    if (_touchHit) handlePressLogic(touch);
    return claimed;
}

void ZVKScrollView::onTouchMoved(Touch* touch, Event* event) {
    // Layout goes first so that a press state change made during its handling sets or clears
    // _touchLeftView before the test below.
    Layout::onTouchMoved(touch, event);
    if (!_touchLeftView) handleMoveLogic(touch);
}

void ZVKScrollView::onTouchEnded(Touch* touch, Event* event) {
    Layout::onTouchEnded(touch, event);
    handleReleaseLogic(touch);
    _touchLeftView = false;
}

void ZVKScrollView::onTouchCancelled(Touch* touch, Event* event) {
    Layout::onTouchCancelled(touch, event);
    handleReleaseLogic(touch);
}

// The view's own touches and those of widgets in the content both pass through these three hooks,
// so an override affects both. They hand on world coordinates, which the drag methods convert.
void ZVKScrollView::handlePressLogic(Touch* touch) { onDragBegan(touch->getLocation()); }

void ZVKScrollView::handleMoveLogic(Touch* touch) { onDragMoved(touch->getLocation()); }

void ZVKScrollView::handleReleaseLogic(Touch* touch) { onDragEnded(touch->getLocation()); }

// A child's touch: the view follows it once the finger has moved more than
// the cancel distance, and the child's release then no longer counts as a
// click. The event goes no further up.
void ZVKScrollView::interceptTouchEvent(TouchEventType event, Widget* sender, Touch* touch) {
    const Vec2 location = touch->getLocation();
    switch (event) {
        case TouchEventType::BEGAN:
            _touchBeganPosition = location;
            handlePressLogic(touch);
            break;
        case TouchEventType::MOVED:
            _touchMovePosition = location;
            // This distance is counted from the sender's own press. onDragMoved then applies its
            // 10 point threshold, so at the default of 5 a finger 7 points away has ended the
            // child's highlight but does not move the content yet.
            if ((sender->getTouchBeganPosition() - location).length() > _childCancelDistance) {
                sender->setHighlighted(false);
                handleMoveLogic(touch);
            }
            break;
        case TouchEventType::ENDED:
        case TouchEventType::CANCELED:
            _touchEndPosition = location;
            handleReleaseLogic(touch);
            break;
    }
}

// ---------------------------------------------------------------------------
// Visibility values

Mat4 ZVKScrollView::getContentToViewTransform() const {
    // The right-hand matrix applies first: content to world, then world to view.
    return getWorldToNodeTransform() * _innerContainer->getNodeToWorldTransform();
}

// The anchor is the fraction of the size lying left of and below the position. At (100, 50), sized
// 40 x 20 with anchor (0.5, 0.5), the corners are (80, 40) and (120, 60). The child's scale and
// rotation are not counted.
Vec2 ZVKScrollView::getChildBottomLeft(Node* child) {
    const Size size = child->getContentSize();
    const Vec2 anchor = child->getAnchorPoint();
    return child->getPosition() - Vec2(anchor.x * size.width, anchor.y * size.height);
}

Vec2 ZVKScrollView::getChildTopRight(Node* child) {
    const Size size = child->getContentSize();
    const Vec2 anchor = child->getAnchorPoint();
    return child->getPosition() + Vec2((1.0f - anchor.x) * size.width, (1.0f - anchor.y) * size.height);
}

Vec2 ZVKScrollView::getChildBottomLeftInView(Node* child) const {
    return PointApplyTransform(getChildBottomLeft(child), getContentToViewTransform());
}

Vec2 ZVKScrollView::getChildTopRightInView(Node* child) const {
    return PointApplyTransform(getChildTopRight(child), getContentToViewTransform());
}

// Every child is in the content: one transform takes its corners into the
// view's space, as getChildBottomLeftInView and getChildTopRightInView do.
void ZVKScrollView::updateChildrenVisibility() {
    if (!_childVisibilityCallback) return;
    const Mat4 contentToView = getContentToViewTransform();
    // Iterates over a copy, so a callback that adds or removes children does not change the list
    // being walked.
    const Vector<Node*> children = _innerContainer->getChildren();
    for (Node* child : children) {
        reportChildVisibility(child, PointApplyTransform(getChildBottomLeft(child), contentToView),
                              PointApplyTransform(getChildTopRight(child), contentToView));
    }
}

namespace {

// How far [a, b] stands from the middle of [0, extent]: 0 centred, 1 just
// outside. A view and child with no extent between them count as outside.
float visibilityValue(float a, float b, float extent) {
    // e is half the view plus half the child, the distance between their centres when they just
    // touch. With extent 100 and a child 20 wide, e is 60: at [40, 60] both ratios are 1 and the
    // value is 0; at [70, 90] the smaller is 30 / 60, giving 0.5; at [100, 120] it is 0, giving 1.
    const float e = (extent + b - a) / 2.0f;
    // Written as a negation so that a NaN also takes this branch.
    if (!(e > 0.0f)) return 1.0f;
    const float value = 1.0f - std::min((extent - a) / e, b / e);
    return std::clamp(value, 0.0f, 1.0f);
}

}  // namespace

// Calls the callback without testing it, and an empty std::function throws, so the caller checks
// first as updateChildrenVisibility does.
void ZVKScrollView::reportChildVisibility(Node* child, const Vec2& bottomLeft, const Vec2& topRight) {
    const float horizontal = visibilityValue(bottomLeft.x, topRight.x, _contentSize.width);
    const float vertical = visibilityValue(bottomLeft.y, topRight.y, _contentSize.height);
    _childVisibilityCallback(this, child, horizontal, vertical);
}

// ---------------------------------------------------------------------------
// Cloning

Widget* ZVKScrollView::createCloneInstance() { return ZVKScrollView::create(); }

void ZVKScrollView::copySpecialProperties(Widget* model) {
    auto* view = dynamic_cast<ZVKScrollView*>(model);
    if (!view) return;
    Layout::copySpecialProperties(model);
    // setInnerContainerSize raises the size to at least this view's own, so it comes after Layout
    // has copied its properties.
    setInnerContainerSize(view->getInnerContainerSize());
    setDirection(view->_direction);
    _bounceEnabled = view->_bounceEnabled;
}

}  // namespace ge::ui
