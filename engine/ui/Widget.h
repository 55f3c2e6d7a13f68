#pragma once
// The base of every touchable control. A widget owns a one-by-one touch
// listener that claims the touches beginning on it and turns them into four
// events (BEGAN, MOVED, ENDED, CANCELED) for one callback, passing each event
// up through the enclosing widgets so that a container can take over a drag.
// It keeps an enabled flag, a bright flag and a pressed state whose changes
// reach three hooks through which subclasses switch their look; a size that
// follows its renderer or the size the user set; flipping by negative scale;
// layout parameters; focus state; and cloning.
#include <functional>
#include <string>

#include "base/Map.h"
#include "scene/ProtectedNode.h"
#include "ui/FlipByScale.h"
#include "ui/LayoutParameter.h"

namespace ge {
class Event;
class EventListenerTouchOneByOne;
class Touch;
}  // namespace ge

namespace ge::ui {

// Where an image name is looked up: an image file, or a frame of the
// sprite-frame cache.
enum class TextureResType { LOCAL = 0, PLIST = 1 };

class Scale9Sprite;

class Widget : public FlipByScale<ProtectedNode>, public LayoutParameterProtocol {
public:
    enum class TouchEventType { BEGAN = 0, MOVED = 1, ENDED = 2, CANCELED = 3 };
    enum class BrightStyle { NONE = -1, NORMAL = 0, HIGHLIGHT = 1 };
    enum class SizeType { ABSOLUTE = 0, PERCENT = 1 };
    enum class PositionType { ABSOLUTE = 0, PERCENT = 1 };
    enum class FocusDirection { LEFT = 0, RIGHT = 1, UP = 2, DOWN = 3 };

    // The sender is the widget.
    using TouchCallback = std::function<void(Ref*, TouchEventType)>;
    using ClickCallback = std::function<void(Ref*)>;
    using EventCallback = std::function<void(Ref*, int)>;

    // Follows the focused widget and owns a keyboard listener; made by
    // enableDpadNavigation.
    class FocusNavigationController;

    // A new autoreleased widget, or null when init fails.
    static Widget* create();

    ~Widget() override;

    std::string getDescription() const override { return "Widget"; }

    // A disabled widget claims no touch; the look does not change.
    virtual void setEnabled(bool enabled);
    bool isEnabled() const { return _enabled; }
    // On: the widget has a swallowing touch listener of its own, bound to it
    // with scene-graph priority. Setting the current value does nothing.
    virtual void setTouchEnabled(bool enabled);
    bool isTouchEnabled() const { return _touchEnabled; }
    // Stored only; no widget calls it.
    virtual void addEditorEventListener(const EventCallback& callback);
    virtual void setSize(const Size& size) { setContentSize(size); }
    // The content size as fractions of the parent's size (applied at once
    // while running; otherwise the custom size is kept).
    virtual void setSizePercent(const Vec2& percent);
    virtual const Size& getLayoutSize() { return _contentSize; }
    // Whether the world point lies on the content rectangle, edges included.
    virtual bool hitTest(const Vec2& worldPoint) const;

    // The touch listener's four functions.
    virtual bool onTouchBegan(Touch* touch, Event* event);
    virtual void onTouchMoved(Touch* touch, Event* event);
    virtual void onTouchEnded(Touch* touch, Event* event);
    virtual void onTouchCancelled(Touch* touch, Event* event);

    // The parameter of the type set last, or null.
    LayoutParameter* getLayoutParameter() const override;
    // On: the content size follows getVirtualRendererSize.
    virtual void ignoreContentAdaptWithSize(bool ignore);
    bool isIgnoreContentAdaptWithSize() const { return _ignoreSize; }
    // The node that shows the widget's look, and its natural size.
    virtual Node* getVirtualRenderer() { return this; }
    virtual Size getVirtualRendererSize() const { return _contentSize; }
    virtual Widget* findNextFocusedWidget(FocusDirection direction, Widget* current);
    // Told of every touch event of an enclosed widget; passes it further up.
    virtual void interceptTouchEvent(TouchEventType event, Widget* sender, Touch* touch);
    // Whether the widget shows its children only inside its own rectangle;
    // clipping containers answer true, and touches on what they hide are not
    // claimed.
    virtual bool isClippingEnabled() const { return false; }
    // Containers that lay out and pass focus among their children answer true.
    virtual bool isLayout() const { return false; }

    // Node operations; flipping is FlipByScale's.
    // Keeps the position percent in step with an enclosing widget's size.
    void setPosition(const Vec2& position) override;
    void setPosition(float x, float y) override { setPosition(Vec2(x, y)); }
    void setContentSize(const Size& contentSize) override;
    void onEnter() override;
    void onExit() override;
    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;
    using Node::visit;
    bool init() override;

    // Replaces the touch callback.
    void addTouchEventListener(const TouchCallback& callback) { _touchEventCallback = callback; }
    // Called after the touch callback when a touch ends on the widget.
    void addClickEventListener(const ClickCallback& callback) { _clickEventCallback = callback; }
    // Whether touch events climb to the enclosing widgets (on by default).
    void setPropagateTouchEvents(bool propagate) { _propagateTouchEvents = propagate; }
    bool isPropagateTouchEvents() const { return _propagateTouchEvents; }

    // Bright false shows the disabled look.
    void setBright(bool bright);
    bool isBright() const { return _bright; }
    // The pressed state.
    void setHighlighted(bool highlight);
    bool isHighlighted() const { return _highlight; }
    BrightStyle getBrightStyle() const { return _brightStyle; }

    // Null is ignored; replaces the parameter of the same type.
    void setLayoutParameter(LayoutParameter* parameter);
    LayoutParameter* getLayoutParameter(LayoutParameter::Type type) const;

    // The parent when it is a widget, else null.
    Widget* getWidgetParent() const;
    // The nearest widget above the node, skipping plain nodes; null at the root.
    static Widget* getAncestorWidget(const Node* node);

    const Vec2& getTouchBeganPosition() const { return _touchBeganPosition; }
    const Vec2& getTouchMovePosition() const { return _touchMovePosition; }
    const Vec2& getTouchEndPosition() const { return _touchEndPosition; }

    float getLeftBoundary() const;
    float getBottomBoundary() const;
    float getRightBoundary() const;
    float getTopBoundary() const;

    const Size& getCustomSize() const { return _customSize; }
    const Vec2& getSizePercent() const { return _sizePercent; }
    const Vec2& getPositionPercent() const { return _positionPercent; }
    SizeType getSizeType() const { return _sizeType; }
    PositionType getPositionType() const { return _positionType; }

    void updateSizeAndPosition(const Size& parentSize);
    // Called by subclasses whenever their renderer's texture changes.
    void updateContentSizeWithTextureSize(const Size& rendererSize);
    // Sets colour and opacity again, so a new renderer takes them.
    void updateChildrenDisplayedRGBA();

    bool isFocused() const { return _focused; }
    bool isFocusEnabled() const { return _focusEnabled; }
    void setFocusEnabled(bool enabled) { _focusEnabled = enabled; }
    static Widget* getCurrentFocusedWidget() { return _focusedWidget; }
    // On: the arrow keys move focus from the focused widget (a widget gets
    // focus first through dispatchFocusEvent). Off, or once the focused
    // widget is destroyed, the keys do nothing.
    static void enableDpadNavigation(bool enable);
    void dispatchFocusEvent(Widget* losing, Widget* getting);
    void onFocusChange(Widget* lost, Widget* gained);

    // A new autoreleased copy of the widget and of its child widgets.
    Widget* clone();
    // The state copy of cloning.
    void copyProperties(Widget* model);

    const std::string& getCallbackName() const { return _callbackName; }
    void setCallbackName(const std::string& name) { _callbackName = name; }
    const std::string& getCallbackType() const { return _callbackType; }
    void setCallbackType(const std::string& type) { _callbackType = type; }

    // Told of every focus change that involves the widget (bound to
    // onFocusChange by init).
    std::function<void(Widget* lost, Widget* gained)> focusChangedCallback;
    // Replaces the focus search when set and answering non-null.
    std::function<Widget*(FocusDirection)> nextFocusCallback;

protected:
    Widget();

    virtual void onSizeChanged();
    virtual void initRenderer() {}
    virtual void onPressStateChangedToNormal() {}
    virtual void onPressStateChangedToPressed() {}
    virtual void onPressStateChangedToDisabled() {}
    virtual void releaseUpEvent();
    virtual void cancelUpEvent();
    virtual void adaptRenderers() {}
    virtual Widget* createCloneInstance();
    virtual void copySpecialProperties(Widget* model) { (void)model; }
    virtual void copyClonedWidgetChildren(Widget* model);

    // Loads the image into the renderer by file or by sprite-frame name.
    static void loadImage(Scale9Sprite* renderer, const std::string& name, TextureResType texType);
    // For widgets whose renderers have a nine-slice mode, which needs a size
    // of its own: entering the mode keeps the ignore-size setting in
    // previousIgnoreSize and turns it off; leaving it gives the setting back.
    void switchNineSliceSizing(bool nineSlice, bool& previousIgnoreSize);
    // ignoreContentAdaptWithSize for those widgets: turning it on is refused
    // in nine-slice mode; a setting made is kept in previousIgnoreSize.
    void ignoreContentAdaptUnlessNineSlice(bool ignore, bool nineSlice, bool& previousIgnoreSize);
    // Whether every clipping widget around this one shows the point.
    bool isClippingParentContainsPoint(const Vec2& point);
    // The content size of the parent widget, or of the parent node.
    Size getParentSize() const;
    // Runs the touch callback (and, for ENDED, the click callback) for the event.
    void callTouchCallback(TouchEventType event);
    // Hands the event to the parent widget when propagation is on.
    void propagateTouchEvent(TouchEventType event, Touch* touch);
    void cleanupWidget();

    bool _enabled = true;
    bool _bright = true;
    bool _touchEnabled = false;
    bool _highlight = false;
    bool _clippedByAncestor = false;
    bool _ignoreSize = false;
    bool _propagateTouchEvents = true;
    BrightStyle _brightStyle = BrightStyle::NONE;
    SizeType _sizeType = SizeType::ABSOLUTE;
    PositionType _positionType = PositionType::ABSOLUTE;
    Size _customSize;
    Vec2 _sizePercent;
    Vec2 _positionPercent;
    bool _touchHit = false;
    EventListenerTouchOneByOne* _touchListener = nullptr;  // retained
    Vec2 _touchBeganPosition;
    Vec2 _touchMovePosition;
    Vec2 _touchEndPosition;
    Map<int, LayoutParameter*> _layoutParameters;
    LayoutParameter::Type _layoutParameterType = LayoutParameter::Type::NONE;
    bool _focused = false;
    bool _focusEnabled = true;
    TouchCallback _touchEventCallback;
    ClickCallback _clickEventCallback;
    EventCallback _editorEventCallback;
    std::string _callbackType;
    std::string _callbackName;

    static Widget* _focusedWidget;
    static FocusNavigationController* _focusNavigationController;
};

}  // namespace ge::ui
