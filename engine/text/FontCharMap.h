#pragma once
// The font over a character map: one image cut into a grid of equal cells,
// one character per cell in code order from a first character on, row by
// row. Main thread only.
#include <string>

#include "text/Font.h"

namespace ge {

class Texture2D;

class FontCharMap : public Font {
public:
    // From a property list ("textureFilename", "itemWidth", "itemHeight",
    // "firstChar"); null when the image cannot be loaded.
    static FontCharMap* create(const std::string& plistFile);
    // From an image file; null when it cannot be loaded.
    static FontCharMap* create(const std::string& charMapFile, int itemWidth, int itemHeight, int startCharMap);
    static FontCharMap* create(Texture2D* texture, int itemWidth, int itemHeight, int startCharMap);

    ~FontCharMap() override;

    // Null (with a log line) for a cell size of 0 or less.
    FontAtlas* createFontAtlas() override;
    // All zeros.
    int* getHorizontalKerningForTextUTF16(const std::u16string& text, int& outNumLetters) const override;

private:
    FontCharMap(Texture2D* texture, int itemWidth, int itemHeight, int startCharMap);

    Texture2D* _texture = nullptr;  // held by the texture cache and the atlas
    int _mapStartChar = 0;
    int _itemWidth = 0;
    int _itemHeight = 0;
};

}  // namespace ge
