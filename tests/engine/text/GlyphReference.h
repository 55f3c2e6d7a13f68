#pragma once
// An independent picture of how a line of TrueType text should look: the
// glyphs rendered by FreeType directly and laid side by side from the face's
// metrics (ascender, bearings, advances and, when asked, FreeType's own
// kerning), composited white over black as the label's blending does.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <string>
#include <vector>

namespace ge::test {

class GlyphReference {
public:
    GlyphReference(const std::string& fontPath, int pixelSize) {
        if (FT_Init_FreeType(&_library) != 0) return;
        if (FT_New_Face(_library, fontPath.c_str(), 0, &_face) != 0) return;
        FT_Set_Char_Size(_face, pixelSize * 64, pixelSize * 64, 72, 72);
        ascender = static_cast<int>(_face->size->metrics.ascender >> 6);
        lineHeight = static_cast<int>(_face->size->metrics.height >> 6);
    }
    ~GlyphReference() {
        if (_face) FT_Done_Face(_face);
        if (_library) FT_Done_FreeType(_library);
    }
    GlyphReference(const GlyphReference&) = delete;
    GlyphReference& operator=(const GlyphReference&) = delete;

    bool ok() const { return _face != nullptr; }

    int kerning(char a, char b) const {
        FT_Vector k{0, 0};
        FT_Get_Kerning(_face, FT_Get_Char_Index(_face, a), FT_Get_Char_Index(_face, b), FT_KERNING_DEFAULT, &k);
        return static_cast<int>(k.x >> 6);
    }

    // The pen advance and the image width of a glyph, whole pixels.
    int advance(char c) const {
        load(c);
        return static_cast<int>(_face->glyph->metrics.horiAdvance >> 6);
    }
    int imageWidth(char c) const {
        load(c);
        return static_cast<int>(_face->glyph->metrics.width >> 6);
    }

    // Coverage (0..255) of a surface of w x h pixels, bottom row first, with
    // a one-line ASCII text whose line box has its bottom-left corner at
    // (x0, y0).
    std::vector<int> render(const std::string& text, int x0, int y0, int w, int h, bool withKerning) const {
        std::vector<float> cover(static_cast<size_t>(w * h), 0.0f);
        int penX = 0;
        const int lineTop = y0 + lineHeight;
        for (size_t i = 0; i < text.size(); ++i) {
            const int kern = (withKerning && i > 0) ? kerning(text[i - 1], text[i]) : 0;
            load(text[i]);
            const FT_GlyphSlot slot = _face->glyph;
            const int left = x0 + penX + kern + static_cast<int>(slot->metrics.horiBearingX >> 6);
            const int top = lineTop - ascender + static_cast<int>(slot->metrics.horiBearingY >> 6);
            for (unsigned r = 0; r < slot->bitmap.rows; ++r) {
                for (unsigned c = 0; c < slot->bitmap.width; ++c) {
                    const int x = left + static_cast<int>(c);
                    const int y = top - 1 - static_cast<int>(r);
                    if (x < 0 || y < 0 || x >= w || y >= h) continue;
                    const float a = slot->bitmap.buffer[r * static_cast<unsigned>(slot->bitmap.pitch) + c] / 255.0f;
                    float& dst = cover[static_cast<size_t>(y * w + x)];
                    dst = a + dst * (1.0f - a);
                }
            }
            penX += kern + static_cast<int>(slot->metrics.horiAdvance >> 6);
        }
        std::vector<int> out(cover.size());
        std::transform(cover.begin(), cover.end(), out.begin(), [](float v) { return static_cast<int>(v * 255 + 0.5f); });
        return out;
    }

    int ascender = 0;
    int lineHeight = 0;

private:
    void load(char c) const {
        FT_Load_Glyph(_face, FT_Get_Char_Index(_face, static_cast<unsigned char>(c)), FT_LOAD_RENDER | FT_LOAD_NO_AUTOHINT);
    }

    FT_Library _library = nullptr;
    FT_Face _face = nullptr;
};

// The largest difference between two pictures of the same size.
inline int maxDifference(const std::vector<int>& a, const std::vector<int>& b) {
    int worst = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) worst = std::max(worst, std::abs(a[i] - b[i]));
    return worst;
}

}  // namespace ge::test
