// Character maps: the font over a grid-cut image (from a property list, a
// file or a texture) and the atlas label with one quad per byte.
#include <gtest/gtest.h>

#include <string>

#include "FixtureFont.h"
#include "TextTestSupport.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureAtlas.h"
#include "renderer/TextureCache.h"
#include "scene/Scene.h"
#include "text/FontAtlas.h"
#include "text/FontCharMap.h"
#include "text/Label.h"
#include "text/LabelAtlas.h"

namespace ge::test {
namespace {

using CharMapTest = TextTest;

const std::string kCharMapImage = std::string(GE_TEXT_FIXTURES_DIR) + "/charmap.png";
const std::string kCharMapPlist = std::string(GE_TEXT_FIXTURES_DIR) + "/charmap.plist";

// Whether the cell of `code` fills the square of side `cell` at (x, y).
bool cellAt(const std::vector<uint8_t>& pixels, int w, char code, int x, int y, int cell) {
    uint8_t rgb[3];
    fixture::colourOf(static_cast<uint32_t>(code), rgb);
    for (int py = y; py < y + cell; ++py) {
        for (int px = x; px < x + cell; ++px) {
            const uint8_t* p = &pixels[static_cast<size_t>((py * w + px) * 4)];
            if (p[0] != rgb[0] || p[1] != rgb[1] || p[2] != rgb[2]) return false;
        }
    }
    return true;
}

TEST_F(CharMapTest, LabelsFromEveryKindOfCharacterMapDrawTheCells) {
    Scene* scene = runScene();
    Texture2D* texture = director->getTextureCache()->addImage(kCharMapImage);
    ASSERT_NE(texture, nullptr);
    const struct {
        const char* name;
        bool (*set)(Label*, Texture2D*);
    } kinds[] = {
        {"property list", [](Label* l, Texture2D*) { return l->setCharMap(kCharMapPlist); }},
        {"file", [](Label* l, Texture2D*) { return l->setCharMap(kCharMapImage, 8, 8, '0'); }},
        {"texture", [](Label* l, Texture2D* t) { return l->setCharMap(t, 8, 8, '0'); }},
    };
    for (const auto& kind : kinds) {
        SCOPED_TRACE(kind.name);
        Label* label = Label::create();
        ASSERT_TRUE(kind.set(label, texture));
        EXPECT_EQ(label->getLabelType(), Label::LabelType::CHARMAP);
        label->setString("09:C");
        label->setAnchorPoint(Vec2(0, 0));
        label->setPosition(Vec2(4, 6));
        scene->addChild(label);
        pass();
        const std::vector<uint8_t> pixels = readAll();
        EXPECT_TRUE(label->getContentSize().equals(Size(32, 8)));
        int x = 4;
        for (char c : std::string("09:C")) {
            EXPECT_TRUE(cellAt(pixels, kWidth, c, x, 6, 8)) << c;
            x += 8;
        }
        label->removeFromParent();
        drainPool();
    }
}

TEST_F(CharMapTest, AtlasCoversTheWholeCellsOnly) {
    Texture2D* texture = director->getTextureCache()->addImage(kCharMapImage);
    ASSERT_NE(texture, nullptr);
    // 80 x 16 points in cells of 30 x 8: two columns, two rows.
    FontCharMap* font = FontCharMap::create(texture, 30, 8, 'a');
    FontAtlas* atlas = font->createFontAtlas();
    ASSERT_NE(atlas, nullptr);
    EXPECT_EQ(atlas->getLetterCount(), 4u);
    EXPECT_FLOAT_EQ(atlas->getLineHeight(), 8.0f);
    FontLetterDefinition d;
    ASSERT_TRUE(atlas->getLetterDefinitionForChar(u'd', d));
    EXPECT_FLOAT_EQ(d.u, 30);
    EXPECT_FLOAT_EQ(d.v, 8);
    EXPECT_EQ(d.xAdvance, 30);
    int count = 0;
    int* kerning = font->getHorizontalKerningForTextUTF16(u"abc", count);
    ASSERT_EQ(count, 3);
    EXPECT_EQ(kerning[0] + kerning[1] + kerning[2], 0);
    delete[] kerning;
    atlas->release();

    // A cell size of 0 gives no atlas, and the label that asked resets.
    EXPECT_EQ(FontCharMap::create(texture, 0, 8, 'a')->createFontAtlas(), nullptr);
    Label* label = Label::create();
    EXPECT_FALSE(label->setCharMap(texture, 8, 0, '0'));
    EXPECT_EQ(label->getLabelType(), Label::LabelType::STRING_TEXTURE);
    EXPECT_FALSE(label->setCharMap("/no/such/map.png", 8, 8, '0'));
}

TEST_F(CharMapTest, AtlasLabelsDrawOneCellPerByte) {
    Scene* scene = runScene();
    Texture2D* texture = director->getTextureCache()->addImage(kCharMapImage);
    texture->setAliasTexParameters();
    LabelAtlas* label = LabelAtlas::create();
    ASSERT_TRUE(label->initWithString("12", texture, 8, 8, '0'));
    EXPECT_EQ(label->getDescription(), "<LabelAtlas | Tag = -1, Label = '12'>");
    label->setPosition(Vec2(3, 5));
    scene->addChild(label);

    // A longer string grows the atlas.
    label->setString("9:A0B");
    EXPECT_EQ(label->getTextureAtlas()->getTotalQuads(), 5);
    EXPECT_TRUE(label->getContentSize().equals(Size(40, 8)));
    pass();
    const std::vector<uint8_t> pixels = readAll();
    int x = 3;
    for (char c : std::string("9:A0B")) {
        EXPECT_TRUE(cellAt(pixels, kWidth, c, x, 5, 8)) << c;
        x += 8;
    }

    // A shorter string draws only its own cells.
    label->setString("0");
    EXPECT_EQ(label->getQuadsToDraw(), 1);
    pass();
    EXPECT_FALSE(cellAt(readAll(), kWidth, ':', 11, 5, 8));
}

TEST_F(CharMapTest, AtlasLabelTextureCoordinates) {
    Texture2D* texture = director->getTextureCache()->addImage(kCharMapImage);
    ASSERT_NE(texture, nullptr);
    LabelAtlas* label = LabelAtlas::create();
    ASSERT_TRUE(label->initWithString("0;\xC3\xA9/", texture, 8, 8, '0'));
    const V3F_C4B_T2F_Quad* quads = label->getTextureAtlas()->getQuads();
    // "0": the first cell; ";": the second row's second cell.
    EXPECT_FLOAT_EQ(quads[0].tl.texCoords.u, 0.0f);
    EXPECT_FLOAT_EQ(quads[0].tr.texCoords.u, 8.0f / 80);
    EXPECT_FLOAT_EQ(quads[1].tl.texCoords.u, 8.0f / 80);
    EXPECT_FLOAT_EQ(quads[1].tl.texCoords.v, 0.5f);
    // A two-byte character takes two cells.
    EXPECT_EQ(label->getTextureAtlas()->getTotalQuads(), 5);
    // Below the first character the index wraps around: 256 - 1 = 255 is
    // cell 5 of row 25.
    EXPECT_FLOAT_EQ(quads[4].tl.texCoords.u, 5 * 8.0f / 80);
    EXPECT_FLOAT_EQ(quads[4].tl.texCoords.v, 25 * 8.0f / 16);

    // Too long for any atlas: refused, the old text stays.
    label->setString(std::string(static_cast<size_t>(TextureAtlas::kMaxCapacity) + 1, '0'));
    EXPECT_EQ(label->getString().size(), 5u);
    LabelAtlas* zero = LabelAtlas::create();
    EXPECT_FALSE(zero->initWithString("1", texture, 0, 8, '0'));
}

}  // namespace
}  // namespace ge::test
