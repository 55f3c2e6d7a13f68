// Layout: creation, children, the layout pass, size, life cycle, background
// and cloning. Clipping is in LayoutClipping.cpp, focus in LayoutFocus.cpp.
#include "ui/Layout.h"

#include "base/ObjectFactory.h"
#include "scene/DrawNode.h"
#include "scene/LayerColor.h"
#include "scene/LayerGradient.h"
#include "ui/Autoreleased.h"
#include "ui/Scale9Sprite.h"

namespace ge::ui {

namespace {

const ObjectFactory::TypeInfo layoutType("Layout", &Layout::createInstance);

}  // namespace

// The closures capture this and are set once; the commands are members, so neither outlives the
// layout. Their bodies run when a command is executed, not when it is set up.
Layout::Layout() {
    _beforeVisitCmdStencil.func = [this]() { _stencilLayer.begin(); };
    _afterDrawStencilCmd.func = [this]() { _stencilLayer.afterDrawStencil(); };
    _afterVisitCmdStencil.func = [this]() { _stencilLayer.end(); };
    _beforeVisitCmdScissor.func = [this]() { onBeforeVisitScissor(); };
    _afterVisitCmdScissor.func = [this]() { onAfterVisitScissor(); };
}

// Defined here because releasing the RefPtr to the stencil needs the complete DrawNode, which the
// header only forward declares.
Layout::~Layout() = default;

Layout* Layout::create() {
    auto* layout = new Layout();
    return autoreleasedOrNull(layout, layout->init());
}

Ref* Layout::createInstance() { return Layout::create(); }

bool Layout::init() {
    if (!Widget::init()) return false;
    ignoreContentAdaptWithSize(false);
    setContentSize(Size::ZERO);
    setAnchorPoint(Vec2::ZERO);
    // The default choice of child for focus entering the layout. It has to be set before focus can
    // enter, since calling an empty std::function throws.
    _passFocusCallback = [this](FocusDirection direction, Widget* base) {
        return findNearestChildWidgetIndex(direction, base);
    };
    return true;
}

// ---------------------------------------------------------------------------
// Children

void Layout::addChild(Node* child) {
    if (child) addChild(child, child->getLocalZOrder(), child->getTag());
}

void Layout::addChild(Node* child, int localZOrder) {
    if (child) addChild(child, localZOrder, child->getTag());
}

// The parameter is supplied before the child joins, so a widget is never in the list without the
// kind its layout type needs. Nodes that are not widgets are added as they are.
void Layout::addChild(Node* child, int localZOrder, int tag) {
    if (auto* widget = dynamic_cast<Widget*>(child)) supplyTheLayoutParameterLackToChild(widget);
    Widget::addChild(child, localZOrder, tag);
    _doLayoutDirty = true;
}

void Layout::addChild(Node* child, int localZOrder, const std::string& name) {
    if (auto* widget = dynamic_cast<Widget*>(child)) supplyTheLayoutParameterLackToChild(widget);
    Widget::addChild(child, localZOrder, name);
    _doLayoutDirty = true;
}

void Layout::removeChild(Node* child, bool cleanup) {
    Widget::removeChild(child, cleanup);
    _doLayoutDirty = true;
}

void Layout::removeAllChildren() { removeAllChildrenWithCleanup(true); }

void Layout::removeAllChildrenWithCleanup(bool cleanup) {
    Widget::removeAllChildrenWithCleanup(cleanup);
    _doLayoutDirty = true;
}

// A parameter of the right kind is kept with its settings. A missing one also fails the
// dynamic_cast, since casting null gives null, so it is replaced just like one of the wrong kind.
// Going from RELATIVE to VERTICAL therefore gives each child widget a new linear parameter in
// place of its relative one. ABSOLUTE leaves whatever the child has.
void Layout::supplyTheLayoutParameterLackToChild(Widget* child) {
    LayoutParameter* current = child->getLayoutParameter();
    switch (_layoutType) {
        case Type::HORIZONTAL:
        case Type::VERTICAL:
            if (!dynamic_cast<LinearLayoutParameter*>(current)) {
                child->setLayoutParameter(LinearLayoutParameter::create());
            }
            break;
        case Type::RELATIVE:
            if (!dynamic_cast<RelativeLayoutParameter*>(current)) {
                child->setLayoutParameter(RelativeLayoutParameter::create());
            }
            break;
        default:
            break;
    }
}

// ---------------------------------------------------------------------------
// The layout pass

void Layout::setLayoutType(Type type) {
    // Stored before the loop, because supplying the parameters reads the type from this field.
    _layoutType = type;
    for (Node* child : _children) {
        if (auto* widget = dynamic_cast<Widget*>(child)) supplyTheLayoutParameterLackToChild(widget);
    }
    _doLayoutDirty = true;
}

void Layout::doLayout() {
    if (!_doLayoutDirty) return;
    // Sorted first, because the manager gets its elements from _children through
    // getLayoutElements. The mark is cleared last, so marks set while the manager works on this
    // layout do not cause another pass. ABSOLUTE has no manager, but its children are still sorted
    // and the mark cleared.
    sortAllChildren();
    if (LayoutManager* manager = createLayoutManager()) manager->doLayout(this);
    _doLayoutDirty = false;
}

LayoutManager* Layout::createLayoutManager() {
    switch (_layoutType) {
        case Type::VERTICAL:
            return LinearVerticalLayoutManager::create();
        case Type::HORIZONTAL:
            return LinearHorizontalLayoutManager::create();
        case Type::RELATIVE:
            return RelativeLayoutManager::create();
        default:
            return nullptr;
    }
}

// ---------------------------------------------------------------------------
// Size and life cycle

void Layout::onSizeChanged() {
    Widget::onSizeChanged();
    setStencilClippingSize();
    _doLayoutDirty = true;
    _clippingRectDirty = true;
    const Vec2 centre(_contentSize.width / 2.0f, _contentSize.height / 2.0f);
    if (_backgroundImage) {
        _backgroundImage->setPosition(centre);
        // Only a nine-slice image is stretched to the layout; a plain one is just moved to the new
        // centre, (100, 50) for a layout of 200 by 100.
        if (_backgroundImageScale9Enabled) _backgroundImage->setPreferredSize(_contentSize);
    }
    if (_colorRender) _colorRender->setContentSize(_contentSize);
    if (_gradientRender) _gradientRender->setContentSize(_contentSize);
}

void Layout::onEnter() {
    Widget::onEnter();
    // The stencil is not a child, so entering and leaving the scene must be passed on to it by
    // hand, here and in onExit.
    if (_clippingStencil) _clippingStencil->onEnter();
    _doLayoutDirty = true;
    _clippingRectDirty = true;
}

void Layout::onExit() {
    Widget::onExit();
    if (_clippingStencil) _clippingStencil->onExit();
}

// ---------------------------------------------------------------------------
// Background

void Layout::addBackgroundImage() {
    _backgroundImage = Scale9Sprite::create();
    _backgroundImage->setScale9Enabled(false);
    addProtectedChild(_backgroundImage, -1, -1);
    _backgroundImage->setPosition(Vec2(_contentSize.width / 2.0f, _contentSize.height / 2.0f));
}

void Layout::setBackgroundImage(const std::string& name, TextureResType texType) {
    if (name.empty()) return;
    if (!_backgroundImage) {
        addBackgroundImage();
        _backgroundImage->setScale9Enabled(_backgroundImageScale9Enabled);
    }
    // Name and type are kept so that the image can be loaded again, by a clone for example. Size,
    // colour and opacity are applied again after each load.
    _backgroundImageFileName = name;
    _bgImageTexType = texType;
    loadImage(_backgroundImage, name, texType);
    if (_backgroundImageScale9Enabled) _backgroundImage->setPreferredSize(_contentSize);
    _backgroundImageTextureSize = _backgroundImage->getOriginalSize();
    _backgroundImage->setPosition(Vec2(_contentSize.width / 2.0f, _contentSize.height / 2.0f));
    _backgroundImage->setColor(_backgroundImageColor);
    _backgroundImage->setOpacity(_backgroundImageOpacity);
}

void Layout::setBackgroundImageScale9Enabled(bool enabled) {
    if (enabled == _backgroundImageScale9Enabled) return;
    _backgroundImageScale9Enabled = enabled;
    // Without a sprite one is created even if no image was ever named; the stored name is then
    // empty, the load returns early and the sprite stays blank. The new mode is already stored, so
    // a load here uses it.
    if (!_backgroundImage) {
        addBackgroundImage();
        setBackgroundImage(_backgroundImageFileName, _bgImageTexType);
    }
    _backgroundImage->setScale9Enabled(enabled);
    // The image fills the layout at once, not at the next size change.
    if (enabled) _backgroundImage->setPreferredSize(_contentSize);
    // Insets set while the mode was off were only stored, so they reach the sprite now. When the
    // mode is being turned off, this call leaves the sprite alone.
    setBackgroundImageCapInsets(_backgroundImageCapInsets);
}

void Layout::setBackgroundImageCapInsets(const Rect& capInsets) {
    _backgroundImageCapInsets = capInsets;
    if (_backgroundImage && _backgroundImageScale9Enabled) _backgroundImage->setCapInsets(capInsets);
}

void Layout::setBackgroundColorType(BackgroundColorType type) {
    if (type == _colorType) return;
    // Each flag is false only for the type that cannot have that layer. Going from SOLID to
    // GRADIENT removes the colour layer and sets its pointer to null before the gradient is
    // created; from NONE both flags are true, but both pointers are null.
    const bool dropColor = _colorType != BackgroundColorType::GRADIENT;
    const bool dropGradient = _colorType != BackgroundColorType::SOLID;
    if (dropColor && _colorRender) {
        removeProtectedChild(_colorRender, true);
        _colorRender = nullptr;
    }
    if (dropGradient && _gradientRender) {
        removeProtectedChild(_gradientRender, true);
        _gradientRender = nullptr;
    }
    _colorType = type;
    supplyBackgroundColorLayer();
}

// Creates the layer from the stored colours, opacity and direction, so values set while no layer
// existed take effect now. It overwrites the pointer without checking it, so the previous layer
// must be gone first.
void Layout::supplyBackgroundColorLayer() {
    switch (_colorType) {
        case BackgroundColorType::SOLID:
            _colorRender = LayerColor::create();
            _colorRender->setContentSize(_contentSize);
            _colorRender->setOpacity(_cOpacity);
            _colorRender->setColor(_cColor);
            addProtectedChild(_colorRender, -2, -1);
            break;
        case BackgroundColorType::GRADIENT:
            _gradientRender = LayerGradient::create();
            _gradientRender->setContentSize(_contentSize);
            _gradientRender->setOpacity(_cOpacity);
            _gradientRender->setStartColor(_gStartColor);
            _gradientRender->setEndColor(_gEndColor);
            _gradientRender->setVector(_alongVector);
            addProtectedChild(_gradientRender, -2, -1);
            break;
        default:
            break;
    }
}

// Stored even when no gradient is shown, for the next one to start with.
void Layout::setBackgroundGradientColors(const Color3B& start, const Color3B& end) {
    _gStartColor = start;
    _gEndColor = end;
    if (_gradientRender) {
        _gradientRender->setStartColor(start);
        _gradientRender->setEndColor(end);
    }
}

// ---------------------------------------------------------------------------
// Cloning

Widget* Layout::createCloneInstance() { return Layout::create(); }

// The nine-slice mode goes first so that the image is loaded under it. The colour type then
// creates its layer while this layout still has its old colours, which is why each value copied
// after it is also pushed into the layer that exists. A model that is not a layout changes
// nothing.
void Layout::copySpecialProperties(Widget* model) {
    auto* layout = dynamic_cast<Layout*>(model);
    if (!layout) return;
    setBackgroundImageScale9Enabled(layout->_backgroundImageScale9Enabled);
    setBackgroundImage(layout->_backgroundImageFileName, layout->_bgImageTexType);
    setBackgroundImageCapInsets(layout->_backgroundImageCapInsets);
    setBackgroundColorType(layout->_colorType);
    _cColor = layout->_cColor;
    if (_colorRender) _colorRender->setColor(_cColor);
    setBackgroundGradientColors(layout->_gStartColor, layout->_gEndColor);
    _cOpacity = layout->_cOpacity;
    if (_colorRender) _colorRender->setOpacity(_cOpacity);
    if (_gradientRender) _gradientRender->setOpacity(_cOpacity);
    _alongVector = layout->_alongVector;
    if (_gradientRender) _gradientRender->setVector(_alongVector);
    setLayoutType(layout->_layoutType);
    setClippingEnabled(layout->_clippingEnabled);
    setClippingType(layout->_clippingType);
    // The focus flags are plain copies. The callback choosing the child is not copied: it captures
    // its own layout, so a copy would search the model's children.
    _loopFocus = layout->_loopFocus;
    _passFocusToChild = layout->_passFocusToChild;
    _isFocusPassing = layout->_isFocusPassing;
}

}  // namespace ge::ui
