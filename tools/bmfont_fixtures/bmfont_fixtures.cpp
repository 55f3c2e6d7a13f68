// Makes the bitmap-font and character-map fixtures of the text tests (see
// FixtureFont.h): the page and cell images, the font description in text
// and binary form, and the character map's property list.
//
//   ge-bmfont-fixtures <output folder>
#include <cstdio>
#include <string>
#include <vector>

#include "FixtureFont.h"
#include "png_writer/PngWriter.h"

namespace {

using namespace ge::fixture;

// One list of these records drives the page image and both font descriptions, which is what keeps
// them in agreement. The fields are filled by position in glyphs(), so their order must not change
// on its own.
struct Glyph {
    uint32_t id;
    int x, y, width, height, xoffset, yoffset, xadvance;
};

// Builds the list in page order: 62 letters and digits, the space, eight CJK glyphs and the wide
// one, 72 in all.
std::vector<Glyph> glyphs() {
    std::vector<Glyph> list;
    const std::string& latin = latinGlyphs();
    // Sixteen cells fill one row. "a" has k = 36, so it sits in column 4 of row 2, at x = 1 + 4 *
    // 8 = 33 and y = 1 + 2 * 10 = 21. The fourth row ends above pixel row 41, where the CJK cells
    // begin.
    for (size_t k = 0; k < latin.size(); ++k) {
        list.push_back({static_cast<uint32_t>(latin[k]), 1 + static_cast<int>(k % 16) * 8,
                        1 + static_cast<int>(k / 16) * 10, kLatinWidth, kLatinHeight, kLatinOffsetX, kLatinOffsetY,
                        kLatinAdvance});
    }
    // With zero width and height nothing is drawn for the space; only its advance counts.
    list.push_back({' ', 0, 0, 0, 0, 0, 0, kSpaceAdvance});
    for (int j = 0; j < kCJKCount; ++j) {
        list.push_back({static_cast<uint32_t>(kFirstCJK + j), 1 + j * 11, 41, kCJKSize, kCJKSize, 0, 0, kCJKAdvance});
    }
    // The last CJK cell covers x = 78 to 86, so x = 100 is clear of it.
    list.push_back({kWideId, 100, 41, 9, 9, 0, 0, kCJKAdvance});
    return list;
}

// A negative amount draws the second glyph closer to the first.
struct Pair {
    uint32_t first, second;
    int amount;
};

const Pair kPairs[] = {{'A', 'V', kKerningAV}, {'T', 'o', kKerningTo}};

// Fills a rectangle of an RGBA image, width pixels wide, with the opaque
// colour of code.
void fill(std::vector<unsigned char>& rgba, int width, int x0, int y0, int w, int h, uint32_t code) {
    uint8_t rgb[3];
    colourOf(code, rgb);
    for (int y = y0; y < y0 + h; ++y) {
        for (int x = x0; x < x0 + w; ++x) {
            // Nothing here checks bounds, so the caller must keep the rectangle inside the image.
            // On the 128-pixel page, point (1, 1) starts at byte (128 + 1) * 4 = 516.
            unsigned char* p = &rgba[static_cast<size_t>((y * width + x) * 4)];
            p[0] = rgb[0];
            p[1] = rgb[1];
            p[2] = rgb[2];
            p[3] = 255;
        }
    }
}

// Solid rectangles of each glyph's colour on a transparent page.
std::vector<unsigned char> drawPage(const std::vector<Glyph>& list) {
    // Zeroed bytes give alpha 0, so whatever no glyph covers stays transparent.
    std::vector<unsigned char> rgba(static_cast<size_t>(kPageWidth * kPageHeight * 4), 0);
    for (const Glyph& g : list) fill(rgba, kPageWidth, g.x, g.y, g.width, g.height, g.id);
    return rgba;
}

std::vector<unsigned char> drawCharMap() {
    const int w = kCharMapCell * kCharMapColumns;
    std::vector<unsigned char> rgba(static_cast<size_t>(w * kCharMapCell * kCharMapRows * 4), 0);
    // Cells run row by row in code order. Cell 10 starts the second row at (0, 8) with code 48 +
    // 10 = 58, which is ":".
    for (int cell = 0; cell < kCharMapColumns * kCharMapRows; ++cell) {
        fill(rgba, w, (cell % kCharMapColumns) * kCharMapCell, (cell / kCharMapColumns) * kCharMapCell, kCharMapCell,
             kCharMapCell, static_cast<uint32_t>(kCharMapFirst + cell));
    }
    return rgba;
}

// The metrics in this header are literals that repeat the constants used by the binary form and
// the page size, so a change to one must be made in the other.
std::string textDescription(const std::vector<Glyph>& list) {
    std::string text =
        "info face=\"Fixture\" size=12 bold=0 italic=0 charset=\"\" unicode=1 stretchH=100 smooth=1 aa=1 "
        "padding=1,2,3,4 spacing=1,1\n"
        "common lineHeight=12 base=10 scaleW=128 scaleH=64 pages=1 packed=0\n"
        "page id=0 file=\"fixture.png\"\n";
    text += "chars count=" + std::to_string(list.size()) + "\n";
    // The longest line, with every number at its widest, stays under 200 characters, so snprintf
    // never cuts one short.
    char line[256];
    for (const Glyph& g : list) {
        std::snprintf(line, sizeof(line),
                      "char id=%u   x=%d   y=%d   width=%d   height=%d   xoffset=%d   yoffset=%d   xadvance=%d   "
                      "page=0  chnl=15\n",
                      g.id, g.x, g.y, g.width, g.height, g.xoffset, g.yoffset, g.xadvance);
        text += line;
    }
    // This count is a literal: adding an entry to kPairs means changing it as well.
    text += "kernings count=2\n";
    for (const Pair& p : kPairs) {
        std::snprintf(line, sizeof(line), "kerning first=%u  second=%u  amount=%d\n", p.first, p.second, p.amount);
        text += line;
    }
    return text;
}

// Appends the low byte first. A negative value comes out in two's complement: -2 becomes FE FF, as
// the kerning amounts need.
void put16(std::string& out, int value) {
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>((value >> 8) & 0xFF);
}

// Low half first, so the whole word is little-endian: 0x1F600 becomes 00 F6 01 00.
void put32(std::string& out, uint32_t value) {
    put16(out, static_cast<int>(value & 0xFFFF));
    put16(out, static_cast<int>(value >> 16));
}

// The length covers the data alone, not the five bytes of type and length before it.
void block(std::string& out, int type, const std::string& data) {
    out += static_cast<char>(type);
    put32(out, static_cast<uint32_t>(data.size()));
    out += data;
}

std::string binaryDescription(const std::vector<Glyph>& list) {
    // The signature is three letters and a version byte, with no terminator.
    std::string out = "BMF";
    out += static_cast<char>(3);

    std::string info;
    put16(info, 12);                         // font size
    info += '\x02';                          // bit field: unicode
    info += '\0';                            // char set
    put16(info, 100);                        // stretch
    info += '\x01';                          // anti-aliasing
    info += std::string("\x01\x02\x03\x04", 4);  // padding up, right, down, left
    info += std::string("\x01\x01", 2);      // spacing
    info += '\0';                            // outline
    // The zero is added as a character because the string built from the literal stops before its
    // own terminator, and the name must end with one in the file.
    info += std::string("Fixture") + '\0';
    block(out, 1, info);

    std::string common;
    // The 10 is the base, equal to base=10 in the text form, and the final 1 is the number of
    // pages.
    for (int value : {kLineHeight, 10, kPageWidth, kPageHeight, 1}) put16(common, value);
    // Five more single-byte fields, all zero, bring this block to 15 bytes.
    common += std::string(5, '\0');
    block(out, 2, common);

    block(out, 3, std::string("fixture.png") + '\0');

    std::string chars;
    // Each record takes 4 + 7 * 2 + 2 = 20 bytes. No count is stored; it follows from the block
    // length, here 72 * 20 = 1440.
    for (const Glyph& g : list) {
        put32(chars, g.id);
        for (int value : {g.x, g.y, g.width, g.height, g.xoffset, g.yoffset, g.xadvance}) put16(chars, value);
        chars += '\0';    // page
        chars += '\x0F';  // channel
    }
    block(out, 4, chars);

    std::string kerning;
    // Each pair takes 4 + 4 + 2 = 10 bytes, so here too the length gives the count.
    for (const Pair& p : kPairs) {
        put32(kerning, p.first);
        put32(kerning, p.second);
        put16(kerning, p.amount);
    }
    block(out, 5, kerning);
    return out;
}

// The first character is written as its numeric code, 48, and the cell sizes are in pixels.
std::string charMapPlist() {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
           "<plist version=\"1.0\">\n<dict>\n"
           "\t<key>version</key>\n\t<integer>1</integer>\n"
           "\t<key>textureFilename</key>\n\t<string>charmap.png</string>\n"
           "\t<key>itemWidth</key>\n\t<integer>" + std::to_string(kCharMapCell) + "</integer>\n"
           "\t<key>itemHeight</key>\n\t<integer>" + std::to_string(kCharMapCell) + "</integer>\n"
           "\t<key>firstChar</key>\n\t<integer>" + std::to_string(static_cast<int>(kCharMapFirst)) + "</integer>\n"
           "</dict>\n</plist>\n";
}

}  // namespace

// Returns 2 for a wrong command line, 1 when encoding or writing fails and 0 on success.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
        return 2;
    }
    const std::string dir = std::string(argv[1]) + "/";
    const std::vector<Glyph> list = glyphs();
    const std::vector<unsigned char> page = ge::tools::encodePNG(drawPage(list), kPageWidth, kPageHeight);
    const std::vector<unsigned char> charMap =
        ge::tools::encodePNG(drawCharMap(), kCharMapCell * kCharMapColumns, kCharMapCell * kCharMapRows);
    // Both images must be encoded before the first file is written. The chain then stops at the
    // first failed write, leaving the files already written in place.
    const bool ok = !page.empty() && !charMap.empty() && ge::tools::writeFile(dir + "fixture.png", page) &&
                    ge::tools::writeFile(dir + "fixture.fnt", textDescription(list)) &&
                    ge::tools::writeFile(dir + "fixture-binary.fnt", binaryDescription(list)) &&
                    ge::tools::writeFile(dir + "charmap.png", charMap) &&
                    ge::tools::writeFile(dir + "charmap.plist", charMapPlist());
    if (!ok) {
        std::fprintf(stderr, "ge-bmfont-fixtures: cannot write the fixtures into %s\n", dir.c_str());
        return 1;
    }
    return 0;
}
