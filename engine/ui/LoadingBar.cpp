/*
 * Shows a percentage by cutting an image's texture region or by setting the width of a nine-slice
 * sprite. Both ways depend on _totalLength, which barRendererScaleChangedWithSize() sets when an
 * image is loaded or the widget adapts to a new size; while it is 0, a new percent is only stored.
 * The direction picks the end that stays fixed, through the renderer's anchor and position.
 * Resizing just marks the layout dirty, and adaptRenderers() does the work later.
 */
#include "ui/LoadingBar.h"

#include <cmath>

#include "base/ObjectFactory.h"
#include "sprites/Sprite.h"
#include "ui/Autoreleased.h"
#include "ui/Scale9Sprite.h"

namespace ge::ui {

namespace {

// Constructed during static initialisation, with the type name and the creating function for the
// factory.
const ObjectFactory::TypeInfo loadingBarType("LoadingBar", &LoadingBar::createInstance);

}  // namespace

LoadingBar* LoadingBar::create() {
    auto* bar = new LoadingBar();
    return autoreleasedOrNull(bar, bar->init());
}

Ref* LoadingBar::createInstance() { return LoadingBar::create(); }

void LoadingBar::initRenderer() {
    _barRenderer = Scale9Sprite::create();
    _barRenderer->setScale9Enabled(false);
    addProtectedChild(_barRenderer, -1, -1);
    _barRenderer->setAnchorPoint(Vec2(0.0f, 0.5f));
}

void LoadingBar::loadTexture(const std::string& texture, TextureResType texType) {
    if (texture.empty()) return;
    _renderBarTexType = texType;
    _textureFile = texture;
    loadImage(_barRenderer, texture, texType);
    // The full size is kept because updateProgressBar() cuts the region and needs the uncut width.
    _barRendererTextureSize = _barRenderer->getContentSize();
    // No position here: barRendererScaleChangedWithSize() below sets it from the new length.
    placeByDirection(false);
    _barRenderer->setCapInsets(_capInsets);
    updateChildrenDisplayedRGBA();
    barRendererScaleChangedWithSize();
    updateContentSizeWithTextureSize(_barRendererTextureSize);
    _barRendererAdaptDirty = true;
    // The new image shows the current percent at once.
    if (_totalLength > 0.0f) updateProgressBar();
}

void LoadingBar::setPercent(float percent) {
    // NaN needs its own test, since it compares false with both bounds.
    if (std::isnan(percent) || percent < 0.0f) percent = 0.0f;
    if (percent > 100.0f) percent = 100.0f;
    if (percent == _percent) return;
    _percent = percent;
    if (_totalLength <= 0.0f) return;
    updateProgressBar();
}

void LoadingBar::updateProgressBar() {
    if (_scale9Enabled) {
        setScale9Scale();
        return;
    }
    Sprite* sprite = _barRenderer->getSprite();
    if (!sprite) return;
    Rect rect = sprite->getTextureRect();
    // Measured from the full width, so repeated cuts don't add up: a 200 wide image at 25 percent
    // gives 50.
    rect.size.width = _barRendererTextureSize.width * _percent / 100.0f;
    sprite->setTextureRect(rect, sprite->isTextureRectRotated(), rect.size);
}

void LoadingBar::setScale9Scale() {
    _barRenderer->setPreferredSize(Size(_percent / 100.0f * _totalLength, _contentSize.height));
}

void LoadingBar::setDirection(Direction direction) {
    if (direction == _direction) return;
    _direction = direction;
    placeByDirection(true);
}

void LoadingBar::placeByDirection(bool position) {
    const bool right = _direction == Direction::RIGHT;
    _barRenderer->setAnchorPoint(right ? Vec2(1.0f, 0.5f) : Vec2(0.0f, 0.5f));
    if (position) _barRenderer->setPosition(right ? _totalLength : 0.0f, _contentSize.height * 0.5f);
    if (!_scale9Enabled) {
        // The cut keeps the left part of the region; mirrored, that part starts at the right end.
        if (Sprite* sprite = _barRenderer->getSprite()) sprite->setFlippedX(right);
    }
}

void LoadingBar::barRendererScaleChangedWithSize() {
    if (_ignoreSize) {
        if (!_scale9Enabled) {
            _totalLength = _barRendererTextureSize.width;
            _barRenderer->setScale(1.0f);
        }
    } else {
        _totalLength = _contentSize.width;
        if (_scale9Enabled) {
            setScale9Scale();
        } else {
            const Size& texture = _barRendererTextureSize;
            if (texture.width <= 0.0f || texture.height <= 0.0f) {
                _barRenderer->setScale(1.0f);
                return;
            }
            // The scale fits the uncut image to the widget: 300 over 200 gives 1.5, so the 50 wide
            // cut for 25 percent covers 75.
            _barRenderer->setScaleX(_contentSize.width / texture.width);
            _barRenderer->setScaleY(_contentSize.height / texture.height);
        }
    }
    const bool right = _direction == Direction::RIGHT;
    _barRenderer->setPosition(right ? _totalLength : 0.0f, _contentSize.height * 0.5f);
}

void LoadingBar::setScale9Enabled(bool enabled) {
    if (enabled == _scale9Enabled) return;
    _scale9Enabled = enabled;
    _barRenderer->setScale9Enabled(enabled);
    switchNineSliceSizing(enabled, _prevIgnoreSize);
    if (!enabled) {
        // Back to one sprite: mirrored again for a bar growing from the right.
        placeByDirection(false);
    }
    // Insets set in plain mode were only stored, so they are passed on once slicing is on.
    setCapInsets(_capInsets);
    if (_totalLength > 0.0f) updateProgressBar();
}

void LoadingBar::setCapInsets(const Rect& capInsets) {
    _capInsets = capInsets;
    if (_scale9Enabled) _barRenderer->setCapInsets(capInsets);
}

void LoadingBar::ignoreContentAdaptWithSize(bool ignore) {
    ignoreContentAdaptUnlessNineSlice(ignore, _scale9Enabled, _prevIgnoreSize);
}

Node* LoadingBar::getVirtualRenderer() { return _barRenderer; }

void LoadingBar::onSizeChanged() {
    Widget::onSizeChanged();
    _barRendererAdaptDirty = true;
}

void LoadingBar::adaptRenderers() {
    if (!_barRendererAdaptDirty) return;
    barRendererScaleChangedWithSize();
    _barRendererAdaptDirty = false;
}

Widget* LoadingBar::createCloneInstance() { return LoadingBar::create(); }

void LoadingBar::copySpecialProperties(Widget* model) {
    auto* bar = dynamic_cast<LoadingBar*>(model);
    if (!bar) return;
    setScale9Enabled(bar->_scale9Enabled);
    // After the mode, which remembers the clone's own setting.
    _prevIgnoreSize = bar->_prevIgnoreSize;
    // The image goes before the percent because loading sets _totalLength, without which
    // setPercent() only stores its value.
    loadTexture(bar->_textureFile, bar->_renderBarTexType);
    setCapInsets(bar->_capInsets);
    setPercent(bar->_percent);
    setDirection(bar->_direction);
}

}  // namespace ge::ui
