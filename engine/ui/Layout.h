#pragma once
// The container widget. Its children can be clipped to its rectangle, by
// the stencil buffer (one bit per nesting level, shared with the clipping
// nodes) or by the scissor box; placed by a layout manager of its type
// (vertical, horizontal, relative; absolute places nothing); and shown over
// a solid colour, a gradient or a nine-slice image. Laying out is lazy:
// any change of children, type or size marks the layout, and the next visit
// sorts and places the children before they are drawn. Asked for the next
// widget to focus, it searches its children (LayoutFocus.cpp).
//
// A clipping layout whose rectangle lies wholly outside the screen, or
// outside the clipping layout around it, draws nothing that frame.
#include <functional>
#include <string>

#include "base/RefPtr.h"
#include "renderer/CustomCommand.h"
#include "renderer/GroupCommand.h"
#include "scene/StencilLayer.h"
#include "ui/LayoutManager.h"
#include "ui/Widget.h"

namespace ge {
class DrawNode;
class LayerColor;
class LayerGradient;
}  // namespace ge

namespace ge::ui {

class Layout : public Widget, public LayoutProtocol {
public:
    enum class Type { ABSOLUTE = 0, VERTICAL = 1, HORIZONTAL = 2, RELATIVE = 3 };
    enum class ClippingType { STENCIL = 0, SCISSOR = 1 };
    enum class BackgroundColorType { NONE = 0, SOLID = 1, GRADIENT = 2 };

    // A new autoreleased layout of size (0, 0) anchored at its lower left
    // corner, or null when init fails.
    static Layout* create();
    // For the object factory.
    static Ref* createInstance();

    ~Layout() override;

    std::string getDescription() const override { return "Layout"; }

    virtual void setClippingEnabled(bool enabled);
    bool isClippingEnabled() const override { return _clippingEnabled; }
    // Keeps clipping on or off across the change.
    void setClippingType(ClippingType type);
    ClippingType getClippingType() const { return _clippingType; }
    // Gives every child widget the parameter kind the type needs.
    virtual void setLayoutType(Type type);
    virtual Type getLayoutType() const { return _layoutType; }

    // LayoutProtocol: the pass runs only when the layout is marked.
    void doLayout() override;
    // A new autoreleased manager of the layout's type; null for ABSOLUTE.
    LayoutManager* createLayoutManager() override;
    Size getLayoutContentSize() const override { return getContentSize(); }
    const Vector<Node*>& getLayoutElements() const override { return _children; }

    bool isLayout() const override { return true; }

    // An empty name changes nothing.
    void setBackgroundImage(const std::string& name, TextureResType texType = TextureResType::LOCAL);
    void setBackgroundImageScale9Enabled(bool enabled);
    bool isBackgroundImageScale9Enabled() const { return _backgroundImageScale9Enabled; }
    void setBackgroundImageCapInsets(const Rect& capInsets);
    const Rect& getBackgroundImageCapInsets() const { return _backgroundImageCapInsets; }
    void setBackgroundColorType(BackgroundColorType type);
    BackgroundColorType getBackgroundColorType() const { return _colorType; }
    void setBackgroundGradientColors(const Color3B& start, const Color3B& end);
    const Size& getBackgroundImageTextureSize() const { return _backgroundImageTextureSize; }

    // The scissor box in world points: the layout's rectangle cut to the
    // clipping layout around it; recomputed once the layout or one of its
    // ancestors moved or was resized.
    const Rect& getClippingRect();

    // Children: widgets first get the layout parameter the type needs.
    void addChild(Node* child) override;
    void addChild(Node* child, int localZOrder) override;
    void addChild(Node* child, int localZOrder, int tag) override;
    void addChild(Node* child, int localZOrder, const std::string& name) override;
    void removeChild(Node* child, bool cleanup = true) override;
    void removeAllChildren() override;
    void removeAllChildrenWithCleanup(bool cleanup) override;

    void onEnter() override;
    void onExit() override;
    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;
    using Node::visit;
    bool init() override;

    // The widget that focus moves to from current (LayoutFocus.cpp).
    Widget* findNextFocusedWidget(FocusDirection direction, Widget* current) override;

protected:
    Layout();

    void onSizeChanged() override;
    Widget* createCloneInstance() override;
    void copySpecialProperties(Widget* model) override;

    void supplyTheLayoutParameterLackToChild(Widget* child);

    // Clipping (LayoutClipping.cpp).
    void setStencilClippingSize();
    // Under the layout's model-view matrix.
    void stencilClippingVisit(Renderer* renderer, uint32_t flags);
    void scissorClippingVisit(Renderer* renderer, uint32_t flags);
    void onBeforeVisitScissor();
    void onAfterVisitScissor();
    // Whether the rectangle, as the last transform places it, can show
    // anything: on the screen and inside the clipping layout being visited
    // around it. Keeps that part for the clipping layouts inside.
    bool clippedRectVisible(Renderer* renderer);

    // Background.
    void addBackgroundImage();
    void removeBackgroundImage();
    void supplyBackgroundColorLayer();

    // Focus search (LayoutFocus.cpp).
    Widget* passFocusToChild(FocusDirection direction, Widget* current);
    Widget* getNextFocusedWidget(FocusDirection direction, Widget* current);
    Widget* getPreviousFocusedWidget(FocusDirection direction, Widget* current);
    // Past the end of the children in the search's direction.
    Widget* leaveAtEnd(FocusDirection direction, Widget* current);
    void findProperSearchingFunctor(FocusDirection direction, Widget* baseWidget);
    int findNearestChildWidgetIndex(FocusDirection direction, Widget* baseWidget);
    int findFarthestChildWidgetIndex(FocusDirection direction, Widget* baseWidget);
    int findExtremeChildWidgetIndex(Widget* baseWidget, bool nearest);
    // The distance from the base widget to the nearest (farthest) focusable
    // widget at any depth, in whole points.
    float calculateExtremeDistance(Widget* baseWidget, bool nearest);
    Vec2 getWorldCenterPoint(Widget* widget) const;
    Size getLayoutAccumulatedSize() const;
    int findFirstFocusEnabledWidgetIndex() const;
    Widget* findFirstNonLayoutWidget() const;
    Widget* getChildWidgetByIndex(std::ptrdiff_t index) const;
    bool checkFocusEnabledChild() const;
    bool isLastWidgetInContainer(Widget* widget, FocusDirection direction) const;
    bool isWidgetAncestorSupportLoopFocus(Widget* widget, FocusDirection direction) const;
    // Focus handed into a child widget: a layout searches on, any other
    // widget receives it.
    Widget* focusInto(Widget* child, FocusDirection direction, Widget* current);

    bool _backgroundImageScale9Enabled = false;
    Scale9Sprite* _backgroundImage = nullptr;  // protected child
    std::string _backgroundImageFileName;
    Rect _backgroundImageCapInsets;
    BackgroundColorType _colorType = BackgroundColorType::NONE;
    TextureResType _bgImageTexType = TextureResType::LOCAL;
    Size _backgroundImageTextureSize;
    Color3B _backgroundImageColor = Color3B::WHITE;
    uint8_t _backgroundImageOpacity = 255;
    LayerColor* _colorRender = nullptr;        // protected child
    LayerGradient* _gradientRender = nullptr;  // protected child
    Color3B _cColor = Color3B::WHITE;
    Color3B _gStartColor = Color3B::WHITE;
    Color3B _gEndColor = Color3B::WHITE;
    Vec2 _alongVector{0.0f, -1.0f};
    uint8_t _cOpacity = 255;

    bool _clippingEnabled = false;
    Type _layoutType = Type::ABSOLUTE;
    ClippingType _clippingType = ClippingType::STENCIL;
    RefPtr<DrawNode> _clippingStencil;  // not a child
    Rect _clippingRect;
    Layout* _clippingParent = nullptr;
    bool _clippingRectDirty = true;
    StencilLayer _stencilLayer{"Layout"};
    GroupCommand _groupCommand;
    CustomCommand _beforeVisitCmdStencil;
    CustomCommand _afterDrawStencilCmd;
    CustomCommand _afterVisitCmdStencil;
    CustomCommand _beforeVisitCmdScissor;
    CustomCommand _afterVisitCmdScissor;
    // The scissor state around this layout's, put back after it.
    bool _savedScissorEnabled = false;
    GLint _savedScissorBox[4] = {0, 0, 0, 0};
    // The part of the rectangle that could show at the last visit, in
    // model-view space.
    Rect _visibleClippingBounds;
    // The last visit skipped the children: the next hands them a new transform.
    bool _contentSkipped = false;

    bool _doLayoutDirty = true;
    // Chooses the index of the child that receives focus entering the layout.
    std::function<int(FocusDirection, Widget*)> _passFocusCallback;
    // Whether focus wraps around at the ends of the children, and whether
    // focus entering the layout goes on to a child.
    bool _loopFocus = false;
    bool _passFocusToChild = true;
    bool _isFocusPassing = false;
};

}  // namespace ge::ui
