#pragma once
// The font over a bitmap-font description: builds the glyph atlas from the
// configuration and answers kerning. Main thread only.
#include <string>

#include "math/Vec2.h"
#include "text/Font.h"

namespace ge {

class BMFontConfiguration;

class FontFNT : public Font {
public:
    // A new autoreleased font, or null when the file or its page image
    // cannot be read. The offset (pixels) moves every letter in the image.
    static FontFNT* create(const std::string& fntFilePath, const Vec2& imageOffset = Vec2::ZERO);
    // Drops every cached configuration (fonts in use keep theirs).
    static void purgeCachedData();

    ~FontFNT() override;

    FontAtlas* createFontAtlas() override;
    // The pair (i - 1, i) at index i, as with TrueType fonts; the first
    // entry is 0.
    int* getHorizontalKerningForTextUTF16(const std::u16string& text, int& outNumLetters) const override;
    int getHorizontalKerningForChars(char16_t firstChar, char16_t secondChar) const;

    BMFontConfiguration* getConfiguration() const { return _configuration; }

private:
    FontFNT(BMFontConfiguration* configuration, const Vec2& imageOffset);

    BMFontConfiguration* _configuration = nullptr;
    Vec2 _imageOffset;  // points
};

}  // namespace ge
