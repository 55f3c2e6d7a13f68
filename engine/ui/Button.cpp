/*
 * Keeps three images, for normal, pressed and disabled, under a title label. Loading an image or
 * changing the size marks images for fitting, which adaptRenderers does later, storing the scales
 * it gave the normal and pressed ones. The press handlers switch visibility and, with no pressed
 * image, mark the press by a tint or by a zoom on top of those stored scales. Cap insets are cut
 * against the size of the loaded image, so images have to be loaded before their insets are set.
 */
#include "ui/Button.h"

#include <algorithm>

#include "base/ObjectFactory.h"
#include "files/FileUtils.h"
#include "text/Label.h"
#include "ui/Autoreleased.h"
#include "ui/Scale9Sprite.h"

namespace ge::ui {

namespace {

const ObjectFactory::TypeInfo buttonType("Button", &Button::createInstance);

// Laid over the normal image while a nine-slice button without a pressed image is held down; 166
// of 255 leaves about 65 per cent of each channel.
const Color3B kPressedTint(166, 166, 166);

// An inset wider than the image loses its x and width, one taller its y and
// height.
Rect restrictCapInsets(const Rect& capInsets, const Size& imageSize) {
    // Each axis is judged alone: insets of x 10, y 5, width 50, height 8 on an image of 40 by 20
    // become x 0, y 5, width 0, height 8. With no image loaded and a size of zero, a positive
    // width or height is dropped.
    Rect result = capInsets;
    if (capInsets.size.width > imageSize.width) {
        result.origin.x = 0;
        result.size.width = 0;
    }
    if (capInsets.size.height > imageSize.height) {
        result.origin.y = 0;
        result.size.height = 0;
    }
    return result;
}

}  // namespace

Button::Button() { setTouchEnabled(true); }

Button* Button::create() {
    auto* button = new Button();
    return autoreleasedOrNull(button, button->init());
}

Button* Button::create(const std::string& normalImage, const std::string& pressedImage,
                       const std::string& disabledImage, TextureResType texType) {
    auto* button = new Button();
    return autoreleasedOrNull(button, button->init(normalImage, pressedImage, disabledImage, texType));
}

Ref* Button::createInstance() { return Button::create(); }

bool Button::init() { return Widget::init(); }

bool Button::init(const std::string& normalImage, const std::string& pressedImage,
                  const std::string& disabledImage, TextureResType texType) {
    // The renderers that initRenderer makes must exist before loadTextures uses them, so the base
    // initialiser goes first.
    if (!Widget::init()) return false;
    loadTextures(normalImage, pressedImage, disabledImage, texType);
    return true;
}

void Button::initRenderer() {
    _buttonNormalRenderer = Scale9Sprite::create();
    _buttonClickedRenderer = Scale9Sprite::create();
    _buttonDisableRenderer = Scale9Sprite::create();
    for (Scale9Sprite* renderer : {_buttonNormalRenderer, _buttonClickedRenderer, _buttonDisableRenderer}) {
        renderer->setScale9Enabled(false);
        // The images share z order -2; the title's -1 puts it above whichever of them is visible.
        addProtectedChild(renderer, -2, -1);
    }
    // Drawn over the images.
    _titleRenderer = Label::create();
    _titleRenderer->setAnchorPoint(Vec2(0.5f, 0.5f));
    addProtectedChild(_titleRenderer, -1, -1);
}

// ---------------------------------------------------------------------------
// Images

void Button::loadTextures(const std::string& normal, const std::string& pressed, const std::string& disabled,
                          TextureResType texType) {
    loadTextureNormal(normal, texType);
    loadTexturePressed(pressed, texType);
    loadTextureDisabled(disabled, texType);
}

// Loads one image and records its name, type and size in the caller's members, passed by
// reference. False means nothing changed: the name was empty, which keeps the present image, or
// the same name and type were loaded already. The callers then leave their loaded and dirty flags
// alone.
bool Button::loadRenderer(Scale9Sprite* renderer, const std::string& name, TextureResType texType,
                          std::string& loadedName, TextureResType& loadedType, Size& imageSize) {
    if (name.empty() || (loadedName == name && loadedType == texType)) return false;
    loadedName = name;
    loadedType = texType;
    loadImage(renderer, name, texType);
    imageSize = renderer->getContentSize();
    updateChildrenDisplayedRGBA();
    return true;
}

void Button::loadTextureNormal(const std::string& normal, TextureResType texType) {
    if (!loadRenderer(_buttonNormalRenderer, normal, texType, _normalFileName, _normalTexType, _normalTextureSize))
        return;
    // Only the normal image has a say in the button's size; the pressed and disabled ones are
    // fitted to it.
    updateContentSizeWithTextureSize(_normalTextureSize);
    _normalTextureLoaded = _normalTextureAdaptDirty = true;
}

void Button::loadTexturePressed(const std::string& pressed, TextureResType texType) {
    if (!loadRenderer(_buttonClickedRenderer, pressed, texType, _clickedFileName, _pressedTexType,
                      _pressedTextureSize))
        return;
    _pressedTextureLoaded = _pressedTextureAdaptDirty = true;
}

void Button::loadTextureDisabled(const std::string& disabled, TextureResType texType) {
    if (!loadRenderer(_buttonDisableRenderer, disabled, texType, _disabledFileName, _disabledTexType,
                      _disabledTextureSize))
        return;
    _disabledTextureLoaded = _disabledTextureAdaptDirty = true;
}

void Button::setNormalCapInsets(const Rect& capInsets) {
    // The cut insets are kept even when nine-slice is off, and setScale9Enabled hands them to the
    // renderers when the mode changes.
    _normalCapInsets = restrictCapInsets(capInsets, _normalTextureSize);
    if (_scale9Enabled) _buttonNormalRenderer->setCapInsets(_normalCapInsets);
}

void Button::setPressedCapInsets(const Rect& capInsets) {
    _pressedCapInsets = restrictCapInsets(capInsets, _pressedTextureSize);
    if (_scale9Enabled) _buttonClickedRenderer->setCapInsets(_pressedCapInsets);
}

void Button::setDisabledCapInsets(const Rect& capInsets) {
    _disabledCapInsets = restrictCapInsets(capInsets, _disabledTextureSize);
    if (_scale9Enabled) _buttonDisableRenderer->setCapInsets(_disabledCapInsets);
}

void Button::setScale9Enabled(bool enabled) {
    if (enabled == _scale9Enabled) return;
    // Set before the inset setters below, which pass their insets on only when this flag is true.
    _scale9Enabled = enabled;
    for (Scale9Sprite* renderer : {_buttonNormalRenderer, _buttonClickedRenderer, _buttonDisableRenderer})
        renderer->setScale9Enabled(enabled);
    switchNineSliceSizing(enabled, _prevIgnoreSize);
    setNormalCapInsets(_normalCapInsets);
    setPressedCapInsets(_pressedCapInsets);
    setDisabledCapInsets(_disabledCapInsets);
    // The renderers changed mode: fitted again before the next draw.
    _normalTextureAdaptDirty = _pressedTextureAdaptDirty = _disabledTextureAdaptDirty = true;
    // The stored style is cleared before setBright, so that the look from the old mode is not
    // taken as still in place.
    _brightStyle = BrightStyle::NONE;
    setBright(_bright);
}

void Button::ignoreContentAdaptWithSize(bool ignore) {
    ignoreContentAdaptUnlessNineSlice(ignore, _scale9Enabled, _prevIgnoreSize);
}

// ---------------------------------------------------------------------------
// Fitting the images to the button

void Button::adaptRenderers() {
    if (_normalTextureAdaptDirty) {
        updateNormalRendererScale();
        _normalTextureAdaptDirty = false;
    }
    if (_pressedTextureAdaptDirty) {
        updatePressedRendererScale();
        _pressedTextureAdaptDirty = false;
    }
    if (_disabledTextureAdaptDirty) {
        updateDisabledRendererScale();
        _disabledTextureAdaptDirty = false;
    }
}

namespace {

// Fits one renderer to the button. The scales it gave are stored in
// scaleX and scaleY when given.
void fitRenderer(Scale9Sprite* renderer, const Size& imageSize, const Size& buttonSize, bool ignoreSize,
                 bool scale9, float* scaleX, float* scaleY) {
    auto store = [&](float x, float y) {
        if (scaleX) *scaleX = x;
        if (scaleY) *scaleY = y;
    };
    if (ignoreSize) {
        // A button that follows its image shows it at its own size. In nine-slice mode neither the
        // renderer's scale nor the stored scales are touched here.
        if (!scale9) {
            renderer->setScale(1.0f);
            store(1.0f, 1.0f);
        }
    } else if (scale9) {
        // Nine-slice reaches the button's size through the preferred size, so the scale itself
        // stays 1 and the zoom arithmetic starts from 1.
        renderer->setScale(1.0f);
        renderer->setPreferredSize(buttonSize);
        store(1.0f, 1.0f);
    } else {
        // Guards the divisions below. The early return leaves the stored scales and the position
        // as they were.
        if (imageSize.width <= 0.0f || imageSize.height <= 0.0f) {
            renderer->setScale(1.0f);
            return;
        }
        // A button of 100 by 40 with an image of 50 by 40 gives x = 2 and y = 1; the proportions
        // of the image are not kept.
        const float x = buttonSize.width / imageSize.width;
        const float y = buttonSize.height / imageSize.height;
        renderer->setScaleX(x);
        renderer->setScaleY(y);
        store(x, y);
    }
    renderer->setPosition(Vec2(buttonSize.width / 2, buttonSize.height / 2));
}

}  // namespace

void Button::updateNormalRendererScale() {
    // The stored scales are the resting size that the press handlers zoom from and return to.
    fitRenderer(_buttonNormalRenderer, _normalTextureSize, _contentSize, _ignoreSize, _scale9Enabled,
                &_normalTextureScaleXInSize, &_normalTextureScaleYInSize);
}

void Button::updatePressedRendererScale() {
    fitRenderer(_buttonClickedRenderer, _pressedTextureSize, _contentSize, _ignoreSize, _scale9Enabled,
                &_pressedTextureScaleXInSize, &_pressedTextureScaleYInSize);
}

void Button::updateDisabledRendererScale() {
    // No scales are stored, as none of the press handlers scales the disabled image.
    fitRenderer(_buttonDisableRenderer, _disabledTextureSize, _contentSize, _ignoreSize, _scale9Enabled, nullptr,
                nullptr);
}

void Button::onSizeChanged() {
    Widget::onSizeChanged();
    _titleRenderer->setPosition(Vec2(_contentSize.width * 0.5f, _contentSize.height * 0.5f));
    // The fitted scales depend on the button's size, so all three images are marked here and
    // refitted in adaptRenderers.
    _normalTextureAdaptDirty = _pressedTextureAdaptDirty = _disabledTextureAdaptDirty = true;
}

void Button::updateContentSize() {
    if (_ignoreSize) setContentSize(getVirtualRendererSize());
}

// ---------------------------------------------------------------------------
// Looks

void Button::onPressStateChangedToNormal() {
    _buttonNormalRenderer->setVisible(true);
    _buttonClickedRenderer->setVisible(false);
    _buttonDisableRenderer->setVisible(false);
    // With a pressed image the press only swapped visibility, so there is no tint or zoom to undo.
    if (_pressedTextureLoaded) return;
    if (_scale9Enabled) {
        _buttonNormalRenderer->setColor(Color3B::WHITE);
    } else {
        setNormalAndTitleScale(_normalTextureScaleXInSize, _normalTextureScaleYInSize);
    }
}

void Button::onPressStateChangedToPressed() {
    if (_pressedTextureLoaded) {
        _buttonNormalRenderer->setVisible(false);
        _buttonClickedRenderer->setVisible(true);
        _buttonDisableRenderer->setVisible(false);
        return;
    }
    // Without a pressed image the normal one stays in view and carries the effect itself.
    _buttonNormalRenderer->setVisible(true);
    _buttonClickedRenderer->setVisible(true);
    _buttonDisableRenderer->setVisible(false);
    if (_scale9Enabled) {
        _buttonNormalRenderer->setColor(kPressedTint);
    } else {
        // The zoom is added, not multiplied: with _zoomScale 0.1 a stored scale of 1 goes to 1.1,
        // and one of 2 to 2.1, which is only 5 per cent larger.
        setNormalAndTitleScale(_normalTextureScaleXInSize + _zoomScale, _normalTextureScaleYInSize + _zoomScale);
    }
}

void Button::setNormalAndTitleScale(float scaleX, float scaleY) {
    // Running actions are stopped first, as one that animates the scale would overwrite the values
    // set here. The title takes the same scales as the image and so grows and shrinks with it.
    _buttonNormalRenderer->stopAllActions();
    _titleRenderer->stopAllActions();
    _buttonNormalRenderer->setScale(scaleX, scaleY);
    _titleRenderer->setScaleX(scaleX);
    _titleRenderer->setScaleY(scaleY);
}

void Button::onPressStateChangedToDisabled() {
    _buttonNormalRenderer->setVisible(false);
    _buttonClickedRenderer->setVisible(false);
    _buttonDisableRenderer->setVisible(true);
    // A button disabled while held down would otherwise keep its zoom and show it when enabled
    // again.
    _buttonNormalRenderer->setScale(_normalTextureScaleXInSize, _normalTextureScaleYInSize);
    _buttonClickedRenderer->setScale(_pressedTextureScaleXInSize, _pressedTextureScaleYInSize);
}

// ---------------------------------------------------------------------------
// Size from the renderer

Size Button::getVirtualRendererSize() const {
    // The title decides the size only while no normal image is loaded; once one is, the title no
    // longer counts, however long it is.
    if (!_normalTextureLoaded && !_titleRenderer->getString().empty()) return _titleRenderer->getContentSize();
    return _normalTextureSize;
}

Node* Button::getVirtualRenderer() {
    if (!_bright) return _buttonDisableRenderer;
    switch (_brightStyle) {
        case BrightStyle::NORMAL:
            return _buttonNormalRenderer;
        case BrightStyle::HIGHLIGHT:
            return _buttonClickedRenderer;
        default:
            // Reached while the style is NONE, so callers must be ready for null.
            return nullptr;
    }
}

Size Button::getNormalSize() const {
    const Size title = _titleRenderer ? _titleRenderer->getContentSize() : Size::ZERO;
    const Size image = _buttonNormalRenderer ? _buttonNormalRenderer->getContentSize() : Size::ZERO;
    // The larger value is taken on each axis alone: a title of 80 by 20 on an image of 60 by 40
    // gives 80 by 40. The sizes are content sizes, without the renderers' scales.
    return Size(std::max(title.width, image.width), std::max(title.height, image.height));
}

// ---------------------------------------------------------------------------
// Title

void Button::setTitleText(const std::string& text) {
    if (text == _titleRenderer->getString()) return;
    _titleRenderer->setString(text);
    // The title may be what gives the button its size, so a new text has the size worked out
    // again.
    updateContentSize();
}

const std::string& Button::getTitleText() const { return _titleRenderer->getString(); }

void Button::setTitleFontSize(float size) {
    if (_titleFontType == FontType::TTF) {
        TTFConfig config = _titleRenderer->getTTFConfig();
        // TrueType sizes are whole numbers: 14.7 becomes 14 here, while a system font receives
        // 14.7. The size remembered in _titleFontSize is 14 in both cases.
        config.fontSize = static_cast<int>(size);
        _titleRenderer->setTTFConfig(config);
    } else {
        _titleRenderer->setSystemFontSize(size);
    }
    updateContentSize();
    _titleFontSize = static_cast<int>(size);
}

void Button::setTitleFontName(const std::string& name) {
    // A name that exists as a file is taken as a TrueType font, any other as the name of a system
    // font. Both ways apply _titleFontSize, so the size survives a change of font kind.
    if (FileUtils::getInstance()->isFileExist(name)) {
        TTFConfig config = _titleRenderer->getTTFConfig();
        config.fontFilePath = name;
        config.fontSize = _titleFontSize;
        _titleRenderer->setTTFConfig(config);
        _titleFontType = FontType::TTF;
    } else {
        _titleRenderer->setSystemFontName(name);
        // This test needs the kind of font used until now, so _titleFontType is updated only after
        // it.
        if (_titleFontType == FontType::TTF) _titleRenderer->requestSystemFontRefresh();
        _titleRenderer->setSystemFontSize(static_cast<float>(_titleFontSize));
        _titleFontType = FontType::SYSTEM;
    }
    _titleFontName = name;
    updateContentSize();
}

// ---------------------------------------------------------------------------
// Cloning

Widget* Button::createCloneInstance() { return Button::create(); }

void Button::copySpecialProperties(Widget* model) {
    auto* button = dynamic_cast<Button*>(model);
    // A model of another type leaves the clone as it is.
    if (!button) return;
    setScale9Enabled(button->_scale9Enabled);
    // After the mode, which remembers the clone's own setting.
    _prevIgnoreSize = button->_prevIgnoreSize;
    loadTextureNormal(button->_normalFileName, button->_normalTexType);
    loadTexturePressed(button->_clickedFileName, button->_pressedTexType);
    loadTextureDisabled(button->_disabledFileName, button->_disabledTexType);
    // Follows the loading above, because the insets are cut against the sizes of this button's own
    // images.
    setNormalCapInsets(button->_normalCapInsets);
    setPressedCapInsets(button->_pressedCapInsets);
    setDisabledCapInsets(button->_disabledCapInsets);
    setTitleText(button->getTitleText());
    // The name goes before the size: it settles _titleFontType, by which setTitleFontSize chooses
    // between the TrueType and the system font path.
    setTitleFontName(button->_titleFontName);
    setTitleFontSize(static_cast<float>(button->_titleFontSize));
    _titleRenderer->setColor(button->_titleRenderer->getColor());
    _zoomScale = button->_zoomScale;
}

}  // namespace ge::ui
