/*
 * Builds an atlas from a bitmap-font configuration: letter rectangles, offsets and advances come
 * from the parsed definitions, and one image serves as page 0. create checks that both the
 * configuration and the image load, and createFontAtlas later fetches the image again through the
 * texture cache. The font retains its configuration because kerning is read from it for as long as
 * labels lay out text.
 */
#include "text/FontFNT.h"

#include "base/Services.h"
#include "renderer/TextureCache.h"
#include "text/BMFontConfiguration.h"
#include "text/FontAtlas.h"

namespace ge {

namespace {

Texture2D* pageImage(const BMFontConfiguration& configuration) {
    TextureCache* cache = Services::getInstance()->getTextureCache();
    return cache ? cache->addImage(configuration.getAtlasName()) : nullptr;
}

}  // namespace

FontFNT* FontFNT::create(const std::string& fntFilePath, const Vec2& imageOffset) {
    BMFontConfiguration* configuration = BMFontConfiguration::create(fntFilePath);
    // Loading the image here makes a missing one fail before a font exists; the texture itself is
    // not kept by the font.
    if (!configuration || !pageImage(*configuration)) return nullptr;
    auto* font = new FontFNT(configuration, imageOffset);
    font->autorelease();
    return font;
}

void FontFNT::purgeCachedData() { BMFontConfiguration::purgeCache(); }

// The offset is given in pixels and converted once to points, the unit of the letter rectangles:
// 10 at a scale of 2 becomes 5.
FontFNT::FontFNT(BMFontConfiguration* configuration, const Vec2& imageOffset)
    : _configuration(configuration),
      _imageOffset(imageOffset * (1.0f / Services::getInstance()->getContentScaleFactor())) {
    _configuration->retain();
}

FontFNT::~FontFNT() { _configuration->release(); }

int FontFNT::getHorizontalKerningForChars(char16_t firstChar, char16_t secondChar) const {
    return _configuration->getKerningAmount(firstChar, secondChar);
}

int* FontFNT::getHorizontalKerningForTextUTF16(const std::u16string& text, int& outNumLetters) const {
    outNumLetters = static_cast<int>(text.size());
    if (outNumLetters == 0) return nullptr;
    // The pair (i - 1, i) at index i, as the layout adds entry i before
    // letter i: the second letter of a pair moves towards the first.
    int* sizes = new int[text.size()]();
    // For "AVA" the result is 0, kerning(A, V), kerning(V, A). Entry 0 stays zero as the first
    // letter has no predecessor, and a single letter skips the loop.
    for (size_t c = 0; c + 1 < text.size(); ++c) sizes[c + 1] = getHorizontalKerningForChars(text[c], text[c + 1]);
    return sizes;
}

FontAtlas* FontFNT::createFontAtlas() {
    auto* atlas = new FontAtlas(*this);
    const std::set<unsigned int>* charSet = _configuration->getCharacterSet();
    // A font without definitions, characters or a line height gives no atlas. Releasing the new
    // atlas also returns the reference it took on this font.
    if (_configuration->getFontDefinitions().empty() || !charSet || charSet->empty() ||
        _configuration->getCommonHeight() == 0) {
        atlas->release();
        return nullptr;
    }
    atlas->setLineHeight(static_cast<float>(_configuration->getCommonHeight()));

    const float scale = Services::getInstance()->getContentScaleFactor();
    for (const BMFontDef& def : _configuration->getFontDefinitions()) {
        // Only the rectangle is scaled to points; the offsets and the advance below are copied
        // unscaled, in pixels.
        const Rect rect(def.rect.origin.x / scale, def.rect.origin.y / scale, def.rect.size.width / scale,
                        def.rect.size.height / scale);
        FontLetterDefinition letter;
        letter.letterChar = static_cast<char16_t>(def.charID);
        letter.offsetX = def.xOffset;
        letter.offsetY = def.yOffset;
        // Shifts every letter by the same amount, for a font image that lies inside a larger one.
        letter.u = rect.origin.x + _imageOffset.x;
        letter.v = rect.origin.y + _imageOffset.y;
        letter.width = rect.size.width;
        letter.height = rect.size.height;
        letter.textureId = 0;
        letter.valid = true;
        letter.xAdvance = def.xAdvance;
        letter.clipBottom = 0;
        atlas->addLetterDefinition(letter);
    }

    Texture2D* texture = pageImage(*_configuration);
    if (!texture) {
        // The image can be unavailable now even though create found it, so the filled atlas is
        // given up instead of being returned without a page.
        atlas->release();
        return nullptr;
    }
    atlas->addTexture(texture, 0);
    return atlas;
}

}  // namespace ge
