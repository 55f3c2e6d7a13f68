#pragma once
// A glyph atlas: pages of letter images (textures) and, for each UTF-16 code
// unit, where its image lies, how it sits against the pen and how far the
// pen moves. TrueType atlases pack glyphs into 512 x 512 pages as texts ask
// for them; bitmap-font and character-map atlases are filled once by their
// fonts. Main thread only.
#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/Ref.h"

namespace ge {

class Font;
class Texture2D;

// One letter of an atlas.
struct FontLetterDefinition {
    char16_t letterChar = 0;
    // Top-left corner and size of the letter image in its page, in points.
    float u = 0.0f;
    float v = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
    // Pixels: the image's offset from the pen, and from the line top.
    float offsetX = 0.0f;
    float offsetY = 0.0f;
    int textureId = 0;
    // The letter can be placed: it has an image, or at least an advance.
    bool valid = false;
    int xAdvance = 0;
    // Pixels between the image's bottom and the line's bottom (TrueType only).
    int clipBottom = 0;
};

class FontAtlas : public Ref {
public:
    static constexpr int PAGE_SIZE = 512;
    // The custom event sent when an atlas drops its pages; the atlas is the
    // event's user data.
    static const char* const EVENT_PURGE_TEXTURES;  // "__ge_FontAtlasPurgeTextures"

    // Retains the font. A TrueType font gets its first (empty) page at once;
    // other fonts leave the atlas to be filled by their builders.
    explicit FontAtlas(Font& font);
    ~FontAtlas() override;

    // Stores a copy under its letterChar, replacing any earlier one.
    void addLetterDefinition(const FontLetterDefinition& letterDefinition);
    // Copies the known letter's definition and answers true; otherwise sets
    // only outDefinition.valid to false.
    bool getLetterDefinitionForChar(char16_t letterChar, FontLetterDefinition& outDefinition) const;
    // The known letter's definition, or null.
    const FontLetterDefinition* findLetterDefinition(char16_t letterChar) const;
    // Whether every code unit of the text has a definition.
    bool hasLetterDefinitions(const std::u16string& text) const;
    // Renders and packs every letter of the text not defined yet (TrueType
    // fonts only; false for others). True for an empty text.
    bool prepareLetterDefinitions(const std::u16string& text);

    // Retains the texture as that page.
    void addTexture(Texture2D* texture, int slot);
    // The page, or null.
    Texture2D* getTexture(int slot) const;
    const std::unordered_map<int, Texture2D*>& getTextures() const { return _atlasTextures; }

    float getLineHeight() const { return _commonLineHeight; }
    void setLineHeight(float newHeight) { _commonLineHeight = newHeight; }
    Font* getFont() const { return _font; }

    // A TrueType atlas with more than one page goes back to one empty page
    // and tells its labels through EVENT_PURGE_TEXTURES; others are left alone.
    void purgeTexturesAtlas();

    // For tests and statistics: the letters defined so far.
    size_t getLetterCount() const { return _letterDefinitions.size(); }

private:
    FontAtlas(const FontAtlas&) = delete;
    FontAtlas& operator=(const FontAtlas&) = delete;

    // A zeroed page texture in the atlas's pixel format, stored as slot.
    void addEmptyPage(int slot);
    // Uploads rows [firstRow, firstRow + rows) of the page buffer into the
    // current page, clipped to the page.
    void uploadRows(int firstRow, int rows);
    int bytesPerPixel() const { return _pageIsAI88 ? 2 : 1; }
    void forgetFoundLetters() { _foundLetters.fill(FoundLetter()); }

    // The letters found last, by the low bits of their code unit: most
    // lookups of a layout are a probe of this table instead of a search of
    // the map. The entries point into the map, whose elements stay in place
    // until they are erased (which only a purge does).
    struct FoundLetter {
        char16_t letter = 0;
        const FontLetterDefinition* definition = nullptr;
    };
    static constexpr size_t kFoundLetters = 256;

    std::unordered_map<int, Texture2D*> _atlasTextures;
    std::unordered_map<char16_t, FontLetterDefinition> _letterDefinitions;
    float _commonLineHeight = 0.0f;
    Font* _font = nullptr;
    int _currentPage = 0;
    std::vector<unsigned char> _currentPageData;
    bool _pageIsAI88 = false;
    float _currentPageOrigX = 0.0f;
    float _currentPageOrigY = 0.0f;
    float _letterPadding = 0.0f;
    int _fontAscender = 0;
    bool _antialiasEnabled = true;
    mutable std::array<FoundLetter, kFoundLetters> _foundLetters{};
};

}  // namespace ge
