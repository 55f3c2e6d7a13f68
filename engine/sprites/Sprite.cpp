/*
 * Builds and maintains one textured quad, whose positions, texture coordinates and colours are
 * worked out when a property changes, so that drawing only has to queue it. The creators allocate
 * a sprite and run an initialiser, and each initialiser that gets as far as setting up the node
 * ends up in the three-argument initWithTexture. Texture and rectangle changes go through
 * setTexture and then setTextureRect, in that order, because texture coordinates are fractions of
 * the current texture's pixel size. Flips and frame changes rerun setTextureRect, while opacity
 * handling follows the texture through updateBlendFunc and updateColor. With a batch node set,
 * changes mark the sprite dirty or update the atlas instead of relying on its own draw.
 */
#include "sprites/Sprite.h"

#include <cstring>
#include <utility>

#include "base/Log.h"
#include "base/Services.h"
#include "renderer/GLProgramState.h"
#include "renderer/Image.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureAtlas.h"
#include "renderer/TextureCache.h"
#include "sprites/Animation.h"
#include "sprites/AnimationCache.h"
#include "sprites/ContentScale.h"
#include "sprites/SpriteBatchNode.h"
#include "sprites/SpriteFrame.h"
#include "sprites/SpriteFrameCache.h"

namespace ge {

namespace {

const char* const kWhiteTextureKey = "/ge_2x2_white_image";

TextureCache* textureCache() { return Services::getInstance()->getTextureCache(); }

// The 2 x 2 white texture, made and cached on first use.
Texture2D* whiteTexture() {
    // Null without a texture cache, so callers of setTexture can still end up with no texture at
    // all; draw and setTextureCoords both check for that.
    TextureCache* cache = textureCache();
    if (!cache) return nullptr;
    if (Texture2D* texture = cache->getTextureForKey(kWhiteTextureKey)) return texture;
    // 2 x 2 pixels of 4 bytes each make 16 bytes; 0xFF in every channel is opaque white, which
    // leaves the vertex colour unchanged when multiplied by it.
    unsigned char pixels[16];
    std::memset(pixels, 0xFF, sizeof(pixels));
    auto* image = new Image();
    Texture2D* texture = nullptr;
    if (image->initWithRawData(pixels, sizeof(pixels), 2, 2, 8, false)) {
        texture = cache->addImage(image, kWhiteTextureKey);
    }
    // Drops the reference from new whether or not the image could be set up. The texture is
    // returned without a retain for the caller; setTexture takes its own.
    image->release();
    return texture;
}

// Shared tail of the creators: a sprite whose initialiser failed is deleted here and never reaches
// the autorelease pool, so callers see either null or an autoreleased sprite.
template <typename S>
S* finish(S* sprite, bool ok) {
    if (!ok) {
        delete sprite;
        return nullptr;
    }
    sprite->autorelease();
    return sprite;
}

}  // namespace

// ---- creation -------------------------------------------------------------

Sprite* Sprite::create() {
    auto* sprite = new Sprite();
    return finish(sprite, sprite->init());
}

Sprite* Sprite::create(const std::string& filename) {
    auto* sprite = new Sprite();
    return finish(sprite, sprite->initWithFile(filename));
}

Sprite* Sprite::create(const std::string& filename, const Rect& rect) {
    auto* sprite = new Sprite();
    return finish(sprite, sprite->initWithFile(filename, rect));
}

Sprite* Sprite::createWithTexture(Texture2D* texture) {
    auto* sprite = new Sprite();
    return finish(sprite, sprite->initWithTexture(texture));
}

Sprite* Sprite::createWithTexture(Texture2D* texture, const Rect& rect, bool rotated) {
    auto* sprite = new Sprite();
    return finish(sprite, sprite->initWithTexture(texture, rect, rotated));
}

Sprite* Sprite::createWithSpriteFrame(SpriteFrame* frame) {
    if (!frame) return nullptr;
    auto* sprite = new Sprite();
    return finish(sprite, sprite->initWithSpriteFrame(frame));
}

Sprite* Sprite::createWithSpriteFrameName(const std::string& name) {
    auto* sprite = new Sprite();
    return finish(sprite, sprite->initWithSpriteFrameName(name));
}

Sprite::Sprite() = default;

// Balances the retain in setTexture, the one place that assigns the texture.
Sprite::~Sprite() {
    if (_texture) _texture->release();
}

std::string Sprite::getDescription() const {
    // A batched sprite draws from the atlas, so the atlas texture is the one reported.
    const Texture2D* texture = _batchNode && _textureAtlas ? _textureAtlas->getTexture() : _texture;
    char text[96];
    std::snprintf(text, sizeof(text), "<Sprite | Tag = %d, TextureID = %d>", _tag,
                  texture ? static_cast<int>(texture->getName()) : 0);
    return text;
}

// ---- initialisers ---------------------------------------------------------

bool Sprite::init() { return initWithTexture(nullptr, Rect(), false); }

bool Sprite::initWithTexture(Texture2D* texture) {
    Rect rect;
    if (texture) rect.size = texture->getContentSize();
    return initWithTexture(texture, rect, false);
}

bool Sprite::initWithTexture(Texture2D* texture, const Rect& rect) { return initWithTexture(texture, rect, false); }

// Resets the state directly first, then lets the setters fill in the quad. The rectangle's own
// size doubles as the untrimmed size, so a sprite made this way has no trim border.
bool Sprite::initWithTexture(Texture2D* texture, const Rect& rect, bool rotated) {
    bool result = false;
    if (Node::init()) {
        // Cleared before the texture is set, since setTexture ignores its argument while a batch
        // node is present.
        _batchNode = nullptr;
        _recursiveDirty = false;
        setDirty(false);
        _opacityModifyRGB = true;
        _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
        _flippedX = _flippedY = false;
        setAnchorPoint(Vec2(0.5f, 0.5f));
        _offsetPosition = Vec2();
        _quad = V3F_C4B_T2F_Quad();
        const Color4B white(255, 255, 255, 255);
        _quad.bl.colors = _quad.br.colors = _quad.tl.colors = _quad.tr.colors = white;
        setGLProgramState(GLProgramState::getOrCreateWithGLProgramName("ShaderPositionTextureColor_noMVP"));
        // Must precede setTextureRect, which needs the texture's pixel size; it also picks the
        // blend function to suit the texture.
        setTexture(texture);
        setTextureRect(rect, rotated, rect.size);
        setBatchNode(nullptr);
        result = true;
    }
    // Set last, and also when Node::init fails, so the sprite leaves here marked dirty whatever
    // the calls above did to the flags.
    _recursiveDirty = true;
    setDirty(true);
    return result;
}

bool Sprite::initWithFile(const std::string& filename) {
    TextureCache* cache = textureCache();
    Texture2D* texture = cache ? cache->addImage(filename) : nullptr;
    // Fails before any node setup, so the creator deletes an otherwise untouched sprite.
    if (!texture) return false;
    return initWithTexture(texture, Rect(0, 0, texture->getContentSize().width, texture->getContentSize().height), false);
}

bool Sprite::initWithFile(const std::string& filename, const Rect& rect) {
    TextureCache* cache = textureCache();
    Texture2D* texture = cache ? cache->addImage(filename) : nullptr;
    if (!texture) return false;
    return initWithTexture(texture, rect, false);
}

bool Sprite::initWithSpriteFrame(SpriteFrame* frame) {
    if (!frame) return false;
    // Sets up the node with the frame's texture and a provisional rectangle; setSpriteFrame then
    // replaces the rotation, trim offset and content size with the frame's own.
    const bool result = initWithTexture(frame->getTexture(), frame->getRect(), false);
    setSpriteFrame(frame);
    return result;
}

bool Sprite::initWithSpriteFrameName(const std::string& name) {
    SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(name);
    if (!frame) {
        log("Sprite: no sprite frame named \"%s\"", name.c_str());
        return false;
    }
    return initWithSpriteFrame(frame);
}

// ---- texture and rect -----------------------------------------------------

void Sprite::setTexture(const std::string& filename) {
    TextureCache* cache = textureCache();
    Texture2D* texture = cache ? cache->addImage(filename) : nullptr;
    setTexture(texture);
    // Without a texture the rectangle stays empty and the content size becomes zero.
    Rect rect;
    if (texture) rect.size = texture->getContentSize();
    setTextureRect(rect);
}

void Sprite::setTexture(Texture2D* texture) {
    if (!texture) texture = whiteTexture();
    if (_batchNode) return;
    // Setting the same texture again returns early, so a blend function chosen through
    // setBlendFunc survives; a different texture replaces it through updateBlendFunc.
    if (texture == _texture) return;
    if (texture) texture->retain();
    if (_texture) _texture->release();
    _texture = texture;
    updateBlendFunc();
}

// Blend function and opacity flag change as a pair: premultiplied texels need a vertex colour
// already scaled by opacity, while straight alpha leaves that scaling to the blend stage.
void Sprite::updateBlendFunc() {
    if (!_texture || !_texture->hasPremultipliedAlpha()) {
        _blendFunc = BlendFunc::ALPHA_NON_PREMULTIPLIED;
        setOpacityModifyRGB(false);
    } else {
        _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
        setOpacityModifyRGB(true);
    }
}

void Sprite::setTextureRect(const Rect& rect) { setTextureRect(rect, false, rect.size); }

void Sprite::setTextureRect(const Rect& rect, bool rotated, const Size& untrimmedSize) {
    // Stored before setTextureCoords runs, because that reads the member to choose its mapping.
    _rectRotated = rotated;
    setContentSize(untrimmedSize);
    setVertexRect(rect);
    setTextureCoords(rect);

    // The stored offset is kept unflipped and negated only in a copy, so flipping twice restores
    // it. With content width 50, rect width 40 and offset 3, x starts at 3 + 5 = 8 and the quad
    // spans 8 to 48; flipped, it starts at -3 + 5 = 2 and spans 2 to 42, the mirror image about
    // the centre at 25.
    Vec2 relative = _unflippedOffsetPositionFromCenter;
    if (_flippedX) relative.x = -relative.x;
    if (_flippedY) relative.y = -relative.y;
    _offsetPosition.x = relative.x + (_contentSize.width - _rect.size.width) / 2;
    _offsetPosition.y = relative.y + (_contentSize.height - _rect.size.height) / 2;

    if (_batchNode) {
        setDirty(true);
    } else {
        setOwnQuadPositions();
    }
}

// Positions are in the sprite's own space, with the trim border left outside the quad; draw passes
// the node's transform separately, so moving the sprite does not require calling this.
void Sprite::setOwnQuadPositions() {
    const float x1 = _offsetPosition.x;
    const float y1 = _offsetPosition.y;
    const float x2 = x1 + _rect.size.width;
    const float y2 = y1 + _rect.size.height;
    _quad.bl.vertices = Vec3(x1, y1, 0);
    _quad.br.vertices = Vec3(x2, y1, 0);
    _quad.tl.vertices = Vec3(x1, y2, 0);
    _quad.tr.vertices = Vec3(x2, y2, 0);
}

// Converts to pixels first, because the divisors are the texture's pixel dimensions. Without a
// texture, or with one of zero size, the previous coordinates stay in place.
void Sprite::setTextureCoords(const Rect& rectInPoints) {
    const Rect rect = rectPointsToPixels(rectInPoints);
    Texture2D* texture = _batchNode && _textureAtlas ? _textureAtlas->getTexture() : _texture;
    if (!texture) return;
    const float w = static_cast<float>(texture->getPixelsWide());
    const float h = static_cast<float>(texture->getPixelsHigh());
    if (w <= 0.0f || h <= 0.0f) return;

    // The image lies turned in the texture, so its height runs along the texture's x axis and its
    // width along y. For a pixel rect at (10, 20) of size 30 x 40 in a 100 x 100 texture, left is
    // 0.1, right 0.5, top 0.2 and bottom 0.5. A horizontal flip therefore swaps top and bottom,
    // and a vertical one swaps left and right.
    if (_rectRotated) {
        float left = rect.origin.x / w;
        float right = (rect.origin.x + rect.size.height) / w;
        float top = rect.origin.y / h;
        float bottom = (rect.origin.y + rect.size.width) / h;
        if (_flippedX) std::swap(top, bottom);
        if (_flippedY) std::swap(left, right);
        _quad.bl.texCoords = {left, top};
        _quad.br.texCoords = {left, bottom};
        _quad.tl.texCoords = {right, top};
        _quad.tr.texCoords = {right, bottom};
    } else {
        // Rectangles are measured from the texture's top row while quad y grows upwards, so the
        // lower vertices take the larger coordinate, bottom.
        float left = rect.origin.x / w;
        float right = (rect.origin.x + rect.size.width) / w;
        float top = rect.origin.y / h;
        float bottom = (rect.origin.y + rect.size.height) / h;
        if (_flippedX) std::swap(left, right);
        if (_flippedY) std::swap(top, bottom);
        _quad.bl.texCoords = {left, bottom};
        _quad.br.texCoords = {right, bottom};
        _quad.tl.texCoords = {left, top};
        _quad.tr.texCoords = {right, top};
    }
}

// ---- frames ---------------------------------------------------------------

void Sprite::setSpriteFrame(const std::string& name) {
    if (SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(name)) setSpriteFrame(frame);
}

void Sprite::setSpriteFrame(SpriteFrame* frame) {
    if (!frame) return;
    // Stored before setTextureRect, which derives the quad's offset from it.
    _unflippedOffsetPositionFromCenter = frame->getOffset();
    Texture2D* texture = frame->getTexture();
    if (texture != _texture) setTexture(texture);
    _rectRotated = frame->isRotated();
    setTextureRect(frame->getRect(), _rectRotated, frame->getOriginalSize());
}

// Reverse of setSpriteFrame: the rectangle, offset and size are held in points and turned back
// into pixels, and the content size stands in for the frame's original size.
SpriteFrame* Sprite::getSpriteFrame() const {
    return SpriteFrame::createWithTexture(_texture, rectPointsToPixels(_rect), _rectRotated,
                                          pointPointsToPixels(_unflippedOffsetPositionFromCenter),
                                          sizePointsToPixels(_contentSize));
}

// Compares rectangle, GL texture name and trim offset; rotation and original size are not
// considered. Two missing textures count as equal, both giving name 0.
bool Sprite::isFrameDisplayed(SpriteFrame* frame) const {
    if (!frame) return false;
    Texture2D* texture = frame->getTexture();
    const GLuint frameName = texture ? texture->getName() : 0;
    const GLuint ownName = _texture ? _texture->getName() : 0;
    return frame->getRect().equals(_rect) && frameName == ownName &&
           frame->getOffset().equals(_unflippedOffsetPositionFromCenter);
}

void Sprite::setDisplayFrameWithAnimationName(const std::string& animationName, std::ptrdiff_t index) {
    Animation* animation = AnimationCache::getInstance()->getAnimation(animationName);
    if (!animation) return;
    const auto& frames = animation->getFrames();
    if (index < 0 || index >= frames.size()) return;
    // Goes through setSpriteFrame so that texture, rotation, offset and size change together with
    // the rectangle.
    setSpriteFrame(frames.at(index)->getSpriteFrame());
}

// ---- flips and colour -----------------------------------------------------

void Sprite::setFlippedX(bool flippedX) {
    if (_flippedX == flippedX) return;
    _flippedX = flippedX;
    // Reapplies the current rectangle, which swaps the texture coordinates and recomputes the
    // mirrored trim offset.
    setTextureRect(_rect, _rectRotated, _contentSize);
}

void Sprite::setFlippedY(bool flippedY) {
    if (_flippedY == flippedY) return;
    _flippedY = flippedY;
    setTextureRect(_rect, _rectRotated, _contentSize);
}

void Sprite::updateColor() {
    Color4B colour(_displayedColor.r, _displayedColor.g, _displayedColor.b, _displayedOpacity);
    // Premultiplies the colour and truncates the result: red 200 at opacity 51 gives a factor of
    // 0.2 and a stored red of 40. Alpha itself is not scaled.
    if (_opacityModifyRGB) {
        const float factor = _displayedOpacity / 255.0f;
        colour.r = static_cast<uint8_t>(colour.r * factor);
        colour.g = static_cast<uint8_t>(colour.g * factor);
        colour.b = static_cast<uint8_t>(colour.b * factor);
    }
    _quad.bl.colors = _quad.br.colors = _quad.tl.colors = _quad.tr.colors = colour;
    if (_batchNode) {
        // With a slot in the atlas the quad is written there at once; without one, the dirty flag
        // leaves it for later.
        if (_atlasIndex != INDEX_NOT_INITIALIZED && _textureAtlas) {
            _textureAtlas->updateQuad(&_quad, _atlasIndex);
        } else {
            setDirty(true);
        }
    }
}

void Sprite::setOpacityModifyRGB(bool modify) {
    if (_opacityModifyRGB == modify) return;
    _opacityModifyRGB = modify;
    // The quad holds already scaled colours, so they have to be rebuilt when the mode changes.
    updateColor();
}

// ---- drawing --------------------------------------------------------------

void Sprite::draw(Renderer* renderer, const Mat4& transform, uint32_t flags) {
    // Visibility is tested again only when the transform changed; otherwise the last answer is
    // reused.
    if (flags & FLAGS_TRANSFORM_DIRTY) _insideBounds = renderer->checkVisibility(transform, _contentSize);
    if (!_insideBounds || !_texture) return;
    // Asked before init, which hands the command the new transform, so the comparison is still
    // with the earlier one.
    const bool moved =
        (flags & FLAGS_TRANSFORM_DIRTY) && renderer->listsByRuns() && _quadCommand.movesTo(transform);
    _quadCommand.init(_globalZOrder, _texture->getName(), getGLProgramState(), _blendFunc, &_quad, 1, transform);
    _quadCommand.setMoved(moved);
    // The command is a member and is given a pointer to the sprite's quad, so queueing allocates
    // nothing here.
    renderer->addCommand(&_quadCommand);
}

}  // namespace ge
