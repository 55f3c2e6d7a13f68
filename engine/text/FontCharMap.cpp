/*
 * Turns a grid image into an atlas whose letters are equal cells with consecutive codes. The
 * create overloads that take a file load the texture and pass it to the texture overload, which
 * returns an autoreleased font. createFontAtlas then computes each cell's rectangle and stores the
 * image as page 0. Cell sizes are held in points, while advances are given in pixels.
 */
#include "text/FontCharMap.h"

#include "base/Services.h"
#include "base/Log.h"
#include "base/Value.h"
#include "files/FileUtils.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"
#include "text/FontAtlas.h"

namespace ge {

namespace {

// Null when there is no texture cache, which callers treat like an image that failed to load.
Texture2D* loadImage(const std::string& file) {
    TextureCache* cache = Services::getInstance()->getTextureCache();
    return cache ? cache->addImage(file) : nullptr;
}

}  // namespace

FontCharMap* FontCharMap::create(const std::string& plistFile) {
    FileUtils* files = FileUtils::getInstance();
    const std::string fullPath = files->fullPathForFilename(plistFile);
    const size_t slash = fullPath.rfind('/');
    const std::string directory = slash == std::string::npos ? fullPath + "/" : fullPath.substr(0, slash + 1);

    const ValueMap dict = files->getValueMapFromFile(fullPath);
    // A missing key yields a default Value, so reading does not insert into the constant map or
    // fail.
    auto read = [&dict](const char* key) {
        auto it = dict.find(key);
        return it == dict.end() ? Value() : it->second;
    };
    const float scale = Services::getInstance()->getContentScaleFactor();
    const std::string image = directory + read("textureFilename").asString();
    // The list gives pixels and the font keeps points: 32 at a scale of 2 becomes 16. Fractions
    // are cut off. The other overloads take their sizes unchanged.
    const auto width = static_cast<unsigned>(static_cast<float>(read("itemWidth").asInt()) / scale);
    const auto height = static_cast<unsigned>(static_cast<float>(read("itemHeight").asInt()) / scale);
    const int startChar = read("firstChar").asInt();

    Texture2D* texture = loadImage(image);
    if (!texture) return nullptr;
    return create(texture, static_cast<int>(width), static_cast<int>(height), startChar);
}

FontCharMap* FontCharMap::create(const std::string& charMapFile, int itemWidth, int itemHeight, int startCharMap) {
    Texture2D* texture = loadImage(charMapFile);
    if (!texture) return nullptr;
    return create(texture, itemWidth, itemHeight, startCharMap);
}

FontCharMap* FontCharMap::create(Texture2D* texture, int itemWidth, int itemHeight, int startCharMap) {
    if (!texture) return nullptr;
    auto* font = new FontCharMap(texture, itemWidth, itemHeight, startCharMap);
    // The caller owns no reference; an atlas built from the font retains it and so keeps it alive
    // beyond the pool.
    font->autorelease();
    return font;
}

// The texture is not retained here, so it must still be alive when createFontAtlas hands it to the
// atlas.
FontCharMap::FontCharMap(Texture2D* texture, int itemWidth, int itemHeight, int startCharMap)
    : _texture(texture), _mapStartChar(startCharMap), _itemWidth(itemWidth), _itemHeight(itemHeight) {}

FontCharMap::~FontCharMap() = default;

int* FontCharMap::getHorizontalKerningForTextUTF16(const std::u16string& text, int& outNumLetters) const {
    outNumLetters = static_cast<int>(text.size());
    if (outNumLetters == 0) return nullptr;
    // The parentheses zero the array: letters of a grid have no kerning, but the caller still gets
    // one entry per code unit.
    return new int[text.size()]();
}

FontAtlas* FontCharMap::createFontAtlas() {
    // Checked first because the sizes are divisors below, and because no atlas exists yet that
    // would need releasing.
    if (_itemWidth <= 0 || _itemHeight <= 0) {
        log("FontCharMap: the cell size %d x %d is not positive; no atlas", _itemWidth, _itemHeight);
        return nullptr;
    }
    auto* atlas = new FontAtlas(*this);
    atlas->setLineHeight(static_cast<float>(_itemHeight));

    const Size size = _texture->getContentSize();
    // Only whole cells count: a width of 130 with cells of 16 gives 8 columns, and the remaining
    // strip is ignored.
    const int columns = static_cast<int>(size.width / static_cast<float>(_itemWidth));
    const int rows = static_cast<int>(size.height / static_cast<float>(_itemHeight));
    const float scale = Services::getInstance()->getContentScaleFactor();

    FontLetterDefinition def;
    def.textureId = 0;
    def.valid = true;
    def.width = static_cast<float>(_itemWidth);
    def.height = static_cast<float>(_itemHeight);
    // Back to pixels, unlike the width: 16 points at a scale of 2 advance the pen by 32.
    def.xAdvance = static_cast<int>(static_cast<float>(_itemWidth) * scale);

    // The code runs on across rows: starting at 32 with 8 columns, the second row begins at 40.
    int code = _mapStartChar;
    for (int row = 0; row < rows; ++row) {
        for (int col = 0; col < columns; ++col) {
            def.letterChar = static_cast<char16_t>(code);
            def.u = static_cast<float>(col * _itemWidth);
            def.v = static_cast<float>(row * _itemHeight);
            atlas->addLetterDefinition(def);
            ++code;
        }
    }
    // The atlas takes its own reference to the texture, matching the textureId 0 of every letter.
    atlas->addTexture(_texture, 0);
    return atlas;
}

}  // namespace ge
