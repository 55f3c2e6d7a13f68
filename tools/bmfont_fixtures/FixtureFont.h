#pragma once
// The bitmap font and the character map that the text tests draw with,
// as ge-bmfont-fixtures makes them. Every glyph image is a solid rectangle
// of a colour of its own, so that a drawn letter can be found by colour.
//
// Bitmap font ("fixture.fnt", text; "fixture-binary.fnt", the same in binary;
// page "fixture.png", 128 x 64):
// - "0"-"9", "A"-"Z", "a"-"z": 6 x 8 pixels, offset (1, 2), advance 8, in
//   cells of 8 x 10 from (1, 1), 16 to a row in that order;
// - space: no image, advance 4;
// - U+4E00 to U+4E07: 9 x 9 pixels, offset (0, 0), advance 10, in a row of
//   cells of 11 x 11 from (1, 41);
// - a glyph for U+1F600, beyond 16 bits;
// - line height 12, padding 1, 2, 3, 4 (top, right, bottom, left);
// - kerning: "A" "V" -2, "T" "o" -1.
// Character map ("charmap.png", 80 x 16; "charmap.plist"): 8 x 8 cells, ten
// to a row, from "0".
#include <cstdint>
#include <string>

namespace ge::fixture {

constexpr int kPageWidth = 128;
constexpr int kPageHeight = 64;
constexpr int kLineHeight = 12;
constexpr int kLatinWidth = 6;
constexpr int kLatinHeight = 8;
constexpr int kLatinOffsetX = 1;
constexpr int kLatinOffsetY = 2;
constexpr int kLatinAdvance = 8;
constexpr int kSpaceAdvance = 4;
constexpr int kCJKSize = 9;
constexpr int kCJKAdvance = 10;
constexpr char16_t kFirstCJK = 0x4E00;
constexpr int kCJKCount = 8;
constexpr uint32_t kWideId = 0x1F600;
constexpr int kKerningAV = -2;
constexpr int kKerningTo = -1;

constexpr int kCharMapCell = 8;
constexpr int kCharMapColumns = 10;
constexpr int kCharMapRows = 2;
constexpr char kCharMapFirst = '0';

inline const std::string& latinGlyphs() {
    static const std::string glyphs = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    return glyphs;
}

// The opaque colour of a glyph or a character-map cell, by its code.
inline void colourOf(uint32_t code, uint8_t rgb[3]) {
    rgb[0] = static_cast<uint8_t>(55 + (code * 47) % 200);
    rgb[1] = static_cast<uint8_t>(55 + (code * 101) % 200);
    rgb[2] = static_cast<uint8_t>(55 + (code * 163) % 200);
}

}  // namespace ge::fixture
