/*
 * Describes where a sprite's image lies in a texture, keeping each measure both in pixels and in
 * points. A frame either holds a retained texture or knows a file name, through which getTexture()
 * asks the texture cache. The setters write the given unit and derive the other at once, so the
 * two agree for the scale in force at that moment; a later change of scale is not picked up until
 * a value is set again.
 */
#include "sprites/SpriteFrame.h"

#include "base/Services.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"
#include "sprites/ContentScale.h"

namespace ge {

float spriteContentScale() {
    // A factor of zero, below zero or NaN fails the comparison and gives 1, so callers get a
    // positive scale they can divide by.
    const float scale = Services::getInstance()->getContentScaleFactor();
    return scale > 0.0f ? scale : 1.0f;
}

SpriteFrame* SpriteFrame::createWithTexture(Texture2D* texture, const Rect& rectInPixels, bool rotated,
                                            const Vec2& offsetInPixels, const Size& originalSizeInPixels) {
    auto* frame = new SpriteFrame();
    frame->initWithTexture(texture, rectInPixels, rotated, offsetInPixels, originalSizeInPixels);
    frame->autorelease();
    return frame;
}

// For an image that was neither rotated nor trimmed: a 32 by 48 rectangle gets offset (0, 0) and
// an original size of 32 by 48.
SpriteFrame* SpriteFrame::createWithTexture(Texture2D* texture, const Rect& rectInPixels) {
    return createWithTexture(texture, rectInPixels, false, Vec2(), rectInPixels.size);
}

SpriteFrame* SpriteFrame::create(const std::string& textureFilename, const Rect& rectInPixels, bool rotated,
                                 const Vec2& offsetInPixels, const Size& originalSizeInPixels) {
    auto* frame = new SpriteFrame();
    frame->initWithTextureFilename(textureFilename, rectInPixels, rotated, offsetInPixels, originalSizeInPixels);
    frame->autorelease();
    return frame;
}

SpriteFrame::~SpriteFrame() {
    if (_texture) _texture->release();
}

void SpriteFrame::setGeometry(const Rect& rectInPixels, bool rotated, const Vec2& offsetInPixels,
                              const Size& originalSizeInPixels) {
    _rectInPixels = rectInPixels;
    _rect = rectPixelsToPoints(rectInPixels);
    _rotated = rotated;
    _offsetInPixels = offsetInPixels;
    _offset = pointPixelsToPoints(offsetInPixels);
    _originalSizeInPixels = originalSizeInPixels;
    _originalSize = sizePixelsToPoints(originalSizeInPixels);
}

bool SpriteFrame::initWithTexture(Texture2D* texture, const Rect& rectInPixels, bool rotated,
                                  const Vec2& offsetInPixels, const Size& originalSizeInPixels) {
    // The file name is left as it was, so a null texture here makes getTexture() fall back to any
    // name set earlier.
    setTexture(texture);
    setGeometry(rectInPixels, rotated, offsetInPixels, originalSizeInPixels);
    return true;
}

bool SpriteFrame::initWithTextureFilename(const std::string& filename, const Rect& rectInPixels, bool rotated,
                                          const Vec2& offsetInPixels, const Size& originalSizeInPixels) {
    // A texture held from before must go, or getTexture() would keep returning it instead of the
    // new file's.
    setTexture(nullptr);
    _textureFilename = filename;
    setGeometry(rectInPixels, rotated, offsetInPixels, originalSizeInPixels);
    return true;
}

SpriteFrame* SpriteFrame::clone() const {
    SpriteFrame* copy =
        create(_textureFilename, _rectInPixels, _rotated, _offsetInPixels, _originalSizeInPixels);
    // The copy shares the texture and takes its own reference. For a frame that has only a file
    // name this does nothing, and the copy looks the name up itself.
    copy->setTexture(_texture);
    return copy;
}

Texture2D* SpriteFrame::getTexture() const {
    // A held texture wins over the file name. The caller gets no reference of its own and must
    // retain the result to keep it.
    if (_texture) return _texture;
    if (!_textureFilename.empty()) {
        if (TextureCache* cache = Services::getInstance()->getTextureCache()) {
            return cache->addImage(_textureFilename);
        }
    }
    return nullptr;
}

void SpriteFrame::setTexture(Texture2D* texture) {
    if (texture == _texture) return;
    // The new texture is retained before the old one is released, in case the old one holds the
    // last reference to it. Null just drops the current texture.
    if (texture) texture->retain();
    if (_texture) _texture->release();
    _texture = texture;
}

// Sizes set in points overwrite the pixel values as well, and clone() copies from those pixel
// values.
void SpriteFrame::setRect(const Rect& rect) {
    _rect = rect;
    _rectInPixels = rectPointsToPixels(rect);
}

void SpriteFrame::setRectInPixels(const Rect& rectInPixels) {
    _rectInPixels = rectInPixels;
    _rect = rectPixelsToPoints(rectInPixels);
}

void SpriteFrame::setOffset(const Vec2& offset) {
    _offset = offset;
    _offsetInPixels = pointPointsToPixels(offset);
}

void SpriteFrame::setOffsetInPixels(const Vec2& offsetInPixels) {
    _offsetInPixels = offsetInPixels;
    _offset = pointPixelsToPoints(offsetInPixels);
}

// Changes only the untrimmed size; the rectangle and the trim offset stay, so callers must keep
// the three consistent.
void SpriteFrame::setOriginalSize(const Size& size) {
    _originalSize = size;
    _originalSizeInPixels = sizePointsToPixels(size);
}

void SpriteFrame::setOriginalSizeInPixels(const Size& sizeInPixels) {
    _originalSizeInPixels = sizeInPixels;
    _originalSize = sizePixelsToPoints(sizeInPixels);
}

}  // namespace ge
