#pragma once
// A clipping layout that shows a window onto a larger inner container and
// moves the container with the finger: the drag follows the finger once it
// is more than 10 points from where it began (optionally locked to one axis
// by its first angle), the release flings with the speed of the last move,
// content pulled beyond an edge resists and springs back, and an auto-scroll
// advances at a constant speed while nothing else moves it. The motion is
// integrated in the view's own per-frame update. Each child of the content
// can be told how far it stands from the centre of the view.
//
// Children added with a child alone, a z order or a tag live in the inner
// container, and the child queries and removals look there; a child added
// with a name stays on the view itself, outside the scrolled content.
#include <functional>

#include "ui/Layout.h"

namespace ge::ui {

class ZVKScrollView : public Layout {
public:
    enum Direction { HORIZONTAL = 1, VERTICAL = 2, BOTH = 3 };
    // The corner of the content that lines up with the same corner of the
    // view when the view is sized, and stays put when the content is resized.
    enum AnchorCorner { TOP_LEFT = 0, BOTTOM_LEFT = 1, TOP_RIGHT = 2, BOTTOM_RIGHT = 3 };

    using ViewCallback = std::function<void(ZVKScrollView*)>;
    // (view, child, horizontal value, vertical value): 0 is centred in the
    // view on that axis, 1 just outside it.
    using ChildVisibilityCallback = std::function<void(ZVKScrollView*, Node*, float, float)>;

    // A new autoreleased view, or null when init fails.
    static ZVKScrollView* create();

    std::string getDescription() const override { return "ZVKScrollView"; }

    // At least the view's size; the anchor corner stays where it is and the
    // position is brought back in bounds.
    virtual void setInnerContainerSize(const Size& size);
    const Size& getInnerContainerSize() const;
    Layout* getInnerContainer() const { return _innerContainer; }
    virtual void setDirection(int direction);
    int getDirection() const { return _direction; }
    // Takes effect at the next size change or resize.
    virtual void setAnchorCorner(int corner);
    virtual void setChildVisibilityCallback(const ChildVisibilityCallback& callback);

    // The drag, with points in world coordinates.
    virtual void onDragBegan(const Vec2& point);
    virtual void onDragMoved(const Vec2& point);
    virtual void onDragEnded(const Vec2& point);
    virtual void handlePressLogic(Touch* touch);
    virtual void handleMoveLogic(Touch* touch);
    virtual void handleReleaseLogic(Touch* touch);
    // Tells the callback where every child of the content stands.
    virtual void updateChildrenVisibility();

    void setBounceEnabled(bool enabled) { _bounceEnabled = enabled; }
    bool isBounceEnabled() const { return _bounceEnabled; }
    // Two-way drags keep to one axis when their first angle is near it.
    void setDragAxisLock(bool lock) { _dragAxisLock = lock; }
    // Moves the content along direction at speed points a second while it
    // has no velocity of its own; the end callback runs after every frame in
    // which an edge stopped it.
    void setAutoScroll(bool enabled, const Vec2& direction, const ViewCallback& endCallback, float speed);
    void setSizeChangedCallback(const ViewCallback& callback) { _sizeChangedCallback = callback; }
    void jumpToTop();
    // Puts the child's centre at the view's centre, as far as the bounds allow.
    void scrollToCenterChild(Node* child);

    const Vec2& getVelocity() const { return _velocity; }
    const Vec2& getAcceleration() const { return _acceleration; }
    bool isMoving() const { return _moving; }

    // Node: the content's children.
    void addChild(Node* child) override;
    void addChild(Node* child, int localZOrder) override;
    void addChild(Node* child, int localZOrder, int tag) override;
    using Layout::addChild;
    Node* getChildByTag(int tag) const override;
    Node* getChildByName(const std::string& name) const override;
    Vector<Node*>& getChildren() override;
    const Vector<Node*>& getChildren() const override;
    std::ptrdiff_t getChildrenCount() const override;
    void removeChild(Node* child, bool cleanup = true) override;
    void removeAllChildren() override;
    void removeAllChildrenWithCleanup(bool cleanup) override;

    void onEnter() override;
    void update(float dt) override;
    bool init() override;

    bool onTouchBegan(Touch* touch, Event* event) override;
    void onTouchMoved(Touch* touch, Event* event) override;
    void onTouchEnded(Touch* touch, Event* event) override;
    void onTouchCancelled(Touch* touch, Event* event) override;
    void interceptTouchEvent(TouchEventType event, Widget* sender, Touch* touch) override;

protected:
    ZVKScrollView() = default;

    void initRenderer() override;
    void onSizeChanged() override;
    void onPressStateChangedToNormal() override { _touchLeftView = true; }
    void onPressStateChangedToPressed() override { _touchLeftView = false; }
    void onPressStateChangedToDisabled() override {}
    Widget* createCloneInstance() override;
    void copySpecialProperties(Widget* model) override;

    void realignInnerContainer(const Size& oldInnerSize);
    void clampInnerContainer();
    Vec2 clampPosition(Vec2 position) const;
    // The correction that brings the content back in bounds; rebuilds the
    // out-of-bounds and near-edge side sets.
    Vec2 getOutOfBoundsOffset();
    // The three ways to move the content by a displacement; each returns the
    // position to set.
    Vec2 limitDeltaAtEdges(const Vec2& delta);
    Vec2 moveWithBounce(const Vec2& delta);
    Vec2 moveClamped(const Vec2& delta);
    void applyDamping();
    int resolveDragDirection(const Vec2& start, const Vec2& current);
    // A child of the content: its bottom-left and top-right corners (from
    // its position, anchor and content size) in the view's node space.
    Vec2 getChildBottomLeftInView(Node* child) const;
    Vec2 getChildTopRightInView(Node* child) const;
    // Takes points of the content into the view's space.
    Mat4 getContentToViewTransform() const;
    // A child's corners in the content's space; a visibility update takes
    // every child's through one content-to-view transform.
    static Vec2 getChildBottomLeft(Node* child);
    static Vec2 getChildTopRight(Node* child);
    // The callback for one child whose corners in the view's space are given.
    void reportChildVisibility(Node* child, const Vec2& bottomLeft, const Vec2& topRight);
    // Ends every motion: a touch gave a point that is not finite.
    void stopMotion();

    // Side bits of the two sets.
    enum Side { TOP = 1, BOTTOM = 2, LEFT = 4, RIGHT = 8 };

    Layout* _innerContainer = nullptr;  // protected child
    int _anchorCorner = TOP_LEFT;
    int _direction = VERTICAL;
    int _lockedAxis = 0;
    bool _dragging = false;
    float _dragClock = 0.0f;
    float _lastMoveTime = 0.0f;
    bool _moving = false;
    bool _bounceEnabled = true;
    bool _dragAxisLock = false;
    bool _touchHeld = false;
    bool _touchLeftView = false;
    Vec2 _dragVelocity;
    Vec2 _velocity;
    Vec2 _acceleration;
    int _outOfBoundsSides = 0;
    int _nearEdgeSides = 0;
    float _childCancelDistance = 5.0f;
    Vec2 _touchStartPoint;
    Vec2 _touchCurrentPoint;
    Vec2 _touchPreviousPoint;
    bool _autoScrollEnabled = false;
    bool _edgeHit = false;
    float _autoScrollSpeed = 0.0f;
    Vec2 _autoScrollDirection;
    ViewCallback _autoScrollEndCallback;
    ChildVisibilityCallback _childVisibilityCallback;
    ViewCallback _sizeChangedCallback;
};

}  // namespace ge::ui
