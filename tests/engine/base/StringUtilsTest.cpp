/*
 * Checks conversion between UTF-8 and UTF-16, character classification, trimming, searching and
 * printf-style formatting in StringUtils. Most tests walk a table of cases, and SCOPED_TRACE adds
 * the case to a failure message. Both conversions return success as a bool and write through an
 * output argument, but they treat failure differently: UTF8ToUTF16 leaves the output as it was,
 * while UTF16ToUTF8 leaves it empty. The tests share no state, so they can run in any order.
 */
#include "base/StringUtils.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ge {
namespace {

struct Utf8Case {
    const char* name;
    std::string utf8;
    bool ok;
    std::u16string utf16;  // expected output when ok
};

TEST(StringUtilsUTF8ToUTF16, ConvertsOrRejectsAsTheUnicodeStandardDefines) {
    const Utf8Case cases[] = {
        {"ascii", "Hi!", true, u"Hi!"},
        {"two bytes", "\xC3\xA9", true, u"\u00E9"},
        {"three bytes", "\xE2\x82\xAC", true, u"\u20AC"},
        {"highest BMP", "\xEF\xBF\xBF", true, u"\uFFFF"},
        {"supplementary pair", "\xF0\x9F\x98\x80", true, u"\xD83D\xDE00"},
        {"highest code point", "\xF4\x8F\xBF\xBF", true, u"\xDBFF\xDFFF"},
        {"embedded NUL ends the text", std::string("ab\0cd", 5), true, u"ab"},
        {"overlong NUL", "\xC0\x80", false, u""},
        {"overlong three bytes", "\xE0\x80\x80", false, u""},
        {"overlong four bytes", "\xF0\x80\x80\x80", false, u""},
        {"encoded surrogate", "\xED\xA0\x80", false, u""},
        {"above U+10FFFF", "\xF4\x90\x80\x80", false, u""},
        {"lead F5", "\xF5\x80\x80\x80", false, u""},
        {"five-byte sequence", "\xF8\x88\x80\x80\x80", false, u""},
        {"lone continuation", "a\x80", false, u""},
        {"bad trailing byte", "\xC3\x28", false, u""},
        {"cut-off sequence", "\xE2\x82", false, u""},
        {"cut-off after valid text", "ok\xF0\x9F\x98", false, u""},
    };
    for (const Utf8Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The preset text lets a rejected row prove that the output was not touched, and an
        // accepted row prove that old content is replaced, not appended to.
        std::u16string out = u"unchanged";
        EXPECT_EQ(StringUtils::UTF8ToUTF16(c.utf8, out), c.ok);
        EXPECT_EQ(out, c.ok ? c.utf16 : u"unchanged");
    }
}

struct Utf16Case {
    const char* name;
    std::u16string utf16;
    bool ok;
    std::string utf8;  // expected output; empty on failure
};

TEST(StringUtilsUTF16ToUTF8, ConvertsHandlesByteOrderAndRejectsBrokenSurrogates) {
    // A leading FFFE is the byte-order mark read in the wrong byte order, so every following unit
    // has its bytes swapped: 6100 becomes 0061, the letter a, and AC20 becomes 20AC, the euro
    // sign. The mark itself is not part of the output in either order.
    const Utf16Case cases[] = {
        {"ascii", u"Hi!", true, "Hi!"},
        {"one to four bytes", u"a\u00E9\u20AC\xD83D\xDE00", true, "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"},
        {"byte-order mark dropped", u"\uFEFFab", true, "ab"},
        {"byte-order mark only", u"\uFEFF", true, ""},
        {"byte-swapped text", u"\xFFFE\x6100\xAC20", true, "a\xE2\x82\xAC"},
        {"lone low surrogate", u"\xDC00", false, ""},
        {"high surrogate at the end", u"a\xD83D", false, ""},
        {"high surrogate before a letter", u"\xD83Dx", false, ""},
    };
    for (const Utf16Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Failing rows expect an empty string, so this text must be gone even when the conversion
        // returns false.
        std::string out = "stale";
        EXPECT_EQ(StringUtils::UTF16ToUTF8(c.utf16, out), c.ok);
        EXPECT_EQ(out, c.utf8);
    }
}

TEST(StringUtilsUTF, EmptyInputClearsOutputAndMixedTextRoundTrips) {
    std::u16string u16 = u"old";
    std::string u8 = "old";
    // Empty input counts as success and still has to overwrite what the output held before.
    EXPECT_TRUE(StringUtils::UTF8ToUTF16("", u16));
    EXPECT_TRUE(u16.empty());
    EXPECT_TRUE(StringUtils::UTF16ToUTF8(u"", u8));
    EXPECT_TRUE(u8.empty());

    const std::string text = "Zo\xC3\xAB \xE4\xB8\xAD\xE6\x96\x87 \xF0\x9F\x98\x80 end";
    ASSERT_TRUE(StringUtils::UTF8ToUTF16(text, u16));
    // Counted in UTF-16 units: four for the first word and its space, two ideographs, a space, two
    // for the surrogate pair, and four for the space and the last word.
    EXPECT_EQ(u16.size(), 13u);
    ASSERT_TRUE(StringUtils::UTF16ToUTF8(u16, u8));
    EXPECT_EQ(u8, text);
}

TEST(StringUtilsClassification, SpacesAndCJKRangesHaveExactBounds) {
    // Values sit on both sides of the range edges, so a bound moved by one fails a row: 9FBF is
    // still CJK and 9FC0 is not. The two properties are independent, as U+3000 has both.
    // Zero-width space U+200B has neither.
    const struct {
        char16_t ch;
        bool space;
        bool cjk;
    } cases[] = {
        {0x0008, false, false}, {0x0009, true, false},  {0x000D, true, false},  {0x000E, false, false},
        {0x0020, true, false},  {0x0085, true, false},  {0x00A0, true, false},  {0x1680, true, false},
        {0x2000, true, false},  {0x200A, true, false},  {0x200B, false, false}, {0x2028, true, false},
        {0x2029, true, false},  {0x202F, true, false},  {0x205F, true, false},  {'a', false, false},
        {0x2E7F, false, false}, {0x2E80, false, true},  {0x2FDF, false, true},  {0x2FE0, false, false},
        {0x2FF0, false, true},  {0x3000, true, true},   {0x4E2D, false, true},  {0x9FBF, false, true},
        {0x9FC0, false, false}, {0xABFF, false, false}, {0xAC00, false, true},  {0xD7AF, false, true},
        {0xD7B0, false, false}, {0xF900, false, true},  {0xFAFF, false, true},  {0xFB00, false, false},
        {0xFE2F, false, false}, {0xFE30, false, true},  {0xFE4F, false, true},  {0xFE50, false, false},
    };
    for (const auto& c : cases) {
        // The cast makes the message show the code as a hexadecimal number instead of relying on
        // how a char16_t is streamed.
        SCOPED_TRACE(testing::Message() << std::hex << "U+" << static_cast<unsigned>(c.ch));
        EXPECT_EQ(StringUtils::isUnicodeSpace(c.ch), c.space);
        EXPECT_EQ(StringUtils::isCJKUnicode(c.ch), c.cjk);
    }
}

TEST(StringUtilsVectors, TrimDropsOnlyTheTrailingRunOfSpaces) {
    using V = std::vector<char16_t>;
    // Spaces between letters stay, and a vector of nothing but spaces becomes empty. U+200B is not
    // classed as a space, so it stops the trimming.
    const struct {
        V in;
        V out;
    } cases[] = {
        {{}, {}},
        {{'a', 'b'}, {'a', 'b'}},
        {{'a', ' ', 'b', ' ', 0x3000, 0x00A0}, {'a', ' ', 'b'}},
        {{'a', 0x200B}, {'a', 0x200B}},
        {{' ', '\t', 0x3000}, {}},
    };
    for (const auto& c : cases) {
        V v = c.in;
        StringUtils::trimUTF16Vector(v);
        EXPECT_EQ(v, c.out);
    }
}

TEST(StringUtilsVectors, IndexOfLastNotChar) {
    using V = std::vector<char16_t>;
    // -1 stands for both an empty vector and one that holds nothing but the given character.
    // Otherwise the result is a zero-based index: in x, y, x the last x is skipped and y at 1 is
    // the answer.
    EXPECT_EQ(StringUtils::getIndexOfLastNotChar16(V{}, ' '), -1);
    EXPECT_EQ(StringUtils::getIndexOfLastNotChar16(V{' ', ' '}, ' '), -1);
    EXPECT_EQ(StringUtils::getIndexOfLastNotChar16(V{'a', ' ', ' '}, ' '), 0);
    EXPECT_EQ(StringUtils::getIndexOfLastNotChar16(V{' ', 'a', 'b'}, ' '), 2);
    EXPECT_EQ(StringUtils::getIndexOfLastNotChar16(V{'x', 'y', 'x'}, 'x'), 1);
}

TEST(StringUtilsFormat, FormatsAndCutsLongOutputAtTheBufferLimit) {
    EXPECT_EQ(StringUtils::format("%s-%03d-%.2f", "tile", 7, 1.5), "tile-007-1.50");
    EXPECT_EQ(StringUtils::format("%s", ""), "");

    // 102399 is 100 * 1024 - 1, the longest result that comes back whole.
    const std::string fits(102399, 'x');
    EXPECT_EQ(StringUtils::format("%s", fits.c_str()), fits);

    const std::string tooLong(150000, 'y');
    const std::string cut = StringUtils::format("<%s>", tooLong.c_str());
    // The full text would have 150002 characters. The cut keeps the opening bracket and 102398
    // letters, so the closing bracket is lost, and the search from index 1 confirms that nothing
    // else slipped in.
    ASSERT_EQ(cut.size(), 102399u);
    EXPECT_EQ(cut.front(), '<');
    EXPECT_EQ(cut.find_first_not_of('y', 1), std::string::npos);
}

}  // namespace
}  // namespace ge
