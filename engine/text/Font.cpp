/*
 * Builds the two built-in UTF-8 glyph strings, each once on first request, and keeps a font's
 * choice of collection. setCurrentGlyphCollection records that choice, and
 * getCurrentGlyphCollection answers from it, with a stored custom string taking precedence over
 * the built-in ones.
 */
#include "text/Font.h"

namespace ge {

namespace {

// Appends the code point as UTF-8 (code points below U+0800 only).
void appendUTF8(std::string& out, unsigned code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else {
        // Two bytes hold eleven bits: U+00E9 becomes 0xC3 (upper five bits) and 0xA9 (lower six).
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

std::string makeNehe() {
    std::string glyphs;
    for (unsigned c = 0x21; c <= 0x7E; ++c) appendUTF8(glyphs, c);
    glyphs += ' ';
    return glyphs;
}

std::string makeAscii() {
    // The quote is put first, so the second loop starts at 0x23 to avoid a duplicate.
    std::string glyphs = "\"";
    appendUTF8(glyphs, 0x21);
    for (unsigned c = 0x23; c <= 0x7E; ++c) appendUTF8(glyphs, c);
    for (unsigned c = 0xA1; c <= 0xFE; ++c) appendUTF8(glyphs, c);
    glyphs += ' ';
    return glyphs;
}

}  // namespace

const char* Font::glyphsNehe() {
    // The static string outlives the call, which keeps the returned pointer usable.
    static const std::string glyphs = makeNehe();
    return glyphs.c_str();
}

const char* Font::glyphsAscii() {
    static const std::string glyphs = makeAscii();
    return glyphs.c_str();
}

Font::~Font() = default;

void Font::setCurrentGlyphCollection(GlyphCollection glyphs, const char* customGlyphs) {
    _customGlyphs.clear();
    _hasCustomGlyphs = false;
    if ((glyphs == GlyphCollection::DYNAMIC || glyphs == GlyphCollection::CUSTOM) && customGlyphs) {
        _customGlyphs = customGlyphs;
        _hasCustomGlyphs = true;
    }
    _usedGlyphs = glyphs;
}

const char* Font::getCurrentGlyphCollection() const {
    if (_hasCustomGlyphs) return _customGlyphs.c_str();
    switch (_usedGlyphs) {
        case GlyphCollection::ASCII: return glyphsAscii();
        case GlyphCollection::NEHE: return glyphsNehe();
        default: return nullptr;
    }
}

}  // namespace ge
