// Labels drawn next to each other share draw calls as sprites of one texture
// do: neighbouring labels whose letters lie on one atlas page and draw with
// equal colours and effect go out in one call, while the draw order, the
// shadows and several pages stay as they were.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TextTestSupport.h"
#include "base/StringUtils.h"
#include "scene/LayerColor.h"
#include "scene/Scene.h"
#include "text/Label.h"

namespace ge::test {
namespace {

constexpr int kSurface = 64;  // the test surface's width and height

class LabelBatchTest : public TextTest {
protected:
    void SetUp() override {
        TextTest::SetUp();
        ASSERT_EQ(kWidth, kSurface);
        ASSERT_EQ(kHeight, kSurface);
    }
};

// Whether some pixel of the box [x0, x1) x [y0, y1) is near the colour.
bool shows(const std::vector<uint8_t>& pixels, int x0, int y0, int x1, int y1, const RGBA& colour) {
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            const uint8_t* p = &pixels[static_cast<size_t>((y * kSurface + x) * 4)];
            if (near(RGBA{p[0], p[1], p[2], p[3]}, colour, 40)) return true;
        }
    }
    return false;
}

TEST_F(LabelBatchTest, NeighbouringLabelsShareACallWhenPageColoursAndEffectAgree) {
    const RGBA white{255, 255, 255, 255};
    const struct {
        const char* name;
        void (*change)(Label* middle);
        int64_t calls;
        RGBA middleShows;
    } cases[] = {
        {"all alike", [](Label*) {}, 1, white},
        {"the middle one in another node colour", [](Label* l) { l->setColor(Color3B(0, 255, 0)); }, 1,
         RGBA{0, 255, 0, 255}},
        {"the middle one in another text colour", [](Label* l) { l->setTextColor(Color4B(255, 0, 0, 255)); }, 3,
         RGBA{255, 0, 0, 255}},
        {"the middle one outlined", [](Label* l) { l->enableOutline(Color4B(0, 0, 255, 255), 1); }, 3,
         RGBA{0, 0, 255, 255}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Scene* scene = runScene();
        Label* first = addLabel(scene, "HH", 16, 2, 44);
        Label* middle = addLabel(scene, "HH", 16, 2, 24);
        Label* last = addLabel(scene, "HH", 16, 2, 4);
        ASSERT_TRUE(first && middle && last);
        c.change(middle);
        pass();
        EXPECT_EQ(renderer->getDrawnBatches(), c.calls);
        EXPECT_EQ(renderer->getDrawnVertices(), 3 * 2 * 6);
        const std::vector<uint8_t> pixels = readAll();
        EXPECT_TRUE(shows(pixels, 0, 44, kWidth, kHeight, white));
        EXPECT_TRUE(shows(pixels, 0, 24, kWidth, 42, c.middleShows));
        EXPECT_TRUE(shows(pixels, 0, 0, kWidth, 20, white));
    }
}

TEST_F(LabelBatchTest, SomethingDrawnBetweenTwoLabelsStaysBetweenThem) {
    Scene* scene = runScene();
    // Under the blue square, a white label; over it, a red one in the same place.
    Label* under = addLabel(scene, "HHH", 24, 0, 20);
    ASSERT_NE(under, nullptr);
    LayerColor* square = LayerColor::create(Color4B(0, 0, 255, 255), 64, 64);
    scene->addChild(square);
    Label* over = addLabel(scene, "HHH", 24, 0, 20);
    ASSERT_NE(over, nullptr);
    over->setColor(Color3B(255, 0, 0));
    pass();
    EXPECT_EQ(renderer->getDrawnBatches(), 3);
    const std::vector<uint8_t> pixels = readAll();
    EXPECT_FALSE(shows(pixels, 0, 0, kWidth, kHeight, RGBA{255, 255, 255, 255}));
    EXPECT_TRUE(shows(pixels, 0, 0, kWidth, kHeight, RGBA{255, 0, 0, 255}));
    EXPECT_TRUE(shows(pixels, 0, 0, kWidth, kHeight, RGBA{0, 0, 255, 255}));

    // Without the square the two draw in one call, still the red over the white.
    square->removeFromParent();
    pass();
    EXPECT_EQ(renderer->getDrawnBatches(), 1);
    const std::vector<uint8_t> plain = readAll();
    EXPECT_TRUE(shows(plain, 0, 0, kWidth, kHeight, RGBA{255, 0, 0, 255}));
    EXPECT_FALSE(shows(plain, 0, 0, kWidth, kHeight, RGBA{255, 255, 255, 255}));
}

TEST_F(LabelBatchTest, ShadowsGoUnderTheirOwnLettersAndOverEarlierLabels) {
    const char* const kBlock = "\xE2\x96\x88";  // a full block: solid ink
    Scene* scene = runScene();
    Label* first = addLabel(scene, kBlock, 24, 10, 20);
    ASSERT_NE(first, nullptr);
    pass();
    const std::vector<uint8_t> alone = readAll();
    auto ink = [&](int x, int y) {
        return x >= 0 && y >= 0 && x < kWidth && y < kHeight && alone[static_cast<size_t>((y * kWidth + x) * 4)] > 200;
    };

    // A second label two pixels up and left casts its shadow exactly on the first.
    Label* second = addLabel(scene, kBlock, 24, 8, 22);
    ASSERT_NE(second, nullptr);
    for (Label* label : {first, second}) label->enableShadow(Color4B(0, 0, 255, 255), Size(2, -2), 0);
    pass();
    EXPECT_EQ(renderer->getDrawnBatches(), 1);
    EXPECT_EQ(renderer->getDrawnVertices(), 4 * 6);

    // Under the second letter: white (its own shadow is under it); elsewhere
    // on the first letter: the second shadow, drawn after the first letter.
    int underSecond = 0, shadowed = 0, firstOnly = 0;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            if (!ink(x, y)) continue;
            const RGBA p = pixelAt(x, y);
            if (ink(x + 2, y - 2)) {
                ++underSecond;
                EXPECT_GT(p[0], 180) << x << ", " << y;
            } else {
                ++firstOnly;
                if (p[0] < 60 && p[2] > 200) ++shadowed;
            }
        }
    }
    EXPECT_GT(underSecond, 50);
    EXPECT_GT(firstOnly, 10);
    EXPECT_GE(shadowed * 2, firstOnly);  // the rest meets the second letter's soft edge
}

TEST_F(LabelBatchTest, EachPageOfALabelIsARunOfItsOwn) {
    // Several hundred glyphs at 40 pixels fill more than one page.
    std::u16string glyphs;
    for (char16_t c = 0x21; c <= 0x7E; ++c) glyphs += c;
    for (char16_t c = 0xA1; c <= 0xFF; ++c) glyphs += c;
    for (char16_t c = 0x410; c <= 0x44F; ++c) glyphs += c;
    std::string text;
    StringUtils::UTF16ToUTF8(glyphs, text);
    Scene* scene = runScene();
    Label* big = addLabel(scene, text, 40, 0, 0);
    ASSERT_NE(big, nullptr);
    big->getContentSize();
    const size_t pages = big->getFontAtlas()->getTextures().size();
    ASSERT_GE(pages, 2u);
    // A letter of the first page drawn after it: a run of its own again.
    Label* after = addLabel(scene, "!", 40, 0, 0);
    ASSERT_NE(after, nullptr);
    ASSERT_EQ(after->getFontAtlas(), big->getFontAtlas());
    pass();
    EXPECT_EQ(renderer->getDrawnBatches(), static_cast<int64_t>(pages) + 1);
    int64_t letters = 0;
    for (char16_t c : glyphs) {
        FontLetterDefinition def;
        if (big->getFontAtlas()->getLetterDefinitionForChar(c, def) && def.width > 0) ++letters;
    }
    EXPECT_EQ(renderer->getDrawnVertices(), (letters + 1) * 6);
}

}  // namespace
}  // namespace ge::test
