// Bitmap fonts: the text and binary descriptions, their damaged and odd
// lines, the configuration cache, and labels drawn from them pixel-exact.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "FixtureFont.h"
#include "TextTestSupport.h"
#include "scene/Scene.h"
#include "text/BMFontConfiguration.h"
#include "text/FontFNT.h"
#include "text/Label.h"

namespace ge::test {
namespace {

using BitmapFontTest = TextTest;

const std::string kTextFont = std::string(GE_TEXT_FIXTURES_DIR) + "/fixture.fnt";
const std::string kBinaryFont = std::string(GE_TEXT_FIXTURES_DIR) + "/fixture-binary.fnt";

// The name given here is never opened. It only supplies the folder in which a page image is looked
// for. Binary data goes through the same call, also under a .fnt name, so the content alone
// decides how it is read.
BMFontConfiguration* fromText(const std::string& text) {
    return BMFontConfiguration::createWithData(reinterpret_cast<const unsigned char*>(text.data()), text.size(),
                                               "fonts/test.fnt");
}

TEST_F(BitmapFontTest, TextAndBinaryDescriptionsReadTheSame) {
    // Both files go through the same expectations, so a field that only one of the two readers
    // handles correctly fails under that file's trace.
    for (const std::string& file : {kTextFont, kBinaryFont}) {
        SCOPED_TRACE(file);
        BMFontConfiguration* config = BMFontConfiguration::createFromFile(file);
        ASSERT_NE(config, nullptr);
        EXPECT_EQ(config->getCommonHeight(), fixture::kLineHeight);
        // The four paddings are all different, so a reader that takes them in the wrong order is
        // caught.
        EXPECT_EQ(config->getPadding().top, 1);
        EXPECT_EQ(config->getPadding().right, 2);
        EXPECT_EQ(config->getPadding().bottom, 3);
        EXPECT_EQ(config->getPadding().left, 4);
        EXPECT_EQ(config->getAtlasName(), std::string(GE_TEXT_FIXTURES_DIR) + "/fixture.png");
        // The glyph beyond 16 bits is left out.
        EXPECT_EQ(config->getFontDefinitions().size(), fixture::latinGlyphs().size() + 1 + fixture::kCJKCount);
        // The size above cannot tell which glyph was left out. This names it, and shows that the
        // character set agrees with the definitions.
        EXPECT_EQ(config->getCharacterSet()->count(fixture::kWideId), 0u);
        const BMFontDef* a = config->findFontDef('A');
        ASSERT_NE(a, nullptr);
        EXPECT_TRUE(a->rect.equals(Rect(81, 1, 6, 8)));
        EXPECT_EQ(a->xOffset, 1);
        EXPECT_EQ(a->yOffset, 2);
        EXPECT_EQ(a->xAdvance, 8);
        EXPECT_EQ(config->getKerningAmount('A', 'V'), -2);
        EXPECT_EQ(config->getKerningAmount('T', 'o'), -1);
        // Kerning depends on the order of the letters. "A" before "V" is in the table, the reverse
        // is not, and a pair that is not listed gives 0.
        EXPECT_EQ(config->getKerningAmount('V', 'A'), 0);
    }
}

TEST_F(BitmapFontTest, TextLinesAndTheirOddities) {
    // Each row holds a description and what must come out of it: the number of glyphs, the line
    // height and the kerning of "A" before "V". A line is known by its whole first word, or
    // "chars" would add a second glyph. Ids beyond 16 bits are treated in two ways: glyph 70000 is
    // dropped, while a second kerning letter of 65622 is cut to 65622 - 65536 = 86, which is "V".
    const struct {
        const char* name;
        const char* text;
        size_t glyphs;
        int height;
        int kerningAV;
    } cases[] = {
        {"the count line is not a glyph", "chars count=5\nchar id=65 x=1 y=1 width=2 height=2 xadvance=3\n", 1, 0, 0},
        {"carriage returns stay in the line", "common lineHeight=7\r\nchar id=65\r\n", 1, 7, 0},
        {"a glyph without an id is skipped", "char x=1 y=2 width=3\nchar id=66\n", 1, 0, 0},
        {"a pair without a second letter is skipped", "kerning first=65 amount=3\n", 0, 0, 0},
        {"a pair without an amount kerns 0", "kerning first=65 second=86\n", 0, 0, 0},
        {"a second letter beyond 16 bits keeps its low bits", "kerning first=65 second=65622 amount=5\n", 0, 0, 5},
        {"an id beyond 16 bits is ignored", "char id=70000 x=1\nchar id=65\n", 1, 0, 0},
        {"unknown lines are ignored", "hello world\nfoo=bar\n\n", 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BMFontConfiguration* config = fromText(c.text);
        // Even a text without one usable line gives a configuration, just an empty one. Null is
        // kept for data that is empty or a file that cannot be read.
        ASSERT_NE(config, nullptr);
        EXPECT_EQ(config->getFontDefinitions().size(), c.glyphs);
        EXPECT_EQ(config->getCommonHeight(), c.height);
        EXPECT_EQ(config->getKerningAmount('A', 'V'), c.kerningAV);
    }
    // A missing key of a glyph reads as 0.
    BMFontConfiguration* partial = fromText("char id=65 x=3 xadvance=9\n");
    const BMFontDef* a = partial->findFontDef('A');
    ASSERT_NE(a, nullptr);
    EXPECT_TRUE(a->rect.equals(Rect(3, 0, 0, 0)));
    EXPECT_EQ(a->xAdvance, 9);
    EXPECT_EQ(a->yOffset, 0);
    // The page image is found beside the description.
    EXPECT_EQ(fromText("page id=0 file=\"p.png\"\n")->getAtlasName(), "fonts/p.png");
    EXPECT_EQ(fromText(""), nullptr);
    EXPECT_EQ(BMFontConfiguration::createFromFile("/no/such/font.fnt"), nullptr);
}

// A binary description: the header, then each block as type, size, data.
struct BinaryFont {
    std::string bytes = std::string("BMF\x03", 4);
    // Appends one block with its size in little-endian order, so 1000 becomes the bytes E8 03 00
    // 00. The default of UINT32_MAX stands for the true size of the data; other values let a test
    // write a size that does not match. The returned reference allows chaining on a temporary,
    // whose bytes must then be used within the same expression.
    BinaryFont& block(int type, const std::string& data, uint32_t claimed = UINT32_MAX) {
        const uint32_t size = claimed == UINT32_MAX ? static_cast<uint32_t>(data.size()) : claimed;
        bytes += static_cast<char>(type);
        for (int i = 0; i < 4; ++i) bytes += static_cast<char>((size >> (8 * i)) & 0xFF);
        bytes += data;
        return *this;
    }
};

// Builds one glyph record of 20 bytes with the id in the first four, lowest byte first. Width and
// advance are 16-bit fields, but their values fit the low byte and the high byte is already zero.
// Everything else, such as the position and offsets, stays 0.
std::string charRecord(uint32_t id) {
    std::string r(20, '\0');
    for (int i = 0; i < 4; ++i) r[static_cast<size_t>(i)] = static_cast<char>((id >> (8 * i)) & 0xFF);
    r[8] = 4;   // width
    r[16] = 5;  // xadvance
    return r;
}

// Builds one kerning record of 10 bytes: two 32-bit letters and a signed 16-bit amount, all lowest
// byte first. An amount of -2 is stored as FE FF, so a reader has to restore the sign.
std::string kerningRecord(uint32_t first, uint32_t second, int16_t amount) {
    std::string r(10, '\0');
    for (int i = 0; i < 4; ++i) {
        r[static_cast<size_t>(i)] = static_cast<char>((first >> (8 * i)) & 0xFF);
        r[static_cast<size_t>(4 + i)] = static_cast<char>((second >> (8 * i)) & 0xFF);
    }
    r[8] = static_cast<char>(amount & 0xFF);
    r[9] = static_cast<char>((amount >> 8) & 0xFF);
    return r;
}

TEST_F(BitmapFontTest, BinaryBlocksAreReadWithinTheFile) {
    const auto read = [](const std::string& bytes) {
        return BMFontConfiguration::createWithData(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                                                   "f.fnt");
    };
    // A chars block of 39 bytes holds one whole record.
    BMFontConfiguration* oneGlyph = read(BinaryFont().block(4, charRecord('A') + charRecord('B').substr(0, 19)).bytes);
    ASSERT_NE(oneGlyph, nullptr);
    // 39 / 20 leaves one whole record. The 19 bytes after it must be ignored, not completed from
    // beyond the block.
    EXPECT_EQ(oneGlyph->getFontDefinitions().size(), 1u);
    EXPECT_EQ(oneGlyph->findFontDef('A')->xAdvance, 5);

    // A kerning block of 30 bytes holds three pairs.
    BMFontConfiguration* pairs = read(
        BinaryFont().block(5, kerningRecord('A', 'V', -2) + kerningRecord('T', 'o', -1) + kerningRecord('L', 'T', -3))
            .bytes);
    EXPECT_EQ(pairs->getKerningCount(), 3u);
    // This is the last of the three pairs, so the reading has reached the end of the block.
    EXPECT_EQ(pairs->getKerningAmount('L', 'T'), -3);

    // A block that claims more than the file holds ends the reading; what
    // came before stays.
    BMFontConfiguration* cut =
        read(BinaryFont().block(4, charRecord('A')).block(4, charRecord('B'), 1000).bytes);
    // The second block claims 1000 bytes where only 20 follow. It is given up as a whole,
    // including the complete record for "B" that it does contain.
    EXPECT_EQ(cut->getFontDefinitions().size(), 1u);

    // Blocks too short for their fields leave the fields alone.
    BMFontConfiguration* shortBlocks = read(BinaryFont().block(1, "abc").block(2, "x").block(3, "p.png").bytes);
    EXPECT_EQ(shortBlocks->getPadding().top, 0);
    EXPECT_EQ(shortBlocks->getCommonHeight(), 0);
    // The third block is found only if the two short ones are stepped over by their stated size.
    // Its five characters have no terminating zero, so the name has to end with the block. No
    // folder is put in front because "f.fnt" has none.
    EXPECT_EQ(shortBlocks->getAtlasName(), "p.png");

    // Only the magic: no glyphs, no failure.
    EXPECT_EQ(read("BMF")->getFontDefinitions().size(), 0u);
}

TEST_F(BitmapFontTest, ConfigurationsAreReadOncePerNameUntilPurged) {
    const std::filesystem::path file = std::filesystem::path(GE_BINARY_DIR) / "test-home" / "cached.fnt";
    // The stream is a temporary and closes at the end of the statement, so the file is complete
    // before it is read. A stream does not create folders, so test-home has to exist by now.
    std::ofstream(file) << "common lineHeight=5\nchar id=65\n";
    BMFontConfiguration* first = BMFontConfiguration::create(file.string());
    ASSERT_NE(first, nullptr);
    // The purge drops the cache's reference. This one keeps the object valid for the check after
    // it.
    first->retain();
    // The new line height makes a second reading visible: 5 means the cached configuration, 9 a
    // fresh one.
    std::ofstream(file) << "common lineHeight=9\nchar id=65\n";
    EXPECT_EQ(BMFontConfiguration::create(file.string()), first);
    FontFNT::purgeCachedData();
    // The old configuration lives on with its holder; the next read is new.
    EXPECT_EQ(first->getCommonHeight(), 5);
    EXPECT_EQ(BMFontConfiguration::create(file.string())->getCommonHeight(), 9);
    first->release();
    // Clears the entry made by the last read, so the configuration of this temporary file does not
    // stay cached after the test.
    FontFNT::purgeCachedData();
}

// Where a fixture glyph's colour is drawn: bottom-left (x, y) and size.
struct Placed {
    char letter;
    int x, y;
};

// Scans the letter's box and a border of one pixel around it. Each pixel inside must have the
// letter's colour and none in the border may have it. Other colours are accepted in the border,
// since a neighbouring letter may touch the box. The coordinates are not clipped, so the box must
// lie at least one pixel inside the picture. Alpha is not compared.
bool drawnAt(const std::vector<uint8_t>& pixels, int w, const Placed& p, int width, int height) {
    uint8_t rgb[3];
    fixture::colourOf(static_cast<uint32_t>(p.letter), rgb);
    for (int y = p.y - 1; y <= p.y + height; ++y) {
        for (int x = p.x - 1; x <= p.x + width; ++x) {
            const uint8_t* px = &pixels[static_cast<size_t>((y * w + x) * 4)];
            const bool inside = x >= p.x && x < p.x + width && y >= p.y && y < p.y + height;
            const bool match = px[0] == rgb[0] && px[1] == rgb[1] && px[2] == rgb[2];
            if (inside != match) return false;
        }
    }
    return true;
}

TEST_F(BitmapFontTest, LabelsDrawTheGlyphsPixelExact) {
    Scene* scene = runScene();
    for (const std::string& file : {kTextFont, kBinaryFont}) {
        SCOPED_TRACE(file);
        Label* label = Label::create();
        ASSERT_TRUE(label->setBMFontFilePath(file));
        EXPECT_EQ(label->getLabelType(), Label::LabelType::BMFONT);
        label->setString("AB\nVAV");
        label->setAnchorPoint(Vec2(0, 0));
        label->setPosition(Vec2(10, 20));
        scene->addChild(label);
        pass();
        const std::vector<uint8_t> pixels = readAll();
        // Lines of 12: the first line's letters hang 2 below its top at 20 + 24.
        const int line1 = 20 + 24 - 2 - fixture::kLatinHeight;
        // With letters 8 high and lines of 12, the first line's letters start at 20 + 24 - 2 - 8 =
        // 34 and the second line's at 22.
        const int line2 = line1 - fixture::kLineHeight;
        // Each x is the label's 10, plus the advances so far at 8 per letter, plus the glyph's own
        // offset of 1. The second letter is at 10 + 8 + 1 = 19, and the last "V" at 10 + 16 - 2 +
        // 1 = 25, right against the "A" that ends at 24.
        const Placed placed[] = {
            {'A', 11, line1},
            {'B', 19, line1},
            {'V', 11, line2},
            // "V" "A" has no kerning; "A" "V" brings the "V" 2 closer.
            {'A', 19, line2},
            {'V', 25, line2},
        };
        for (const Placed& p : placed) {
            EXPECT_TRUE(drawnAt(pixels, kWidth, p, fixture::kLatinWidth, fixture::kLatinHeight))
                << p.letter << " at " << p.x << ", " << p.y;
        }
        // The wider line sets the width: "VAV" takes 22 with its kerning, "AB" only 16. The height
        // is two lines of 12.
        EXPECT_TRUE(label->getContentSize().equals(Size(8 + 8 - 2 + 8, 24)));
        // The label for the other file is drawn at the same place. If this one stayed in the
        // scene, its letters could hide a fault in the next.
        label->removeFromParent();
        drainPool();
    }
}

TEST_F(BitmapFontTest, ImageOffsetMovesTheLettersAndTheFirstOffsetStays) {
    Label* shifted = Label::create();
    ASSERT_TRUE(shifted->setBMFontFilePath(kTextFont, Vec2(10, 20)));
    FontLetterDefinition a;
    ASSERT_TRUE(shifted->getFontAtlas()->getLetterDefinitionForChar(u'A', a));
    // The offset moves the place in the image from which the letter is taken, here from (81, 1) to
    // (91, 21).
    EXPECT_FLOAT_EQ(a.u, 81 + 10);
    EXPECT_FLOAT_EQ(a.v, 1 + 20);

    Label* other = Label::create();
    ASSERT_TRUE(other->setBMFontFilePath(kTextFont, Vec2::ZERO));
    // The atlas is shared per font file and the offset is not part of what is looked up. The
    // second label asks for no offset but gets the atlas already shifted by (10, 20).
    EXPECT_EQ(other->getFontAtlas(), shifted->getFontAtlas());
}

TEST_F(BitmapFontTest, FailuresResetTheLabelAndEffectsKeepTheFont) {
    Label* label = Label::create();
    label->setString("A");
    EXPECT_FALSE(label->setBMFontFilePath("/no/such/font.fnt"));
    // A failed load leaves a label that is still usable: it falls back to the plain string type
    // and keeps its text, so a later font can be set without setting the string again.
    EXPECT_EQ(label->getLabelType(), Label::LabelType::STRING_TEXTURE);
    EXPECT_EQ(label->getString(), "A");

    ASSERT_TRUE(label->setBMFontFilePath(kTextFont));
    label->enableShadow();
    label->disableEffect();
    // Removing the effects clears the shadow but must not take the label back to another type,
    // which would lose the bitmap font.
    EXPECT_EQ(label->getLabelType(), Label::LabelType::BMFONT);
    EXPECT_FALSE(label->isShadowEnabled());
    // Glow is for TrueType labels only.
    label->enableGlow(Color4B::GREEN);
    EXPECT_EQ(label->getLabelEffectType(), Label::LabelEffect::NORMAL);
}

}  // namespace
}  // namespace ge::test
