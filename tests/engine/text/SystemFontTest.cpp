// System-font text: the device's bitmaps (alignment codes, stroke margin,
// vertical start, fonts by file, by family and the fallback), text
// textures and system-font labels on the offscreen surface.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "TextTestSupport.h"
#include "platform/Device.h"
#include "files/FileUtils.h"
#include "renderer/Texture2D.h"
#include "scene/Scene.h"
#include "sprites/Sprite.h"
#include "renderer/FontDefinition.h"
#include "text/Label.h"

namespace ge::test {
namespace {

using SystemFontTest = TextTest;

// Builds the font settings that the tests start from. Fields other than these three keep their
// defaults, so a test that needs a stroke, a fill colour or an alignment sets it on the returned
// copy. Zero dimensions leave the bitmap to take its size from the text.
FontDefinition definition(const std::string& font, int size, const Size& dimensions = Size::ZERO) {
    FontDefinition def;
    def.fontName = font;
    def.fontSize = size;
    def.dimensions = dimensions;
    return def;
}

// What one call to the device returned, with the ink box measured from it. The size stays 0 and
// the box stays -1 when the device returns no data; the box also stays -1 when no pixel is opaque
// enough.
struct Bitmap {
    Data data;
    int width = 0;
    int height = 0;
    bool premultiplied = false;

    // The ink's bounding box (alpha above 64), rows counted from the top.
    int left = -1, top = -1, right = -1, bottom = -1;
};

// Asks the device for the bitmap, then scans the alpha byte of each pixel for the ink box. Pixels
// are 4 bytes with alpha last, in rows without padding: at width 200, the alpha of column 3 in row
// 2 is byte (2 * 200 + 3) * 4 + 3 = 1615.
Bitmap render(const char* text, const FontDefinition& def, Device::TextAlign align) {
    Bitmap b;
    b.data = Device::getTextureDataForText(text, def, align, b.width, b.height, b.premultiplied);
    for (int y = 0; y < b.height && !b.data.isNull(); ++y) {
        for (int x = 0; x < b.width; ++x) {
            if (b.data.getBytes()[(y * b.width + x) * 4 + 3] <= 64) continue;
            // Rows are visited from the top down, so the first inked row is the top and the latest
            // one the bottom. Columns start again on each row and need a real minimum and maximum.
            if (b.top < 0) b.top = y;
            b.bottom = y;
            if (b.left < 0 || x < b.left) b.left = x;
            if (x > b.right) b.right = x;
        }
    }
    return b;
}

// Compares ink positions relative to the top-left rendering instead of with fixed coordinates. The
// gap between the text box and the ink inside it depends on the glyphs, and it cancels out because
// every case draws the same word.
TEST_F(SystemFontTest, AlignmentCodesPlaceTheTextInTheBitmap) {
    const FontDefinition def = definition("DejaVu Sans", 20, Size(200, 100));
    const Size measured = Device::measureText("Hello", "DejaVu Sans", 20, Size::ZERO);
    ASSERT_GT(measured.width, 0.0f);
    // The space left over in the 200 x 100 box once the text is placed. Centred codes shift the
    // text by half of it, codes for the far edge by all of it.
    const int freeW = 200 - static_cast<int>(measured.width);
    const int freeH = 100 - static_cast<int>(measured.height);
    const Bitmap topLeft = render("Hello", def, Device::TextAlign::TOP_LEFT);
    ASSERT_FALSE(topLeft.data.isNull());

    // The halves are integer divisions: a free height of 77 would give a shift of 38.
    const struct {
        Device::TextAlign align;
        int down;   // the text box's start below the top
        int right;  // the text's start right of the left edge
    } cases[] = {
        {Device::TextAlign::TOP_LEFT, 0, 0},
        {Device::TextAlign::TOP, 0, freeW / 2},
        {Device::TextAlign::TOP_RIGHT, 0, freeW},
        {Device::TextAlign::LEFT, freeH / 2, 0},
        {Device::TextAlign::CENTER, freeH / 2, freeW / 2},
        {Device::TextAlign::RIGHT, freeH / 2, freeW},
        {Device::TextAlign::BOTTOM_LEFT, freeH, 0},
        {Device::TextAlign::BOTTOM, freeH, freeW / 2},
        {Device::TextAlign::BOTTOM_RIGHT, freeH, freeW},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.align));
        const Bitmap b = render("Hello", def, c.align);
        EXPECT_EQ(b.width, 200);
        EXPECT_EQ(b.height, 100);
        EXPECT_TRUE(b.premultiplied);
        EXPECT_EQ(b.data.getSize(), 200 * 100 * 4);
        // Rows must match exactly, but columns may be one pixel off, since half of an odd free
        // width is not a whole pixel.
        EXPECT_EQ(b.top, topLeft.top + c.down);
        EXPECT_NEAR(b.left, topLeft.left + c.right, 1);
    }
}

// Width and height are settled separately: each is the larger of the requested dimension and the
// text's, and 0 requests nothing. The stroke margin is then added outside that box.
TEST_F(SystemFontTest, BitmapSizeFollowsTheTextTheDimensionsAndTheStroke) {
    const Size measured = Device::measureText("Hello", "DejaVu Sans", 20, Size::ZERO);
    const int w = static_cast<int>(measured.width);
    const int h = static_cast<int>(measured.height);
    // A stroke is rounded up to whole pixels on each side: 1.5 becomes 2 and adds 4 to both
    // dimensions, while 1.0 around the 200 x 100 box gives 202 x 102.
    const struct {
        const char* name;
        Size dimensions;
        float stroke;  // 0: none
        int width, height;
    } cases[] = {
        {"as large as the text", Size::ZERO, 0, w, h},
        {"larger box", Size(200, 100), 0, 200, 100},
        {"box lower than the text", Size(w + 50.0f, 5), 0, w + 50, h},
        {"only a width", Size(200, 0), 0, 200, h},
        {"stroke 1.5 adds 2 on each side", Size::ZERO, 1.5f, w + 4, h + 4},
        {"stroke around a box", Size(200, 100), 1.0f, 202, 102},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FontDefinition def = definition("DejaVu Sans", 20, c.dimensions);
        if (c.stroke > 0) {
            def.stroke.strokeEnabled = true;
            def.stroke.strokeSize = c.stroke;
            def.stroke.strokeColor = Color3B(255, 0, 0);
        }
        const Bitmap b = render("Hello", def, Device::TextAlign::TOP_LEFT);
        EXPECT_EQ(b.width, c.width);
        EXPECT_EQ(b.height, c.height);
    }
}

// Looks for both pure colours in one glyph. A stroke painted last would cover the fill wherever
// the two overlap, so the blue that remains shows the order.
TEST_F(SystemFontTest, StrokeIsDrawnUnderTheFill) {
    FontDefinition def = definition("DejaVu Sans", 30);
    def.fontFillColor = Color3B(0, 0, 255);
    def.stroke.strokeEnabled = true;
    def.stroke.strokeSize = 3;
    def.stroke.strokeColor = Color3B(255, 0, 0);
    const Bitmap b = render("I", def, Device::TextAlign::TOP_LEFT);
    ASSERT_FALSE(b.data.isNull());
    int red = 0, blue = 0;
    for (int i = 0; i < b.width * b.height; ++i) {
        const unsigned char* p = b.data.getBytes() + i * 4;
        // Only fully opaque pixels of a single colour count. Antialiased edges, where red and blue
        // mix or alpha is partial, count for neither, and at alpha 255 premultiplying changes
        // nothing.
        if (p[3] == 255 && p[0] == 255 && p[2] == 0) ++red;
        if (p[3] == 255 && p[2] == 255 && p[0] == 0) ++blue;
    }
    EXPECT_GT(red, 10);
    EXPECT_GT(blue, 10);
}

TEST_F(SystemFontTest, FontsResolveByFileThenFamilyThenTheDefault) {
    const FontDefinition sans = definition("DejaVu Sans", 16);
    const FontDefinition mono = definition("DejaVu Sans Mono", 16);
    const Bitmap sansBitmap = render("iiiiWW", sans, Device::TextAlign::TOP_LEFT);
    const Bitmap monoBitmap = render("iiiiWW", mono, Device::TextAlign::TOP_LEFT);
    // The later checks recognise a font by its width alone, so they mean something only if the two
    // fonts differ here. Narrow and wide letters together bring that out.
    ASSERT_NE(sansBitmap.width, monoBitmap.width);

    // An unknown name falls back to the default sans serif of that size.
    const Bitmap fallback = render("iiiiWW", definition("No Such Font Family", 16), Device::TextAlign::TOP_LEFT);
    EXPECT_EQ(fallback.width, sansBitmap.width);
    // Equal widths could still come from different glyphs, so the pixels are compared as well.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(fallback.data.getBytes()), fallback.data.getSize()),
              std::string(reinterpret_cast<const char*>(sansBitmap.data.getBytes()), sansBitmap.data.getSize()));

    // A font file packaged with the game answers to its file's name, with or
    // without folder and extension; no family of that name exists.
    const std::filesystem::path folder = std::filesystem::path(GE_BINARY_DIR) / "test-home" / "app-fonts";
    std::filesystem::create_directories(folder / "fonts");
    // Overwriting lets the test run again in a build folder that already holds the copy; without
    // it copy_file fails on an existing file.
    std::filesystem::copy_file(kDejaVuSansMono, folder / "fonts" / "GameMono.ttf",
                               std::filesystem::copy_options::overwrite_existing);
    FileUtils::getInstance()->setSearchPaths({folder.string() + "/"});
    for (const char* name : {"GameMono", "fonts/GameMono.ttf"}) {
        SCOPED_TRACE(name);
        const bool byName = std::string(name) == "GameMono";
        if (byName) FileUtils::getInstance()->setSearchPaths({(folder / "fonts").string() + "/"});
        const Bitmap app = render("iiiiWW", definition(name, 16), Device::TextAlign::TOP_LEFT);
        // Matching the monospaced width also rules out the fallback, whose width was shown above
        // to be that of the sans font.
        EXPECT_EQ(app.width, monoBitmap.width);
    }
}

TEST_F(SystemFontTest, MeasuringAndBadInput) {
    const Size one = Device::measureText("word word word", "DejaVu Sans", 14, Size::ZERO);
    // Surviving the cast to int means the measured width is whole, so the tests that cast it lose
    // nothing.
    EXPECT_EQ(one.width, static_cast<float>(static_cast<int>(one.width)));
    EXPECT_GT(one.height, 0.0f);
    // A narrow constraint wraps between words.
    const Size wrapped = Device::measureText("word word word", "DejaVu Sans", 14, Size(one.width / 2, 0));
    EXPECT_LT(wrapped.width, one.width);
    EXPECT_GE(wrapped.height, one.height * 2);

    // The -1 values are markers: a refused call must leave the caller's size untouched.
    int w = -1, h = -1;
    bool premultiplied = false;
    const FontDefinition def = definition("DejaVu Sans", 14);
    EXPECT_TRUE(Device::getTextureDataForText(nullptr, def, Device::TextAlign::CENTER, w, h, premultiplied).isNull());
    EXPECT_EQ(w, -1);
    // Wider than any texture: refused.
    EXPECT_TRUE(Device::getTextureDataForText("x", definition("DejaVu Sans", 14, Size(100000, 10)),
                                              Device::TextAlign::CENTER, w, h, premultiplied)
                    .isNull());
    EXPECT_EQ(w, -1);
    // Bytes that are not UTF-8 are replaced, not handed to the layout.
    const Bitmap bad = render("ab\xff\xfe" "cd", def, Device::TextAlign::TOP_LEFT);
    const Bitmap good = render("abcd", def, Device::TextAlign::TOP_LEFT);
    ASSERT_FALSE(bad.data.isNull());
    // The replacements take up room, so the text is wider than "abcd"; bytes merely dropped would
    // give the same width. The literal is split before "cd" because those letters would otherwise
    // be read as part of the hex escape.
    EXPECT_GT(bad.width, good.width);
}

TEST_F(SystemFontTest, TextTexturesAreTheDeviceBitmap) {
    FontDefinition def = definition("DejaVu Sans", 18, Size(80, 40));
    def.alignment = TextHAlignment::RIGHT;
    def.vertAlignment = TextVAlignment::BOTTOM;
    auto* texture = new Texture2D();
    ASSERT_TRUE(texture->initWithString("Hi", def));
    EXPECT_EQ(texture->getPixelsWide(), 80);
    EXPECT_EQ(texture->getPixelsHigh(), 40);
    EXPECT_TRUE(texture->hasPremultipliedAlpha());
    EXPECT_EQ(texture->getPixelFormat(), Texture2D::PixelFormat::RGBA8888);
    texture->release();

    // The default format is shared by the whole class, so it is saved here and put back for the
    // tests that follow.
    const auto saved = Texture2D::getDefaultAlphaPixelFormat();
    Texture2D::setDefaultAlphaPixelFormat(Texture2D::PixelFormat::RGBA4444);
    texture = new Texture2D();
    ASSERT_TRUE(texture->initWithString("Hi", def));
    EXPECT_EQ(texture->getPixelFormat(), Texture2D::PixelFormat::RGBA4444);
    texture->release();
    Texture2D::setDefaultAlphaPixelFormat(saved);

    texture = new Texture2D();
    EXPECT_FALSE(texture->initWithString("", def));
    EXPECT_FALSE(texture->initWithString(nullptr, def));
    texture->release();
}

// Counts pixels by colour after each change, reading 4 bytes per pixel with red first. Thresholds
// instead of exact values leave room for antialiased edges.
TEST_F(SystemFontTest, SystemFontLabelsDrawTheirTextInColour) {
    Scene* scene = runScene();
    Label* label = Label::createWithSystemFont("HI", "DejaVu Sans", 24);
    ASSERT_NE(label, nullptr);
    label->setAnchorPoint(Vec2(0, 0));
    label->setPosition(Vec2(4, 4));
    scene->addChild(label);
    EXPECT_EQ(label->getLabelType(), Label::LabelType::STRING_TEXTURE);
    const Size size = label->getContentSize();
    EXPECT_TRUE(size.equals(Device::measureText("HI", "DejaVu Sans", 24, Size::ZERO)));
    pass();
    int white = 0;
    const std::vector<uint8_t> plain = readAll();
    for (size_t i = 0; i < plain.size(); i += 4) white += plain[i] > 200 && plain[i + 1] > 200;
    EXPECT_GT(white, 30);

    // The text colour renders the texture again; the node colour tints it.
    label->setTextColor(Color4B(255, 0, 0, 255));
    pass();
    std::vector<uint8_t> shown = readAll();
    int red = 0, green = 0;
    for (size_t i = 0; i < shown.size(); i += 4) {
        red += shown[i] > 200 && shown[i + 1] < 30;
        // White text left over from the first pass would show up as green, so a count of zero
        // proves that the old texture is gone.
        green += shown[i + 1] > 30;
    }
    EXPECT_GT(red, 30);
    EXPECT_EQ(green, 0);

    // The text colour has to return to white first, because the node colour multiplies it: red
    // (255, 0, 0) tinted by green (0, 255, 0) would come out black.
    label->setTextColor(Color4B::WHITE);
    label->setColor(Color3B(0, 255, 0));
    pass();
    shown = readAll();
    red = green = 0;
    for (size_t i = 0; i < shown.size(); i += 4) {
        red += shown[i] > 30;
        green += shown[i + 1] > 200;
    }
    EXPECT_EQ(red, 0);
    EXPECT_GT(green, 30);

    // A shadow is a second sprite behind the text.
    label->setColor(Color3B::WHITE);
    // The offset moves the shadow right and down, so that a strip of it shows beyond the text.
    label->enableShadow(Color4B(0, 0, 255, 255), Size(3, -3), 0);
    pass();
    shown = readAll();
    int blue = 0;
    // White text is also strong in blue, so low red is what tells the shadow apart.
    for (size_t i = 0; i < shown.size(); i += 4) blue += shown[i + 2] > 200 && shown[i] < 30;
    EXPECT_GT(blue, 10);
}

TEST_F(SystemFontTest, ANameOrSizeTurnsAnyLabelIntoASystemFontLabel) {
    Label* label = Label::createWithTTF("abc", kDejaVuSans, 20);
    ASSERT_NE(label, nullptr);
    ASSERT_EQ(label->getLabelType(), Label::LabelType::TTF);
    label->setSystemFontName("DejaVu Sans");
    // The result is not needed; asking for the size makes the label rebuild its content before its
    // type is read.
    label->getContentSize();
    EXPECT_EQ(label->getLabelType(), Label::LabelType::STRING_TEXTURE);
    EXPECT_EQ(label->getFontAtlas(), nullptr);
    ASSERT_NE(label->getTextSprite(), nullptr);

    // An outline on a system-font label is a stroke around the text.
    const float before = label->getContentSize().width;
    label->enableOutline(Color4B(255, 0, 0, 255), 2);
    // An outline of 2 widens the text by 2 on each side, 4 in all, the same margin as the stroke
    // in the device's bitmaps.
    EXPECT_FLOAT_EQ(label->getContentSize().width, before + 4);
}

}  // namespace
}  // namespace ge::test
