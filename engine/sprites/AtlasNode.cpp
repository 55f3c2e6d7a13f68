/*
 * Owns a texture atlas and submits its quads as one command. initWithTexture checks the input,
 * builds the atlas and derives the tile grid, and draw hands the quads to the renderer. Colour,
 * opacity and blending are tied together by whether the texture has premultiplied alpha:
 * updateBlendFunc picks the mode, and setColor then scales the colour by the opacity or leaves it
 * alone.
 */
#include "sprites/AtlasNode.h"

#include "base/Log.h"
#include "renderer/GLProgramState.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureAtlas.h"

namespace ge {

AtlasNode::~AtlasNode() {
    if (_textureAtlas) _textureAtlas->release();
}

bool AtlasNode::initWithTexture(Texture2D* texture, int tileWidth, int tileHeight, int itemsToRender) {
    if (!texture || tileWidth <= 0 || tileHeight <= 0 || itemsToRender < 0) {
        log("AtlasNode: a texture, positive tile sizes and a non-negative item count are needed");
        return false;
    }
    _itemWidth = tileWidth;
    _itemHeight = tileHeight;
    _colorUnmodified = Color3B(255, 255, 255);
    _isOpacityModifyRGB = true;
    _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;

    auto* atlas = new TextureAtlas();
    if (!atlas->initWithTexture(texture, itemsToRender)) {
        // The new atlas is swapped in only once it has initialised, so a failure here leaves the
        // previous atlas in place.
        atlas->release();
        return false;
    }
    if (_textureAtlas) _textureAtlas->release();
    _textureAtlas = atlas;
    updateBlendFunc();

    const Size size = _ignoreContentScaleFactor ? texture->getContentSizeInPixels() : texture->getContentSize();
    // Partial tiles are cut off: a texture 100 wide with tiles 32 wide gives 3 items per row.
    _itemsPerColumn = static_cast<int>(size.height / static_cast<float>(_itemHeight));
    _itemsPerRow = static_cast<int>(size.width / static_cast<float>(_itemWidth));
    _quadsToDraw = itemsToRender;
    setGLProgramState(GLProgramState::getOrCreateWithGLProgramName("ShaderPositionTextureColor_noMVP"));
    return true;
}

void AtlasNode::setTextureAtlas(TextureAtlas* atlas) {
    if (atlas == _textureAtlas) return;
    if (atlas) atlas->retain();
    if (_textureAtlas) _textureAtlas->release();
    _textureAtlas = atlas;
}

Texture2D* AtlasNode::getTexture() const { return _textureAtlas ? _textureAtlas->getTexture() : nullptr; }

void AtlasNode::setTexture(Texture2D* texture) {
    if (!_textureAtlas) return;
    _textureAtlas->setTexture(texture);
    // Chooses the blend function afresh for the new texture, replacing one given to setBlendFunc.
    updateBlendFunc();
}

void AtlasNode::updateBlendFunc() {
    Texture2D* texture = getTexture();
    const bool premultiplied = texture && texture->hasPremultipliedAlpha();
    _blendFunc = premultiplied ? BlendFunc::ALPHA_PREMULTIPLIED : BlendFunc::ALPHA_NON_PREMULTIPLIED;
    setOpacityModifyRGB(premultiplied);
    // Set directly as well, since setOpacityModifyRGB is virtual and an override might not store
    // the flag.
    _isOpacityModifyRGB = premultiplied;
}

// ---- colour ---------------------------------------------------------------

void AtlasNode::setColor(const Color3B& color) {
    _colorUnmodified = color;
    Color3B shown = color;
    if (_isOpacityModifyRGB) {
        // The product is computed as int, so it cannot overflow 8 bits before the division: red
        // 200 at opacity 128 becomes 25600 / 255 = 100.
        shown.r = static_cast<uint8_t>(shown.r * _displayedOpacity / 255);
        shown.g = static_cast<uint8_t>(shown.g * _displayedOpacity / 255);
        shown.b = static_cast<uint8_t>(shown.b * _displayedOpacity / 255);
    }
    Node::setColor(shown);
}

const Color3B& AtlasNode::getColor() const { return _isOpacityModifyRGB ? _colorUnmodified : Node::getColor(); }

void AtlasNode::setOpacity(uint8_t opacity) {
    Node::setOpacity(opacity);
    // Starts again from the colour as set, so repeated opacity changes do not compound their
    // rounding.
    if (_isOpacityModifyRGB) setColor(_colorUnmodified);
}

void AtlasNode::setOpacityModifyRGB(bool modify) {
    // Copied before the flag changes, because getColor chooses its source by that flag.
    const Color3B colour = getColor();
    _isOpacityModifyRGB = modify;
    setColor(colour);
}

// ---- drawing --------------------------------------------------------------

void AtlasNode::draw(Renderer* renderer, const Mat4& transform, uint32_t) {
    if (!_textureAtlas || !_textureAtlas->getTexture()) return;
    // Never more quads than the atlas holds.
    std::ptrdiff_t count = _quadsToDraw < 0 ? 0 : _quadsToDraw;
    if (count > _textureAtlas->getCapacity()) count = _textureAtlas->getCapacity();
    // The command is a member, so it stays valid after draw returns and until the renderer runs
    // it.
    _quadCommand.init(_globalZOrder, _textureAtlas->getTexture()->getName(), getGLProgramState(), _blendFunc,
                      _textureAtlas->getQuads(), count, transform);
    renderer->addCommand(&_quadCommand);
}

}  // namespace ge
