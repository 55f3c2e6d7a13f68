// Glyph atlases of TrueType fonts: packing into pages, the cache that shares
// atlases between labels, and the purge that drops pages and makes the
// labels rebuild their letters.
#include <gtest/gtest.h>

#include <string>

#include "GlyphReference.h"
#include "TextTestSupport.h"
#include "base/EventCustom.h"
#include "scene/EventDispatcher.h"
#include "base/EventListenerCustom.h"
#include "base/StringUtils.h"
#include "renderer/Texture2D.h"
#include "scene/Scene.h"
#include "text/FontAtlas.h"
#include "text/FontFreeType.h"
#include "text/Label.h"

namespace ge::test {
namespace {

using FontAtlasTest = TextTest;

// Every letter U+0021 to U+007E, Latin-1, Greek and Cyrillic: several
// hundred distinct glyphs.
std::string manyGlyphs() {
    std::u16string text;
    for (char16_t c = 0x21; c <= 0x7E; ++c) text += c;
    for (char16_t c = 0xA1; c <= 0xFF; ++c) text += c;
    for (char16_t c = 0x391; c <= 0x3C9; ++c) text += c;
    for (char16_t c = 0x410; c <= 0x44F; ++c) text += c;
    std::string utf8;
    StringUtils::UTF16ToUTF8(text, utf8);
    return utf8;
}

FontAtlas* ttfAtlas(int size, int outline = 0, bool distanceField = false) {
    return FontAtlasCache::getFontAtlasTTF(TTFConfig(kDejaVuSans, size, GlyphCollection::DYNAMIC, nullptr,
                                                     distanceField, outline));
}

TEST_F(FontAtlasTest, GlyphsArePackedInRowsWithAGapBetweenLetters) {
    FontAtlas* atlas = ttfAtlas(20);
    ASSERT_NE(atlas, nullptr);
    ASSERT_TRUE(atlas->prepareLetterDefinitions(u"HH I"));
    FontLetterDefinition h, space, i;
    ASSERT_TRUE(atlas->getLetterDefinitionForChar(u'H', h));
    ASSERT_TRUE(atlas->getLetterDefinitionForChar(u' ', space));
    ASSERT_TRUE(atlas->getLetterDefinitionForChar(u'I', i));
    EXPECT_EQ(atlas->getLetterCount(), 3u);
    EXPECT_FLOAT_EQ(h.u, 0.0f);
    EXPECT_FLOAT_EQ(h.v, 0.0f);
    // A space: valid with its advance, no image, one column of the page.
    EXPECT_TRUE(space.valid);
    EXPECT_GT(space.xAdvance, 0);
    EXPECT_FLOAT_EQ(space.width, 0.0f);
    EXPECT_FLOAT_EQ(i.u, h.width + 1 + 1);

    // Known letters are not rendered again.
    ASSERT_TRUE(atlas->prepareLetterDefinitions(u"IH"));
    FontLetterDefinition again;
    atlas->getLetterDefinitionForChar(u'I', again);
    EXPECT_FLOAT_EQ(again.u, i.u);
    EXPECT_EQ(atlas->getLetterCount(), 3u);

    // An unknown letter: only valid changes.
    FontLetterDefinition unknown = h;
    EXPECT_FALSE(atlas->getLetterDefinitionForChar(u'Q', unknown));
    EXPECT_FALSE(unknown.valid);
    EXPECT_FLOAT_EQ(unknown.u, h.u);
    FontAtlasCache::releaseFontAtlas(atlas);
}

TEST_F(FontAtlasTest, GlyphImagesArePlacedAsFreeTypeRendersThem) {
    // Read back the page through a label and compare its "g" with FreeType's.
    const GlyphReference reference(kDejaVuSans, 30);
    Scene* scene = runScene();
    Label* label = Label::createWithTTF("g", kDejaVuSans, 30);
    ASSERT_NE(label, nullptr);
    label->setAnchorPoint(Vec2(0, 0));
    label->setPosition(Vec2(5, 10));
    scene->addChild(label);
    pass();
    EXPECT_LE(maxDifference(redChannel(), reference.render("g", 5, 10, kWidth, kHeight, false)), 3);
}

TEST_F(FontAtlasTest, AFullPageStartsANewOneAndTheLabelGetsABatchPerPage) {
    Scene* scene = runScene();
    Label* label = Label::createWithTTF(manyGlyphs(), kDejaVuSans, 40);
    ASSERT_NE(label, nullptr);
    label->setAnchorPoint(Vec2(0, 0));
    scene->addChild(label);
    label->getContentSize();
    FontAtlas* atlas = label->getFontAtlas();
    const size_t pages = atlas->getTextures().size();
    ASSERT_GE(pages, 2u);
    EXPECT_EQ(label->getBatchNodes().size(), pages);
    for (size_t p = 0; p < pages; ++p) {
        Texture2D* page = atlas->getTexture(static_cast<int>(p));
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->getPixelsWide(), FontAtlas::PAGE_SIZE);
        EXPECT_EQ(page->getPixelFormat(), Texture2D::PixelFormat::A8);
    }
    // Every letter lies inside its page.
    std::u16string text;
    StringUtils::UTF8ToUTF16(manyGlyphs(), text);
    for (char16_t c : text) {
        FontLetterDefinition def;
        ASSERT_TRUE(atlas->getLetterDefinitionForChar(c, def));
        EXPECT_LE(def.u + def.width, FontAtlas::PAGE_SIZE);
        EXPECT_LE(def.v + def.height, FontAtlas::PAGE_SIZE + 0.0f);
        EXPECT_LT(def.textureId, static_cast<int>(pages));
    }
}

TEST_F(FontAtlasTest, PurgeDropsThePagesAndLabelsRebuildTheirLetters) {
    Scene* scene = runScene();
    Label* big = Label::createWithTTF(manyGlyphs(), kDejaVuSans, 40);
    Label* shown = Label::createWithTTF("Ab", kDejaVuSans, 40);
    ASSERT_NE(big, nullptr);
    ASSERT_NE(shown, nullptr);
    ASSERT_EQ(big->getFontAtlas(), shown->getFontAtlas());
    big->setVisible(false);
    shown->setAnchorPoint(Vec2(0, 0));
    shown->setPosition(Vec2(2, 2));
    scene->addChild(big);
    scene->addChild(shown);
    big->getContentSize();
    pass();
    const std::vector<int> before = redChannel();
    FontAtlas* atlas = shown->getFontAtlas();
    ASSERT_GE(atlas->getTextures().size(), 2u);

    int events = 0;
    auto* listener = director->getEventDispatcher()->addCustomEventListener(
        FontAtlas::EVENT_PURGE_TEXTURES, [&](EventCustom* event) {
            EXPECT_EQ(event->getUserData(), atlas);
            ++events;
        });
    FontAtlasCache::purgeCachedData();
    EXPECT_EQ(events, 1);
    // The labels rebuilt at once: the big text needs its pages again.
    EXPECT_GE(atlas->getTextures().size(), 2u);
    EXPECT_EQ(big->getBatchNodes().size(), atlas->getTextures().size());
    pass();
    EXPECT_LE(maxDifference(redChannel(), before), 2);

    // A single-page atlas is left alone and tells nobody.
    big->removeFromParent();
    Label* small = Label::createWithTTF("x", kDejaVuSans, 9);
    ASSERT_NE(small, nullptr);
    small->getFontAtlas()->purgeTexturesAtlas();
    EXPECT_EQ(events, 1);
    director->getEventDispatcher()->removeEventListener(listener);
}

TEST_F(FontAtlasTest, CacheSharesAtlasesByFileSizeAndOutline) {
    FontAtlas* a = ttfAtlas(20);
    // The glyph collection is not part of the key.
    FontAtlas* b = FontAtlasCache::getFontAtlasTTF(TTFConfig(kDejaVuSans, 20, GlyphCollection::NEHE));
    FontAtlas* otherSize = ttfAtlas(21);
    FontAtlas* outlined = ttfAtlas(20, 1);
    // With the distance field every size shares the atlas made at size 50.
    FontAtlas* df1 = ttfAtlas(12, 0, true);
    FontAtlas* df2 = ttfAtlas(30, 0, true);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, otherSize);
    EXPECT_NE(a, outlined);
    EXPECT_EQ(df1, df2);
    EXPECT_NE(df1, a);
    EXPECT_EQ(FontAtlasCache::getCachedAtlasCount(), 4u);

    EXPECT_EQ(FontAtlasCache::generateFontName("f.ttf", 20, GlyphCollection::ASCII, true), "f.ttf_ASCII_df20");
    EXPECT_EQ(FontAtlasCache::generateFontName("f.ttf", 7, GlyphCollection::NEHE, false), "f.ttf_NEHE_7");

    // The last release removes the entry; the next get builds a new atlas.
    EXPECT_TRUE(FontAtlasCache::releaseFontAtlas(b));
    EXPECT_EQ(FontAtlasCache::getCachedAtlasCount(), 4u);
    EXPECT_TRUE(FontAtlasCache::releaseFontAtlas(a));
    EXPECT_EQ(FontAtlasCache::getCachedAtlasCount(), 3u);
    EXPECT_FALSE(FontAtlasCache::releaseFontAtlas(nullptr));
    for (FontAtlas* atlas : {otherSize, outlined, df1, df2}) FontAtlasCache::releaseFontAtlas(atlas);
    EXPECT_EQ(FontAtlasCache::getCachedAtlasCount(), 0u);
}

TEST_F(FontAtlasTest, GlyphCollectionsArePreRendered) {
    const struct {
        GlyphCollection glyphs;
        const char* custom;
        size_t letters;
    } cases[] = {
        {GlyphCollection::DYNAMIC, nullptr, 0},
        {GlyphCollection::NEHE, nullptr, 95},
        {GlyphCollection::ASCII, nullptr, 189},
        {GlyphCollection::CUSTOM, "abcab", 3},
        {GlyphCollection::CUSTOM, nullptr, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.glyphs));
        FontAtlas* atlas =
            FontAtlasCache::getFontAtlasTTF(TTFConfig(kDejaVuSans, 11, c.glyphs, c.custom));
        ASSERT_NE(atlas, nullptr);
        EXPECT_EQ(atlas->getLetterCount(), c.letters);
        FontAtlasCache::releaseFontAtlas(atlas);
    }
    EXPECT_EQ(std::string(Font::glyphsAscii()).size(), 283u);
}

TEST_F(FontAtlasTest, FontFilesAreReadOncePerPath) {
    EXPECT_EQ(FontFreeType::getCachedFileCount(), 0u);
    FontFreeType* a = FontFreeType::create(kDejaVuSans, 10, GlyphCollection::DYNAMIC, nullptr);
    FontFreeType* b = FontFreeType::create(kDejaVuSans, 20, GlyphCollection::DYNAMIC, nullptr);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(FontFreeType::getCachedFileCount(), 1u);
    a->release();
    EXPECT_EQ(FontFreeType::getCachedFileCount(), 1u);
    b->release();
    EXPECT_EQ(FontFreeType::getCachedFileCount(), 0u);
    EXPECT_EQ(FontFreeType::create("/no/such.ttf", 10, GlyphCollection::DYNAMIC, nullptr), nullptr);
    EXPECT_EQ(FontFreeType::getCachedFileCount(), 0u);
}

TEST_F(FontAtlasTest, KerningArrays) {
    FontFreeType* sans = FontFreeType::create(kDejaVuSans, 20, GlyphCollection::DYNAMIC, nullptr);
    FontFreeType* mono = FontFreeType::create(kDejaVuSansMono, 20, GlyphCollection::DYNAMIC, nullptr);
    ASSERT_NE(sans, nullptr);
    ASSERT_NE(mono, nullptr);
    const GlyphReference reference(kDejaVuSans, 20);

    int count = -1;
    int* one = sans->getHorizontalKerningForTextUTF16(u"A", count);
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(one[0], 0);
    delete[] one;

    // The pair (i - 1, i) sits at index i.
    int* pairs = sans->getHorizontalKerningForTextUTF16(u"AVTo", count);
    ASSERT_EQ(count, 4);
    EXPECT_EQ(pairs[0], 0);
    EXPECT_EQ(pairs[1], reference.kerning('A', 'V'));
    EXPECT_EQ(pairs[2], reference.kerning('V', 'T'));
    EXPECT_EQ(pairs[3], reference.kerning('T', 'o'));
    delete[] pairs;

    int* none = mono->getHorizontalKerningForTextUTF16(u"AVTo", count);
    ASSERT_NE(none, nullptr);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(none[i], 0);
    delete[] none;
    EXPECT_EQ(sans->getHorizontalKerningForTextUTF16(u"", count), nullptr);
    sans->release();
    mono->release();
}

TEST_F(FontAtlasTest, OutlineAndDistanceFieldGlyphs) {
    FontFreeType* plain = FontFreeType::create(kDejaVuSans, 20, GlyphCollection::DYNAMIC, nullptr);
    FontFreeType* outlined = FontFreeType::create(kDejaVuSans, 20, GlyphCollection::DYNAMIC, nullptr, false, 2);
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(outlined, nullptr);
    long w = 0, h = 0, ow = 0, oh = 0;
    Rect rect, outlineRect;
    int advance = 0, outlineAdvance = 0;
    ASSERT_NE(plain->getGlyphBitmap(u'H', w, h, rect, advance), nullptr);
    ASSERT_NE(outlined->getGlyphBitmap(u'H', ow, oh, outlineRect, outlineAdvance), nullptr);
    EXPECT_EQ(outlineAdvance, advance + 4);
    // The stroke grows the image by about the outline on every side.
    EXPECT_NEAR(ow, w + 4, 1);
    EXPECT_NEAR(oh, h + 4, 1);

    // A space has no image but its advance.
    EXPECT_EQ(plain->getGlyphBitmap(u' ', w, h, rect, advance), nullptr);
    EXPECT_GT(advance, 0);
    // A character the face lacks has neither.
    EXPECT_EQ(plain->getGlyphBitmap(u'\uE000', w, h, rect, advance), nullptr);
    EXPECT_EQ(advance, 0);
    plain->release();
    outlined->release();

    // A distance-field glyph of w x h pixels takes (w + 6) x (h + 6) in its
    // page, the whole map, placed the margin of 3 left of and above the
    // glyph; the next letter follows one column after it.
    FontAtlas* atlas = ttfAtlas(20, 0, true);
    ASSERT_TRUE(atlas->prepareLetterDefinitions(u"HIl"));
    auto* font = static_cast<FontFreeType*>(atlas->getFont());
    FontLetterDefinition previous;
    int widerThanMetrics = 0;
    for (char16_t c : std::u16string(u"HIl")) {
        SCOPED_TRACE(static_cast<char>(c));
        ASSERT_NE(font->getGlyphBitmap(c, w, h, rect, advance), nullptr);
        if (w > rect.size.width) ++widerThanMetrics;
        FontLetterDefinition def;
        ASSERT_TRUE(atlas->getLetterDefinitionForChar(c, def));
        EXPECT_FLOAT_EQ(def.width, static_cast<float>(w + 6));
        EXPECT_FLOAT_EQ(def.height, static_cast<float>(h + 6));
        EXPECT_FLOAT_EQ(def.offsetX, rect.origin.x - 3);
        if (c != u'H') {
            EXPECT_FLOAT_EQ(def.u, previous.u + previous.width + 1);
        }
        previous = def;
    }
    // Unhinted bitmaps may be wider than the glyph's metrics: the map's width
    // comes from the bitmap.
    EXPECT_GT(widerThanMetrics, 0);
    FontAtlasCache::releaseFontAtlas(atlas);
}

TEST_F(FontAtlasTest, GlyphsLargerThanAPageAreRefused) {
    // At 900 pixels an "M" is wider than a 512-pixel page.
    FontAtlas* atlas = ttfAtlas(900);
    ASSERT_NE(atlas, nullptr);
    ASSERT_TRUE(atlas->prepareLetterDefinitions(u"M."));
    FontLetterDefinition m, dot;
    ASSERT_TRUE(atlas->getLetterDefinitionForChar(u'M', m));
    EXPECT_FLOAT_EQ(m.width, 0.0f);
    EXPECT_GT(m.xAdvance, 0);
    ASSERT_TRUE(atlas->getLetterDefinitionForChar(u'.', dot));
    EXPECT_GT(dot.width, 0.0f);
    FontAtlasCache::releaseFontAtlas(atlas);
}

}  // namespace
}  // namespace ge::test
