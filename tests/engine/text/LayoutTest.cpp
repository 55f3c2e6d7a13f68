// The layout of atlas labels, with the fixture bitmap font (line height
// 12; Latin letters 6 x 8 drawn 1 right of the pen and 2 below the line
// top, advance 8; space advance 4; CJK letters 9 x 9, advance 10): letter
// placement, word wrapping, alignment and what does not fit.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FixtureFont.h"
#include "TextTestSupport.h"
#include "base/StringUtils.h"
#include "text/Label.h"

namespace ge::test {
namespace {

using LayoutTest = TextTest;

const std::string kFont = std::string(GE_TEXT_FIXTURES_DIR) + "/fixture.fnt";

// A label that shows its laid-out text and letter positions.
class LayoutProbe : public Label {
public:
    // Returns null when the font file can't be set. The probe is autoreleased before that check,
    // so the early return leaks nothing, and callers don't own the result.
    static LayoutProbe* create(const std::string& text, unsigned width, unsigned height, TextHAlignment h,
                               TextVAlignment v) {
        auto* probe = new LayoutProbe(h, v);
        probe->autorelease();
        if (!probe->setBMFontFilePath(kFont)) return nullptr;
        probe->setDimensions(width, height);
        probe->setString(text);
        // The size is discarded; the call is here to bring the layout up to date, because the
        // accessors below read the label's fields directly and would not trigger it.
        probe->getContentSize();
        return probe;
    }

    std::string laidOut() const {
        std::string utf8;
        StringUtils::UTF16ToUTF8(_currentUTF16String, utf8);
        return utf8;
    }
    // Counts line feeds as well as letters. It is the bound for at(), which indexes without a
    // check.
    int placed() const { return _limitShowCount; }
    // Top-left corner of letter i of the laid-out text.
    Vec2 at(int i) const { return _lettersInfo[static_cast<size_t>(i)].position; }

private:
    LayoutProbe(TextHAlignment h, TextVAlignment v) : Label(nullptr, h, v) {}
};

// Keep these above kCases: globals in one source file are initialised in order, and the table
// joins these strings while it is built. Each is three bytes of UTF-8 but one index in the
// laid-out text.
const std::string kCJK0 = "\xE4\xB8\x80";  // U+4E00
const std::string kCJK1 = "\xE4\xB8\x81";
const std::string kCJK2 = "\xE4\xB8\x82";
const std::string kCJK3 = "\xE4\xB8\x83";

// The expected top-left corner of one letter, with y measured up from the bottom of the label. The
// index also counts line feeds and letters the font lacks, so B in "A?B" is 2.
struct LetterAt {
    int index;  // in the laid-out text
    float x, y;
};

struct LayoutCase {
    const char* name;
    std::string text;
    // 0 leaves that direction unconstrained.
    unsigned width, height;
    TextHAlignment h;
    TextVAlignment v;
    std::string laidOut;
    // The content size can exceed the width asked for: "ABCDE" is one unbreakable word, so a width
    // of 20 still gives 5 * 8 = 40.
    Size size;
    std::vector<LetterAt> letters;
};

const TextHAlignment L = TextHAlignment::LEFT, C = TextHAlignment::CENTER, R = TextHAlignment::RIGHT;
const TextVAlignment T = TextVAlignment::TOP, M = TextVAlignment::CENTER, B = TextVAlignment::BOTTOM;

// A Latin letter's y is its line top minus 2: two lines give 24 - 2 = 22 and 12 - 2 = 10.
// Horizontal alignment measures a line to the right edge of its last image, not to its advance:
// "AB" ends at 9 + 6 = 15, so a width of 40 leaves 25, giving x = 25 + 1 = 26 at the right and
// 12.5 + 1 = 13.5 in the centre. Vertical centring halves 40 - 12 = 28, so y = 40 - 14 - 2 = 24.
const LayoutCase kCases[] = {
    {"one line", "AB", 0, 0, L, T, "AB", Size(16, 12), {{0, 1, 10}, {1, 9, 10}}},
    {"two lines", "AB\nC", 0, 0, L, T, "AB\nC", Size(16, 24), {{0, 1, 22}, {3, 1, 10}}},
    {"a space advances 4", "A B", 0, 0, L, T, "A B", Size(20, 12), {{2, 13, 10}}},
    {"a missing letter takes no room", "A?B", 0, 0, L, T, "A?B", Size(16, 12), {{2, 9, 10}}},
    {"kerning moves the second letter", "AV", 0, 0, L, T, "AV", Size(14, 12), {{1, 7, 10}}},
    // Wrapping at a width of 20.
    {"two words break after the first", "AB CD", 20, 0, L, T, "AB\nCD", Size(20, 24), {{3, 1, 10}, {4, 9, 10}}},
    {"a first word wider than the line stays", "ABCDE", 20, 0, L, T, "ABCDE", Size(40, 12), {{4, 33, 10}}},
    {"a missing letter leaves the wrapped text", "AB?CD EF", 20, 0, L, T, "ABCD\nEF", Size(32, 24), {}},
    {"CJK breaks between any two letters", kCJK0 + kCJK1 + kCJK2 + kCJK3, 25, 0, L, T,
     kCJK0 + kCJK1 + "\n" + kCJK2 + kCJK3, Size(25, 24), {{3, 0, 12}, {4, 10, 12}}},
    {"Latin after CJK starts a word", kCJK0 + kCJK1 + "AB", 25, 0, L, T, kCJK0 + kCJK1 + "\nAB", Size(25, 24),
     {{3, 1, 10}}},
    {"a CJK letter wider than the line keeps a line", kCJK0 + kCJK1, 5, 0, L, T,
     kCJK0 + "\n" + kCJK1 + "\n", Size(10, 24), {{0, 0, 24}, {2, 0, 12}}},
    // Alignment.
    {"centred in a width", "AB", 40, 0, C, T, "AB", Size(40, 12), {{0, 13.5f, 10}, {1, 21.5f, 10}}},
    {"right in a width", "AB", 40, 0, R, T, "AB", Size(40, 12), {{0, 26, 10}}},
    {"each line right by its own free width", "A\nBC", 0, 0, R, T, "A\nBC", Size(16, 24),
     {{0, 10, 22}, {2, 2, 10}, {3, 10, 10}}},
    {"top of a taller box", "A", 0, 40, L, T, "A", Size(8, 40), {{0, 1, 38}}},
    {"middle of a taller box", "A", 0, 40, L, M, "A", Size(8, 40), {{0, 1, 24}}},
    {"bottom of a taller box", "A", 0, 40, L, B, "A", Size(8, 40), {{0, 1, 10}}},
    // What does not fit.
    {"whole lines only", "A\nB\nC", 0, 15, L, T, "A\nB\nC", Size(8, 15), {{0, 1, 13}}},
    {"a box lower than a line", "A\nB", 0, 8, L, T, "A\nB", Size(8, 8), {{0, 1, 6}}},
};

TEST_F(LayoutTest, PlacementWrappingAlignmentAndOverflow) {
    for (const LayoutCase& c : kCases) {
        SCOPED_TRACE(c.name);
        LayoutProbe* label = LayoutProbe::create(c.text, c.width, c.height, c.h, c.v);
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->laidOut(), c.laidOut);
        EXPECT_FLOAT_EQ(label->getContentSize().width, c.size.width);
        EXPECT_FLOAT_EQ(label->getContentSize().height, c.size.height);
        for (const LetterAt& l : c.letters) {
            // Stops the test before at() could read past the placed letters.
            ASSERT_LT(l.index, label->placed());
            EXPECT_FLOAT_EQ(label->at(l.index).x, l.x) << "letter " << l.index;
            EXPECT_FLOAT_EQ(label->at(l.index).y, l.y) << "letter " << l.index;
        }
        // Nothing retains the probe, so it must not be used once the pool is drained.
        drainPool();
    }
}

TEST_F(LayoutTest, TextBelowTheLastLineThatFitsIsNotPlaced) {
    // The first line takes 12 of the 15; a second would need 24.
    LayoutProbe* label = LayoutProbe::create("A\nB\nC", 0, 15, L, T);
    ASSERT_NE(label, nullptr);
    // "A" and the line feed after it; the layout stops there.
    EXPECT_EQ(label->placed(), 2);
    EXPECT_EQ(label->getLetter(2), nullptr);
    EXPECT_NE(label->getLetter(0), nullptr);

    // Right alignment reads only the letters the layout placed.
    LayoutProbe* right = LayoutProbe::create("AB\nCD\nEF", 40, 15, R, T);
    ASSERT_NE(right, nullptr);
    // "AB" ends at 15, so the free width is 40 - 15 = 25, and the letter's own offset adds 1.
    EXPECT_FLOAT_EQ(right->at(0).x, 40 - 15 + 1);
}

}  // namespace
}  // namespace ge::test
