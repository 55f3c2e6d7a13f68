// TrueType labels on the offscreen surface: letters where the layout puts
// them (kerning included), the outline, shadow and glow effects, distance
// fields, and the label's own rules for effects, letters and scale.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "GlyphReference.h"
#include "TextTestSupport.h"
#include "scene/Scene.h"
#include "sprites/Sprite.h"
#include "text/Label.h"
namespace ge::test {
namespace {

using LabelTTFTest = TextTest;

TEST_F(LabelTTFTest, LettersLandWhereTheLayoutSaysKerningIncluded) {
    const GlyphReference reference(kDejaVuSans, 20);
    ASSERT_TRUE(reference.ok());
    // Both pairs kern in this face, so a layout without kerning looks different.
    ASSERT_LT(reference.kerning('A', 'V'), 0);
    ASSERT_LT(reference.kerning('T', 'o'), 0);

    Scene* scene = runScene();
    ASSERT_NE(addLabel(scene, "ToAV", 20, 2, 20), nullptr);
    pass();

    const std::vector<int> shown = redChannel();
    const std::vector<int> kerned = reference.render("ToAV", 2, 20, kWidth, kHeight, true);
    const std::vector<int> unkerned = reference.render("ToAV", 2, 20, kWidth, kHeight, false);
    EXPECT_LE(maxDifference(shown, kerned), 3);
    EXPECT_GT(maxDifference(shown, unkerned), 100);
}

TEST_F(LabelTTFTest, ContentSizeIsTheKernedAdvanceAndTheLineHeight) {
    const GlyphReference reference(kDejaVuSans, 20);
    // A last letter whose image is wider than its advance widens the label.
    const struct {
        const char* text;
        char last;
        int penBeforeLast;
    } cases[] = {
        {"To", 'o', reference.advance('T') + reference.kerning('T', 'o')},
        {"oT", 'T', reference.advance('o') + reference.kerning('o', 'T')},
        {"T", 'T', 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        Label* label = Label::createWithTTF(c.text, kDejaVuSans, 20);
        ASSERT_NE(label, nullptr);
        const int lastEnd = std::max(reference.advance(c.last), reference.imageWidth(c.last));
        EXPECT_FLOAT_EQ(label->getContentSize().width, static_cast<float>(c.penBeforeLast + lastEnd));
        EXPECT_FLOAT_EQ(label->getContentSize().height, static_cast<float>(reference.lineHeight));
    }
}

// What an effect does to the pixels of "H" drawn in white at (10, 20).
struct EffectCase {
    const char* name;
    void (*apply)(Label*);
    // Holds for the picture with the effect, given the plain picture.
    bool (*holds)(const std::vector<uint8_t>& plain, const std::vector<uint8_t>& shown, int w);
};

bool isColour(const uint8_t* p, int r, int g, int b) {
    return std::abs(p[0] - r) < 40 && std::abs(p[1] - g) < 40 && std::abs(p[2] - b) < 40 && p[3] > 0;
}

int countColour(const std::vector<uint8_t>& pixels, int r, int g, int b) {
    int count = 0;
    for (size_t i = 0; i < pixels.size(); i += 4) {
        if (isColour(&pixels[i], r, g, b)) ++count;
    }
    return count;
}

// Pixels where green clearly leads red.
int greenTinted(const std::vector<uint8_t>& pixels) {
    int count = 0;
    for (size_t i = 0; i < pixels.size(); i += 4) {
        if (pixels[i + 1] > pixels[i] + 30) ++count;
    }
    return count;
}

// Ink: a pixel brighter than half.
bool inked(const std::vector<uint8_t>& pixels, int x, int y, int w) {
    if (x < 0 || y < 0 || x >= w || y >= w) return false;
    const uint8_t* p = &pixels[static_cast<size_t>((y * w + x) * 4)];
    return p[0] > 128 || p[1] > 128 || p[2] > 128;
}

const EffectCase kEffects[] = {
    {"outline ringed red around white",
     [](Label* l) { l->enableOutline(Color4B(255, 0, 0, 255), 2); },
     [](const std::vector<uint8_t>& plain, const std::vector<uint8_t>& shown, int w) {
         // White strokes stay, and every plain pixel's neighbourhood gains red.
         int red = countColour(shown, 255, 0, 0);
         int white = countColour(shown, 255, 255, 255);
         int plainWhite = countColour(plain, 255, 255, 255);
         (void)w;
         return red > plainWhite / 2 && white > plainWhite / 2;
     }},
    {"shadow in blue two pixels right and down",
     [](Label* l) { l->enableShadow(Color4B(0, 0, 255, 255), Size(2, -2), 0); },
     [](const std::vector<uint8_t>& plain, const std::vector<uint8_t>& shown, int w) {
         // Under every pixel of the text, moved by the offset, lies the text
         // itself or its blue shadow.
         int blue = 0;
         for (int y = 2; y < w; ++y) {
             for (int x = 0; x + 2 < w; ++x) {
                 if (!inked(plain, x, y, w)) continue;
                 const uint8_t* p = &shown[static_cast<size_t>(((y - 2) * w + x + 2) * 4)];
                 if (p[2] < 128) return false;
                 if (p[0] < 64) ++blue;
             }
         }
         return blue > 10;
     }},
    {"glow in green around the white",
     [](Label* l) { l->enableGlow(Color4B(0, 255, 0, 255)); },
     [](const std::vector<uint8_t>& plain, const std::vector<uint8_t>& shown, int w) {
         (void)w;
         return greenTinted(plain) == 0 && greenTinted(shown) > 20 &&
                countColour(shown, 255, 255, 255) > countColour(plain, 255, 255, 255) / 2;
     }},
};

TEST_F(LabelTTFTest, OutlineShadowAndGlowChangeThePixels) {
    Scene* scene = runScene();
    Label* plainLabel = addLabel(scene, "H", 24, 10, 20);
    ASSERT_NE(plainLabel, nullptr);
    pass();
    const std::vector<uint8_t> plain = readAll();
    ASSERT_GT(countColour(plain, 255, 255, 255), 20);
    plainLabel->removeFromParent();

    for (const EffectCase& c : kEffects) {
        SCOPED_TRACE(c.name);
        Label* label = addLabel(scene, "H", 24, 10, 20);
        ASSERT_NE(label, nullptr);
        c.apply(label);
        pass();
        const std::vector<uint8_t> shown = readAll();
        EXPECT_NE(shown, plain);
        EXPECT_TRUE(c.holds(plain, shown, kWidth));
        label->removeFromParent();
    }
}

// The ink of the surface as a bounding box: x0, y0, x1, y1 (inclusive).
struct Box {
    int x0 = 1 << 20, y0 = 1 << 20, x1 = -1, y1 = -1;
    int width() const { return x1 - x0 + 1; }
    int height() const { return y1 - y0 + 1; }
};

Box inkBox(const std::vector<int>& red, int w, int threshold = 128) {
    Box box;
    for (int y = 0; y < w; ++y) {
        for (int x = 0; x < w; ++x) {
            if (red[static_cast<size_t>(y * w + x)] < threshold) continue;
            box.x0 = std::min(box.x0, x);
            box.y0 = std::min(box.y0, y);
            box.x1 = std::max(box.x1, x);
            box.y1 = std::max(box.y1, y);
        }
    }
    return box;
}

TEST_F(LabelTTFTest, DistanceFieldLabelScalesWithoutHoles) {
    Scene* scene = runScene();
    Label* label = Label::create();
    ASSERT_TRUE(label->setTTFConfig(TTFConfig(kDejaVuSans, 10, GlyphCollection::DYNAMIC, nullptr, true)));
    label->setString("I");
    label->setAnchorPoint(Vec2(0, 0));
    label->setPosition(Vec2(4, 4));
    scene->addChild(label);
    pass();
    const Box small = inkBox(redChannel(), kWidth);
    ASSERT_GT(small.width(), 0);

    label->setScale(4.0f);
    EXPECT_FLOAT_EQ(label->getScaleX(), 4.0f);
    pass();
    const std::vector<int> red = redChannel();
    const Box large = inkBox(red, kWidth);
    EXPECT_NEAR(large.height(), small.height() * 4, 4);
    EXPECT_NEAR(large.width(), small.width() * 4, 4);
    // The bar of the "I" is solid: no pixel inside its edges is left out.
    for (int y = large.y0 + 2; y <= large.y1 - 2; ++y) {
        for (int x = large.x0 + 2; x <= large.x1 - 2; ++x) {
            ASSERT_GE(red[static_cast<size_t>(y * kWidth + x)], 200) << "hole at " << x << ", " << y;
        }
    }
}

TEST_F(LabelTTFTest, DistanceFieldScaleIsStoredTimesTheFontScale) {
    Label* label = Label::create();
    ASSERT_TRUE(label->setTTFConfig(TTFConfig(kDejaVuSans, 25, GlyphCollection::DYNAMIC, nullptr, true)));
    // The atlas is made at size 50; the label shows it at half size.
    label->setScale(1.0f);
    EXPECT_FLOAT_EQ(label->getScaleX(), 1.0f);
    EXPECT_FLOAT_EQ(label->Node::getScaleX(), 0.5f);
    label->setScaleY(2.0f);
    EXPECT_FLOAT_EQ(label->getScaleY(), 2.0f);
    EXPECT_FLOAT_EQ(label->Node::getScaleY(), 1.0f);
}

// Which columns (or rows) of the surface hold ink (red >= 128).
std::vector<bool> inkProfile(const std::vector<int>& red, int w, bool columns) {
    std::vector<bool> inked(static_cast<size_t>(w), false);
    for (int y = 0; y < w; ++y) {
        for (int x = 0; x < w; ++x) {
            if (red[static_cast<size_t>(y * w + x)] >= 128) inked[static_cast<size_t>(columns ? x : y)] = true;
        }
    }
    return inked;
}

// The first inked index of `a` with no inked index of `b` within one, or -1.
int inkNotNear(const std::vector<bool>& a, const std::vector<bool>& b) {
    const int n = static_cast<int>(a.size());
    for (int i = 0; i < n; ++i) {
        if (!a[static_cast<size_t>(i)]) continue;
        bool near = false;
        for (int j = std::max(0, i - 1); j <= std::min(n - 1, i + 1); ++j) near = near || b[static_cast<size_t>(j)];
        if (!near) return i;
    }
    return -1;
}

// A distance-field label is drawn from a map made at 50 pixels with a margin
// round each glyph; its letters stand where those of the same label drawn
// plainly stand: the columns and rows that hold ink agree to within one
// pixel. (Inside a letter the two may differ by more: the plain glyphs are
// hinted, the distance field's are not.)
TEST_F(LabelTTFTest, DistanceFieldLabelCoversThePixelsOfThePlainOne) {
    const struct {
        const char* text;
        int size;
    } cases[] = {{"HI", 50}, {"l", 50}, {"HIH", 24}, {"l", 24}};
    Scene* scene = runScene();
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " at " + std::to_string(c.size));
        std::vector<int> shown[2];
        for (bool distanceField : {false, true}) {
            Label* label = Label::create();
            ASSERT_TRUE(label->setTTFConfig(
                TTFConfig(kDejaVuSans, c.size, GlyphCollection::DYNAMIC, nullptr, distanceField)));
            label->setString(c.text);
            label->setAnchorPoint(Vec2(0, 0));
            label->setPosition(Vec2(4, 2));
            scene->addChild(label);
            pass();
            shown[distanceField] = redChannel();
            label->removeFromParent();
        }
        ASSERT_GT(inkBox(shown[0], kWidth).width(), 0);
        for (bool columns : {true, false}) {
            SCOPED_TRACE(columns ? "columns" : "rows");
            const std::vector<bool> plain = inkProfile(shown[0], kWidth, columns);
            const std::vector<bool> field = inkProfile(shown[1], kWidth, columns);
            EXPECT_EQ(inkNotNear(plain, field), -1) << "plain ink where the field has none";
            EXPECT_EQ(inkNotNear(field, plain), -1) << "field ink where the plain label has none";
        }
    }
}

TEST_F(LabelTTFTest, LineCountsFollowTheLineFeeds) {
    const struct {
        const char* text;
        int lines;
    } cases[] = {{"", 0}, {"a", 1}, {"a\n", 1}, {"a\nb", 2}, {"\n\n", 2}, {"a\n\nb", 3}};
    Label* label = Label::createWithTTF("", kDejaVuSans, 12);
    ASSERT_NE(label, nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        label->setString(c.text);
        EXPECT_EQ(label->getStringNumLines(), c.lines);
    }
}

TEST_F(LabelTTFTest, EmptyTextDrawsNothingAndKeepsTheSize) {
    Scene* scene = runScene();
    Label* label = addLabel(scene, "HH", 20, 4, 4);
    ASSERT_NE(label, nullptr);
    const Size before = label->getContentSize();
    label->setString("");
    EXPECT_TRUE(label->getContentSize().equals(before));
    renderer->clearDrawStats();
    pass();
    EXPECT_EQ(inkBox(redChannel(), kWidth).x1, -1);
}

TEST_F(LabelTTFTest, LettersAreSpritesOfTheirOwn) {
    Scene* scene = runScene();
    Label* label = addLabel(scene, "Hi\nH", 20, 4, 4);
    ASSERT_NE(label, nullptr);
    Sprite* first = label->getLetter(0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(label->getLetter(0), first);
    EXPECT_EQ(label->getLetter(2), nullptr);  // the line feed
    EXPECT_EQ(label->getLetter(4), nullptr);  // past the text
    EXPECT_NE(label->getLetter(3), nullptr);

    // Moving a letter moves its pixels.
    pass();
    const Box before = inkBox(redChannel(), kWidth);
    first->setPosition(first->getPosition() + Vec2(30, 0));
    pass();
    const Box after = inkBox(redChannel(), kWidth);
    EXPECT_GT(after.x1, before.x1 + 10);

    // A shorter text drops the letters beyond it.
    label->setString("H");
    label->getContentSize();
    EXPECT_EQ(label->getLetter(3), nullptr);

    Label* system = Label::createWithSystemFont("Hi", "DejaVu Sans", 12);
    EXPECT_EQ(system->getLetter(0), nullptr);
}

TEST_F(LabelTTFTest, ChildrenCannotBeAddedFromOutside) {
    Label* label = Label::createWithTTF("a", kDejaVuSans, 12);
    ASSERT_NE(label, nullptr);
    const auto before = label->getChildrenCount();
    label->addChild(Node::create(), 1, 7);
    EXPECT_EQ(label->getChildrenCount(), before);
}

TEST_F(LabelTTFTest, EffectRules) {
    Label* label = Label::createWithTTF("a", kDejaVuSans, 12);
    ASSERT_NE(label, nullptr);
    // A size of 0 sets only the colour.
    label->enableOutline(Color4B(1, 2, 3, 4), 0);
    EXPECT_EQ(label->getLabelEffectType(), Label::LabelEffect::NORMAL);
    EXPECT_EQ(label->getEffectColor(), Color4B(1, 2, 3, 4));
    EXPECT_EQ(label->getTTFConfig().outlineSize, 0);

    label->enableOutline(Color4B(255, 0, 0, 255), 2);
    EXPECT_EQ(label->getLabelEffectType(), Label::LabelEffect::OUTLINE);
    EXPECT_EQ(label->getTTFConfig().outlineSize, 2);

    label->disableEffect();
    EXPECT_EQ(label->getLabelEffectType(), Label::LabelEffect::NORMAL);
    EXPECT_EQ(label->getTTFConfig().outlineSize, 0);

    label->enableGlow(Color4B::GREEN);
    EXPECT_EQ(label->getLabelEffectType(), Label::LabelEffect::GLOW);
    EXPECT_TRUE(label->getTTFConfig().distanceFieldEnabled);
}

TEST_F(LabelTTFTest, MissingFontGivesNull) {
    EXPECT_EQ(Label::createWithTTF("a", "/no/such/font.ttf", 12), nullptr);
    Label* label = Label::createWithTTF("keep", kDejaVuSans, 12);
    ASSERT_NE(label, nullptr);
    // A font that cannot be set leaves a system-font label with the text.
    EXPECT_FALSE(label->setTTFConfig(TTFConfig("/no/such/font.ttf", 12)));
    EXPECT_EQ(label->getLabelType(), Label::LabelType::STRING_TEXTURE);
    EXPECT_EQ(label->getSystemFontName(), "Helvetica");
    EXPECT_EQ(label->getString(), "keep");
}

}  // namespace
}  // namespace ge::test
