#pragma once
// The font behind TrueType labels: a TrueType or OpenType file opened with
// FreeType at a size in pixels, rendering single glyphs as 8-bit coverage
// (plain, with a stroked outline around them, or as a signed distance
// field) and answering kerning between characters. Font files are read once
// per path and shared by every font opened on them. Main thread only.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_STROKER_H

#include <string>
#include <vector>

#include "math/Geometry.h"
#include "text/Font.h"
#include "text/KerningCache.h"

namespace ge {

class FontFreeType : public Font {
public:
    // Distance-field glyphs are this many pixels larger on every side.
    static constexpr int DISTANCE_MAP_SPREAD = 3;
    // Distance-field atlases are made at this size and scaled by the label.
    static constexpr int DEFAULT_DISTANCE_FIELD_FONT_SIZE = 50;

    // A new font with one reference for the caller (not autoreleased), or
    // null when the file cannot be read or opened at that size.
    static FontFreeType* create(const std::string& fontName, int fontSize, GlyphCollection glyphs,
                                const char* customGlyphs, bool distanceFieldEnabled = false, int outline = 0);
    // Ends the shared FreeType library (the director's teardown); while fonts
    // are alive the end waits for the last of them.
    static void shutdownFreeType();
    // For tests: how many font files are held in memory.
    static size_t getCachedFileCount();

    ~FontFreeType() override;

    // The atlas; the font gives its creation reference to it.
    FontAtlas* createFontAtlas() override;
    int* getHorizontalKerningForTextUTF16(const std::u16string& text, int& outNumLetters) const override;
    // Pixels, 0 when either character has no glyph or the face no kerning.
    int getHorizontalKerningForChars(char16_t firstChar, char16_t secondChar) const;
    int getFontMaxHeight() const override;
    virtual int getFontAscender() const;

    // The glyph's 8-bit coverage, rows of outWidth bytes (pairs of bytes,
    // outline then glyph, with an outline), or null when the glyph has no
    // image. outRect: bearing x, -bearing y, width and height in pixels.
    // The buffer stays valid until the next call.
    const unsigned char* getGlyphBitmap(char16_t theChar, long& outWidth, long& outHeight, Rect& outRect,
                                        int& xAdvance);
    // Copies a glyph from getGlyphBitmap into a page 512 pixels wide and
    // pageRows high at (posX, posY), clipped to the page.
    void renderCharAt(unsigned char* dest, int posX, int posY, const unsigned char* bitmap, long bitmapWidth,
                      long bitmapHeight, int pageRows = 512);
    // A FreeType bitmap as rows of width bytes of coverage: rows read by
    // their pitch (negative: bottom-up), one-bit pixels expanded to 0 or 255.
    static void readBitmap(const FT_Bitmap& bitmap, std::vector<unsigned char>& out);
    // A signed distance field of the coverage image: (width + 6) x
    // (height + 6) bytes, 128 on the contour, 16 steps per pixel.
    static std::vector<unsigned char> makeDistanceMap(const unsigned char* img, long width, long height);

    bool isDistanceFieldEnabled() const { return _distanceFieldEnabled; }
    float getOutlineSize() const { return _outlineSize; }
    const std::string& getFontName() const { return _fontName; }

private:
    explicit FontFreeType(bool distanceFieldEnabled, int outline);
    bool createFontObject(const std::string& fontName, int fontSize);
    // Coverage of the stroked outline, rows of outWidth bytes; empty when the
    // glyph cannot be stroked.
    std::vector<unsigned char> getGlyphBitmapWithOutline(FT_UInt glyphIndex, FT_BBox& bbox);

    FT_Face _fontRef = nullptr;
    FT_Stroker _stroker = nullptr;
    std::string _fontName;
    bool _fileHeld = false;
    bool _distanceFieldEnabled = false;
    float _outlineSize = 0.0f;
    std::vector<unsigned char> _glyphBuffer;
    // The pairs asked for so far: texts are laid out again and again.
    mutable KerningCache _kerningCache;
};

}  // namespace ge
