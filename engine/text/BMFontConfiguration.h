#pragma once
// A bitmap-font description (.fnt, text or binary) read once: glyph
// rectangles, offsets and advances, kerning pairs, the line height and the
// page image. Kept in a process-wide cache by file name until
// FontFNT::purgeCachedData. Main thread only.
#include <cstdint>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/Ref.h"
#include "math/Geometry.h"

namespace ge {

// One glyph of a bitmap font.
struct BMFontDef {
    uint32_t charID = 0;
    Rect rect;  // in the page image, pixels
    int16_t xOffset = 0;
    int16_t yOffset = 0;
    int16_t xAdvance = 0;
};

struct BMFontPadding {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

class BMFontConfiguration : public Ref {
public:
    // The cached configuration of that name, or one read now and cached; the
    // caller gets no reference of its own. Null when the file gives nothing.
    static BMFontConfiguration* create(const std::string& fntFile);
    // A new autoreleased configuration read from the file, or null.
    static BMFontConfiguration* createFromFile(const std::string& fntFile);
    // The same from the file's bytes; page names are relative to fntFile.
    static BMFontConfiguration* createWithData(const unsigned char* bytes, size_t size, const std::string& fntFile);
    // Releases every cached configuration (FontFNT::purgeCachedData).
    static void purgeCache();

    ~BMFontConfiguration() override;

    // Reads the file (text or binary by its first bytes). Null when it
    // cannot be read or is empty; else the ids read (perhaps none).
    std::set<unsigned int>* parseConfigFile(const std::string& controlFile);
    std::set<unsigned int>* parseConfigData(const unsigned char* bytes, size_t size, const std::string& controlFile);
    // Reads the binary form; blocks are checked against the size.
    std::set<unsigned int>* parseBinaryConfigFile(const unsigned char* data, size_t size,
                                                  const std::string& controlFile);
    // Reads the text form.
    std::set<unsigned int>* parseTextConfigFile(const char* text, size_t size, const std::string& controlFile);

    // Glyphs in the order they were read.
    const std::vector<BMFontDef>& getFontDefinitions() const { return _fontDefs; }
    const BMFontDef* findFontDef(uint32_t charID) const;
    // The amount of the pair, 0 when there is none.
    int getKerningAmount(uint32_t first, uint32_t second) const;
    bool hasKerning() const { return !_kerning.empty(); }
    size_t getKerningCount() const { return _kerning.size(); }
    std::set<unsigned int>* getCharacterSet() const { return _characterSet; }
    int getCommonHeight() const { return _commonHeight; }
    const BMFontPadding& getPadding() const { return _padding; }
    const std::string& getAtlasName() const { return _atlasName; }

private:
    BMFontConfiguration() = default;
    BMFontConfiguration(const BMFontConfiguration&) = delete;
    BMFontConfiguration& operator=(const BMFontConfiguration&) = delete;

    void addFontDef(const BMFontDef& def, std::set<unsigned int>& charSet);
    void addKerning(uint32_t first, uint32_t second, int amount);
    void parseTextLine(const std::string& line, const std::string& controlFile, std::set<unsigned int>& charSet);
    void parseBinaryBlock(int type, const unsigned char* block, size_t size, const std::string& controlFile,
                          std::set<unsigned int>& charSet);

    std::vector<BMFontDef> _fontDefs;
    std::unordered_map<uint32_t, size_t> _fontDefIndex;
    int _commonHeight = 0;
    BMFontPadding _padding;
    std::string _atlasName;
    std::unordered_map<uint32_t, int> _kerning;
    std::set<unsigned int>* _characterSet = nullptr;
};

}  // namespace ge
