#pragma once
// The process-wide cache of glyph atlases, one per font, size and effect,
// shared by the labels that use them. The cache holds no reference of its
// own: every successful get hands the caller one reference, which the
// caller gives back with exactly one releaseFontAtlas. Main thread only.
#include <string>

#include "math/Vec2.h"
#include "text/Font.h"
#include "text/TTFConfig.h"

namespace ge {

class FontAtlas;
class Texture2D;

class FontAtlasCache {
public:
    static FontAtlas* getFontAtlasTTF(const TTFConfig& config);
    // The image offset of the first request for a file is the one every
    // later label of that file gets.
    static FontAtlas* getFontAtlasFNT(const std::string& fontFileName, const Vec2& imageOffset = Vec2::ZERO);
    static FontAtlas* getFontAtlasCharMap(const std::string& plistFile);
    static FontAtlas* getFontAtlasCharMap(Texture2D* texture, int itemWidth, int itemHeight, int startCharMap);
    static FontAtlas* getFontAtlasCharMap(const std::string& charMapFile, int itemWidth, int itemHeight,
                                          int startCharMap);

    // Gives one reference back; the entry goes when the last holder releases.
    // False for null or an atlas the cache does not hold.
    static bool releaseFontAtlas(FontAtlas* atlas);
    // Purges the pages of every cached atlas (low memory).
    static void purgeCachedData();

    // The key: file name, the collection ("_DYNAMIC_", "_NEHE_", "_ASCII_",
    // "_CUSTOM_"), "df" with the distance field, then the size.
    static std::string generateFontName(const std::string& fontFileName, int size, GlyphCollection glyphs,
                                        bool useDistanceField);

    // For tests: the number of cached atlases.
    static size_t getCachedAtlasCount();

private:
    FontAtlasCache() = delete;
};

}  // namespace ge
