/*
 * Hands out shared glyph atlases by a string key built from everything that makes one atlas differ
 * from another. Each getter forms its key and passes findOrBuild a function that creates the font,
 * which runs only on a miss. The map stores plain pointers: the creation reference goes to the
 * first caller, each later hit adds one, and releaseFontAtlas removes the entry along with the
 * last reference. An atlas released by other means would leave a dangling entry behind.
 */
#include "text/FontAtlasCache.h"

#include <cstdio>
#include <unordered_map>

#include "base/Services.h"
#include "renderer/Texture2D.h"
#include "text/FontAtlas.h"
#include "text/FontCharMap.h"
#include "text/FontFNT.h"
#include "text/FontFreeType.h"

namespace ge {

namespace {

std::unordered_map<std::string, FontAtlas*>& atlasMap() {
    // Allocated once and never destroyed, so the map can still be used while other static objects
    // are torn down.
    static auto* atlases = new std::unordered_map<std::string, FontAtlas*>();
    return *atlases;
}

// The cached atlas under key, with one more reference; otherwise the atlas
// of the font that make builds, cached under key.
template <class MakeFont>
FontAtlas* findOrBuild(const std::string& key, MakeFont make) {
    // Failures are not cached: when the font or its atlas cannot be made, the map is unchanged and
    // the next request tries again.
    auto& atlases = atlasMap();
    auto it = atlases.find(key);
    if (it != atlases.end()) {
        it->second->retain();
        return it->second;
    }
    Font* font = make();
    if (!font) return nullptr;
    FontAtlas* atlas = font->createFontAtlas();
    if (!atlas) return nullptr;
    // No retain here, since the creation reference belongs to the caller; an extra one would keep
    // the count from falling to 1 in releaseFontAtlas.
    atlases[key] = atlas;
    return atlas;
}

}  // namespace

std::string FontAtlasCache::generateFontName(const std::string& fontFileName, int size, GlyphCollection glyphs,
                                             bool useDistanceField) {
    // For example, "a.ttf" at size 24 with DYNAMIC gives "a.ttf_DYNAMIC_24", or
    // "a.ttf_DYNAMIC_df24" with the distance field.
    std::string key = fontFileName;
    switch (glyphs) {
        case GlyphCollection::DYNAMIC: key += "_DYNAMIC_"; break;
        case GlyphCollection::NEHE: key += "_NEHE_"; break;
        case GlyphCollection::ASCII: key += "_ASCII_"; break;
        case GlyphCollection::CUSTOM: key += "_CUSTOM_"; break;
    }
    if (useDistanceField) key += "df";
    return key + std::to_string(size);
}

FontAtlas* FontAtlasCache::getFontAtlasTTF(const TTFConfig& config) {
    // An outline of 1 or more rules out the distance field, even when the configuration asks for
    // both.
    const bool useDistanceField = config.distanceFieldEnabled && config.outlineSize < 1;
    int fontSize = config.fontSize;
    if (useDistanceField) {
        // Distance-field atlases are rendered at one fixed size, so requests for different sizes
        // of a font form the same key and share an atlas. The requested size plays no part here.
        fontSize = static_cast<int>(FontFreeType::DEFAULT_DISTANCE_FIELD_FONT_SIZE /
                                    Services::getInstance()->getContentScaleFactor());
    }
    const std::string key = generateFontName(config.fontFilePath, fontSize, GlyphCollection::DYNAMIC,
                                             useDistanceField) +
                            "_outline_" + std::to_string(config.outlineSize);
    return findOrBuild(key, [&]() -> Font* {
        return FontFreeType::create(config.fontFilePath, fontSize, config.glyphs, config.customGlyphs,
                                    useDistanceField, config.outlineSize);
    });
}

FontAtlas* FontAtlasCache::getFontAtlasFNT(const std::string& fontFileName, const Vec2& imageOffset) {
    // Size 0 is a fixed placeholder: the glyph images come from the font's own files, so no size
    // is chosen.
    const std::string key = generateFontName(fontFileName, 0, GlyphCollection::CUSTOM, false);
    return findOrBuild(key, [&]() -> Font* { return FontFNT::create(fontFileName, imageOffset); });
}

FontAtlas* FontAtlasCache::getFontAtlasCharMap(const std::string& plistFile) {
    const std::string key = generateFontName(plistFile, 0, GlyphCollection::CUSTOM, false);
    return findOrBuild(key, [&]() -> Font* { return FontCharMap::create(plistFile); });
}

FontAtlas* FontAtlasCache::getFontAtlasCharMap(Texture2D* texture, int itemWidth, int itemHeight,
                                               int startCharMap) {
    if (!texture) return nullptr;
    char name[80];
    // The cell size and first character belong in the key because the same texture cut differently
    // yields other letters.
    std::snprintf(name, sizeof(name), "name:%u_%d_%d_%d", texture->getName(), itemWidth, itemHeight, startCharMap);
    const std::string key = generateFontName(name, 0, GlyphCollection::CUSTOM, false);
    return findOrBuild(key, [&]() -> Font* {
        return FontCharMap::create(texture, itemWidth, itemHeight, startCharMap);
    });
}

FontAtlas* FontAtlasCache::getFontAtlasCharMap(const std::string& charMapFile, int itemWidth, int itemHeight,
                                               int startCharMap) {
    char name[250];
    std::snprintf(name, sizeof(name), "name:%s_%d_%d_%d", charMapFile.c_str(), itemWidth, itemHeight,
                  startCharMap);
    const std::string key = generateFontName(name, 0, GlyphCollection::CUSTOM, false);
    return findOrBuild(key, [&]() -> Font* {
        return FontCharMap::create(charMapFile, itemWidth, itemHeight, startCharMap);
    });
}

bool FontAtlasCache::releaseFontAtlas(FontAtlas* atlas) {
    if (!atlas) return false;
    auto& atlases = atlasMap();
    // The caller has only the pointer, not the key, so the entry is sought by value.
    for (auto it = atlases.begin(); it != atlases.end(); ++it) {
        if (it->second != atlas) continue;
        // A count of 1 means the caller is the last holder. The entry is erased before the release
        // destroys the atlas, so the map does not keep a pointer to it.
        if (atlas->getReferenceCount() == 1) atlases.erase(it);
        atlas->release();
        return true;
    }
    return false;
}

void FontAtlasCache::purgeCachedData() {
    // A label that hears the purge may release or get atlases: walk a copy.
    std::vector<FontAtlas*> atlases;
    for (auto& entry : atlasMap()) atlases.push_back(entry.second);
    for (FontAtlas* atlas : atlases) atlas->purgeTexturesAtlas();
}

size_t FontAtlasCache::getCachedAtlasCount() { return atlasMap().size(); }

}  // namespace ge
