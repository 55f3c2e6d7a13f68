// Scale9Sprite: creation, the source sprite, modes, colour and drawing.
// Cutting the region into slices and laying them out is in Scale9Slices.cpp.
#include "ui/Scale9Sprite.h"

#include "base/Log.h"
#include "director/Director.h"
#include "renderer/Texture2D.h"
#include "sprites/Sprite.h"
#include "sprites/SpriteBatchNode.h"
#include "sprites/SpriteFrame.h"
#include "sprites/SpriteFrameCache.h"
#include "ui/Autoreleased.h"

namespace ge::ui {

// No source exists yet, so this sets the node's own anchor; updateWithSprite() hands it to a
// source drawn in plain mode.
Scale9Sprite::Scale9Sprite() { setAnchorPoint(Vec2(0.5f, 0.5f)); }

Scale9Sprite::~Scale9Sprite() {
    cleanupSlicedSprites();
    if (_scale9Image) _scale9Image->release();
}

Scale9Sprite* Scale9Sprite::create() {
    auto* sprite = new Scale9Sprite();
    return autoreleasedOrNull(sprite, sprite->init());
}

Scale9Sprite* Scale9Sprite::createWithSpriteFrameName(const std::string& name, const Rect& capInsets) {
    auto* sprite = new Scale9Sprite();
    const bool initialised = sprite->initWithSpriteFrameName(name, capInsets);
    if (!initialised) ge::log("Could not allocate Scale9Sprite()");
    return autoreleasedOrNull(sprite, initialised);
}

Scale9Sprite* Scale9Sprite::createWithSpriteFrameName(const std::string& name) {
    return createWithSpriteFrameName(name, Rect::ZERO);
}

// ---------------------------------------------------------------------------
// Initialisers

bool Scale9Sprite::init() { return init(nullptr, Rect::ZERO, Rect::ZERO); }

bool Scale9Sprite::initWithFile(const std::string& file, const Rect& rect, const Rect& capInsets) {
    return init(Sprite::create(file), rect, capInsets);
}

bool Scale9Sprite::initWithFile(const std::string& file, const Rect& rect) {
    return initWithFile(file, rect, Rect::ZERO);
}

// The swapped argument order is what tells this overload, which takes cap insets, from the one
// that takes a file and a region.
bool Scale9Sprite::initWithFile(const Rect& capInsets, const std::string& file) {
    return initWithFile(file, Rect::ZERO, capInsets);
}

bool Scale9Sprite::initWithFile(const std::string& file) { return initWithFile(file, Rect::ZERO, Rect::ZERO); }

// A rotated or trimmed frame needs its rotation, offset and untrimmed size as well, so that the
// slices can be measured on the whole frame.
bool Scale9Sprite::initWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets) {
    if (!frame) return false;
    return init(Sprite::createWithSpriteFrame(frame), frame->getRect(), frame->isRotated(), frame->getOffset(),
                frame->getOriginalSize(), capInsets);
}

bool Scale9Sprite::initWithSpriteFrame(SpriteFrame* frame) { return initWithSpriteFrame(frame, Rect::ZERO); }

bool Scale9Sprite::initWithSpriteFrameName(const std::string& name, const Rect& capInsets) {
    SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(name);
    if (!frame) return false;
    return initWithSpriteFrame(frame, capInsets);
}

bool Scale9Sprite::initWithSpriteFrameName(const std::string& name) {
    return initWithSpriteFrameName(name, Rect::ZERO);
}

bool Scale9Sprite::init(Sprite* sprite, const Rect& rect, bool rotated, const Rect& capInsets) {
    return init(sprite, rect, rotated, Vec2::ZERO, rect.size, capInsets);
}

bool Scale9Sprite::init(Sprite* sprite, const Rect& rect, const Rect& capInsets) {
    return init(sprite, rect, false, capInsets);
}

// Succeeds without a sprite too: init() passes null to make an empty node that can get its source
// later. The result of updateWithSprite() doesn't count here.
bool Scale9Sprite::init(Sprite* sprite, const Rect& rect, bool rotated, const Vec2& offset, const Size& originalSize,
                        const Rect& capInsets) {
    if (sprite) updateWithSprite(sprite, rect, rotated, offset, originalSize, capInsets);
    return true;
}

bool Scale9Sprite::initWithBatchNode(SpriteBatchNode* batchNode, const Rect& rect, bool rotated,
                                     const Rect& capInsets) {
    Sprite* sprite = batchNode ? Sprite::createWithTexture(batchNode->getTexture()) : nullptr;
    return init(sprite, rect, rotated, capInsets);
}

bool Scale9Sprite::initWithBatchNode(SpriteBatchNode* batchNode, const Rect& rect, const Rect& capInsets) {
    return initWithBatchNode(batchNode, rect, false, capInsets);
}

// ---------------------------------------------------------------------------
// The source sprite

bool Scale9Sprite::updateWithSprite(Sprite* sprite, const Rect& rect, bool rotated, const Rect& capInsets) {
    return updateWithSprite(sprite, rect, rotated, Vec2::ZERO, rect.size, capInsets);
}

// Replaces the source, its region and the insets, and rebuilds the slices in nine-slice mode.
// setCapInsets() and setScale9Enabled() also come through here with the current source, passing
// this node's own fields by reference. The old slices are gone even when it returns false for a
// missing source, while the stored region and insets keep their old values. On success the content
// size becomes the untrimmed size.
bool Scale9Sprite::updateWithSprite(Sprite* sprite, const Rect& rect, bool rotated, const Vec2& offset,
                                    const Size& originalSize, const Rect& capInsets) {
    const uint8_t opacity = getOpacity();
    const Color3B color = getColor();

    cleanupSlicedSprites();

    if (sprite != _scale9Image) {
        // Retained before the old source is released, in case that release would free the new one
        // too.
        if (sprite) sprite->retain();
        if (_scale9Image) _scale9Image->release();
        _scale9Image = sprite;
    }
    if (!_scale9Image || !_scale9Image->getSpriteFrame()) return false;

    Rect region = rect;
    // A zero region means the whole texture: for one of 90 by 30 it becomes (0, 0, 90, 30), and a
    // zero untrimmed size then becomes 90 by 30 too.
    if (region.equals(Rect::ZERO)) {
        Texture2D* texture = _scale9Image->getTexture();
        const Size textureSize = texture ? texture->getContentSize() : Size::ZERO;
        region = Rect(0, 0, textureSize.width, textureSize.height);
    }
    _capInsets = capInsets;
    _spriteRect = region;
    _offset = offset;
    _spriteFrameRotated = rotated;
    _originalSize = originalSize.equals(Size::ZERO) ? region.size : originalSize;
    // createSlicedSprites() clamps this copy and fills in thirds for zero insets; _capInsets keeps
    // what was asked for, so a later rebuild can start from that.
    _capInsetsInternal = capInsets;

    if (_scale9Enabled) {
        createSlicedSprites();
    } else {
        // Drawn alone, the new source takes the node's anchor.
        _scale9Image->setAnchorPoint(_anchorPoint);
    }
    setContentSize(_originalSize);

    // Setting the saved values again passes them to the new slices; the first source skips this.
    if (_spritesGenerated) {
        setOpacity(opacity);
        setColor(color);
    }
    _spritesGenerated = true;
    return true;
}

void Scale9Sprite::setSpriteFrame(SpriteFrame* frame, const Rect& capInsets) {
    if (!frame) return;
    updateWithSprite(Sprite::createWithTexture(frame->getTexture()), frame->getRect(), frame->isRotated(),
                     frame->getOffset(), frame->getOriginalSize(), capInsets);
}

void Scale9Sprite::setCapInsets(const Rect& capInsets) {
    // updateWithSprite() resets the content size to the untrimmed size, so the size in use is
    // saved and put back.
    const Size size = _contentSize;
    updateWithSprite(_scale9Image, _spriteRect, _spriteFrameRotated, _offset, _originalSize, capInsets);
    setContentSize(size);
}

void Scale9Sprite::setScale9Enabled(bool enabled) {
    if (enabled == _scale9Enabled) return;
    _scale9Enabled = enabled;
    cleanupSlicedSprites();
    raiseTransformFlags();
    if (_scale9Image) {
        if (enabled) {
            updateWithSprite(_scale9Image, _spriteRect, _spriteFrameRotated, _offset, _originalSize, _capInsets);
        } else {
            // While sliced, setAnchorPoint() doesn't reach the source, so it may hold an old
            // anchor.
            _scale9Image->setAnchorPoint(_anchorPoint);
        }
    }
    _positionsAreDirty = true;
}

void Scale9Sprite::cleanupSlicedSprites() {
    for (Sprite** slice : _slices) {
        // A slice is null where its area was empty, for example a corner with an inset of 0.
        if (!*slice) continue;
        // Slices are dropped here without a child removal, so a running one is told to exit first.
        if ((*slice)->isRunning()) (*slice)->onExit();
        (*slice)->release();
        *slice = nullptr;
    }
    forgetParentOf(_protectedChildren);
    _protectedChildren.clear();
}

// ---------------------------------------------------------------------------
// Geometry

void Scale9Sprite::setContentSize(const Size& size) {
    ProtectedNode::setContentSize(size);
    _positionsAreDirty = true;
}

void Scale9Sprite::setAnchorPoint(const Vec2& anchorPoint) {
    ProtectedNode::setAnchorPoint(anchorPoint);
    // Slices carry anchors of their own from updatePositions(), so only a source drawn alone
    // follows the node.
    if (!_scale9Enabled && _scale9Image) {
        _scale9Image->setAnchorPoint(anchorPoint);
        _positionsAreDirty = true;
    }
}

// In plain mode the source shares the node's anchor, so in 100 by 40 with anchor (0, 0.5) it goes
// to (0, 20). A source narrower than the node then keeps its left end in place, as a cut progress
// image needs.
void Scale9Sprite::adjustScale9ImagePosition() {
    if (!_scale9Image) return;
    const Vec2& anchor = _scale9Image->getAnchorPoint();
    _scale9Image->setPosition(_contentSize.width * anchor.x, _contentSize.height * anchor.y);
}

// Layout waits until here, so several changes of size or insets before a visit cost one pass.
void Scale9Sprite::sortAllProtectedChildren() {
    if (_positionsAreDirty) {
        updatePositions();
        adjustScale9ImagePosition();
        _positionsAreDirty = false;
    }
    ProtectedNode::sortAllProtectedChildren();
}

// ---------------------------------------------------------------------------
// Life cycle, colour and drawing

void Scale9Sprite::updateDisplayedOpacity(uint8_t parentOpacity) {
    ProtectedNode::updateDisplayedOpacity(parentOpacity);
    // The source isn't in a child list, so the cascade misses it and the value is passed by hand.
    if (_scale9Image) _scale9Image->updateDisplayedOpacity(_displayedOpacity);
}

void Scale9Sprite::updateDisplayedColor(const Color3B& parentColor) {
    ProtectedNode::updateDisplayedColor(parentColor);
    if (_scale9Image) _scale9Image->updateDisplayedColor(_displayedColor);
}

void Scale9Sprite::disableCascadeColor() {
    ProtectedNode::disableCascadeColor();
    if (_scale9Image) _scale9Image->updateDisplayedColor(Color3B::WHITE);
}

void Scale9Sprite::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    if (!_visible) return;

    const uint32_t flags = processParentFlags(parentTransform, parentFlags);
    Director* director = Director::getInstance();
    director->pushMatrix(Director::MatrixStackType::MODELVIEW);
    director->loadMatrix(Director::MatrixStackType::MODELVIEW, _modelViewTransform);

    // Both lists must be in z order first, as the loops below stop at the first child that is not
    // negative.
    sortAllChildren();
    sortAllProtectedChildren();

    auto visitChild = [&](Node* child) { child->visit(renderer, _modelViewTransform, flags); };
    // Drawn in plain mode in place of the slices.
    Sprite* source = _scale9Enabled ? nullptr : _scale9Image;

    std::ptrdiff_t i = 0;
    for (; i < _children.size() && _children.at(i)->getLocalZOrder() < 0; ++i) visitChild(_children.at(i));
    std::ptrdiff_t j = 0;
    if (_scale9Enabled) {
        for (; j < _protectedChildren.size() && _protectedChildren.at(j)->getLocalZOrder() < 0; ++j)
            visitChild(_protectedChildren.at(j));
    } else if (source && source->getLocalZOrder() < 0) {
        visitChild(source);
    }

    if (isVisitableByVisitingCamera()) draw(renderer, _modelViewTransform, flags);

    if (_scale9Enabled) {
        // j goes on where the negative slices ended, so none is drawn twice.
        for (; j < _protectedChildren.size(); ++j) visitChild(_protectedChildren.at(j));
    } else if (source && source->getLocalZOrder() >= 0) {
        visitChild(source);
    }
    // Ordinary children from z 0 up come last, and so cover the slices or the source.
    for (; i < _children.size(); ++i) visitChild(_children.at(i));

    director->popMatrix(Director::MatrixStackType::MODELVIEW);
}

}  // namespace ge::ui
