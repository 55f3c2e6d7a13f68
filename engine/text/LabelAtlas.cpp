/*
 * Draws a string from a grid of equally sized character cells in one texture, one quad per byte.
 * Initialising checks the length, sets up the atlas and stores the first character of the map
 * before passing the text to setString. That call grows the atlas if needed, rewrites the quads,
 * then updates the content size and the number of quads to draw. A later colour change repaints
 * the existing quads without laying the text out again.
 */
#include "text/LabelAtlas.h"

#include <algorithm>

#include "base/Log.h"
#include "base/StringUtils.h"
#include "base/Services.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureAtlas.h"
#include "text/QuadColour.h"

namespace ge {

namespace {

// The limit counts bytes, so a UTF-8 character of three bytes takes three quads. A text that is
// too long is logged and refused before anything is changed.
bool fitsAnAtlas(const std::string& string) {
    if (static_cast<ssize_t>(string.size()) <= TextureAtlas::kMaxCapacity) return true;
    log("LabelAtlas: a text of %zu characters is longer than an atlas can hold (%ld)", string.size(),
        static_cast<long>(TextureAtlas::kMaxCapacity));
    return false;
}

}  // namespace

LabelAtlas* LabelAtlas::create() {
    auto* label = new LabelAtlas();
    label->autorelease();
    return label;
}

bool LabelAtlas::initWithString(const std::string& string, Texture2D* texture, int itemWidth, int itemHeight,
                                int startCharMap) {
    if (!fitsAnAtlas(string)) return false;
    if (!AtlasNode::initWithTexture(texture, itemWidth, itemHeight, static_cast<int>(string.size()))) return false;
    // Must be set before setString, which subtracts it from each byte to find the cell.
    _mapStartChar = static_cast<char>(startCharMap);
    setString(string);
    return true;
}

void LabelAtlas::setString(const std::string& label) {
    if (!fitsAnAtlas(label)) return;
    const auto length = static_cast<ssize_t>(label.size());
    // Room has to be made before the quads are written, because updateAtlasValues gives up when
    // the text exceeds the capacity.
    if (_textureAtlas && length > _textureAtlas->getTotalQuads()) _textureAtlas->resizeCapacity(length);
    _string = label;
    updateAtlasValues();
    setContentSize(Size(static_cast<float>(length * _itemWidth), static_cast<float>(_itemHeight)));
    _quadsToDraw = length;
}

void LabelAtlas::updateAtlasValues() {
    // A zero row length would make the division and modulo below invalid.
    if (_itemsPerRow == 0 || !_textureAtlas || !_textureAtlas->getTexture()) return;
    Texture2D* texture = _textureAtlas->getTexture();
    const float textureWide = static_cast<float>(texture->getPixelsWide());
    const float textureHigh = static_cast<float>(texture->getPixelsHigh());
    // Item sizes are scaled to pixels here, since the texture is measured in pixels; the vertices
    // below use the unscaled sizes.
    const float scale = _ignoreContentScaleFactor ? 1.0f : Services::getInstance()->getContentScaleFactor();
    const float itemWidthInPixels = static_cast<float>(_itemWidth) * scale;
    const float itemHeightInPixels = static_cast<float>(_itemHeight) * scale;

    const auto length = static_cast<ssize_t>(_string.size());
    if (length > _textureAtlas->getCapacity()) return;
    V3F_C4B_T2F_Quad* quads = _textureAtlas->getQuads();
    Color4B colour(_displayedColor.r, _displayedColor.g, _displayedColor.b, _displayedOpacity);
    for (ssize_t i = 0; i < length; ++i) {
        // With '0' as the start and 4 items per row, '5' gives 53 - 48 = 5, which is row 1, column
        // 1.
        const auto a = static_cast<unsigned char>(static_cast<unsigned char>(_string[static_cast<size_t>(i)]) -
                                                  static_cast<unsigned char>(_mapStartChar));
        const float row = static_cast<float>(a / _itemsPerRow);
        const float col = static_cast<float>(a % _itemsPerRow);
        const float left = col * itemWidthInPixels / textureWide;
        const float right = left + itemWidthInPixels / textureWide;
        const float top = row * itemHeightInPixels / textureHigh;
        const float bottom = top + itemHeightInPixels / textureHigh;

        V3F_C4B_T2F_Quad& quad = quads[i];
        quad.tl.texCoords = {left, top};
        quad.tr.texCoords = {right, top};
        quad.bl.texCoords = {left, bottom};
        quad.br.texCoords = {right, bottom};
        const float x0 = static_cast<float>(i * _itemWidth);
        const float x1 = static_cast<float>((i + 1) * _itemWidth);
        const float height = static_cast<float>(_itemHeight);
        quad.bl.vertices = Vec3(x0, 0, 0);
        quad.br.vertices = Vec3(x1, 0, 0);
        quad.tl.vertices = Vec3(x0, height, 0);
        quad.tr.vertices = Vec3(x1, height, 0);
        quad.tl.colors = quad.tr.colors = quad.bl.colors = quad.br.colors = colour;
    }
    if (length > 0) {
        _textureAtlas->setDirty(true);
        // The total only grows here; after a shorter text the old quads stay in the atlas and
        // _quadsToDraw holds the smaller count.
        const ssize_t total = _textureAtlas->getTotalQuads();
        if (length > total) _textureAtlas->addToTotalQuads(length - total);
    }
}

void LabelAtlas::updateColor() {
    if (!_textureAtlas) return;
    // Capped at the capacity so that painting stays inside the quad array.
    const ssize_t count = std::min(static_cast<ssize_t>(_string.size()), _textureAtlas->getCapacity());
    paintQuads(_textureAtlas, count, quadColour(_displayedColor, _displayedOpacity, _isOpacityModifyRGB));
}

std::string LabelAtlas::getDescription() const {
    return StringUtils::format("<LabelAtlas | Tag = %d, Label = '%s'>", _tag, _string.c_str());
}

}  // namespace ge
