#pragma once
// The abstract font behind every label that draws its letters from a glyph
// atlas: it builds the atlas, answers kerning for a text, and for TrueType
// fonts names the glyphs rendered ahead of use.
#include <string>

#include "base/Ref.h"

namespace ge {

class FontAtlas;

// Which glyphs a TrueType atlas renders before any text asks for them.
enum class GlyphCollection {
    DYNAMIC = 0,  // none: glyphs are rendered on demand only
    NEHE = 1,     // U+0021 to U+007E, then a space
    ASCII = 2,    // printable ASCII and U+00A1 to U+00FE, then a space
    CUSTOM = 3,   // a UTF-8 string given by the caller
};

class Font : public Ref {
public:
    // The two built-in glyph strings (UTF-8): NEHE has 95 characters, ASCII
    // 189 characters in 283 bytes.
    static const char* glyphsNehe();
    static const char* glyphsAscii();

    ~Font() override;

    // A new atlas for this font (one reference for the caller), or null.
    virtual FontAtlas* createFontAtlas() = 0;
    // One kerning value in pixels per code unit of the text, or null (also
    // for an empty text). The caller frees the array with delete[].
    virtual int* getHorizontalKerningForTextUTF16(const std::u16string& text, int& outNumLetters) const = 0;
    // The custom glyphs when there are any, else the built-in string of the
    // collection; null for DYNAMIC and for CUSTOM without a string.
    virtual const char* getCurrentGlyphCollection() const;
    // The line height in pixels; 0 for fonts that do not know it.
    virtual int getFontMaxHeight() const { return 0; }

    // Keeps a copy of customGlyphs for DYNAMIC and CUSTOM; the built-in
    // collections keep none.
    void setCurrentGlyphCollection(GlyphCollection glyphs, const char* customGlyphs = nullptr);
    GlyphCollection getUsedGlyphCollection() const { return _usedGlyphs; }

protected:
    Font() = default;

    GlyphCollection _usedGlyphs = GlyphCollection::ASCII;
    std::string _customGlyphs;
    bool _hasCustomGlyphs = false;

private:
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;
};

}  // namespace ge
