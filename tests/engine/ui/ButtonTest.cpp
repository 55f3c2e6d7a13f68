// Buttons: the three looks under a touch, the zoom without a pressed image,
// loading images by file or frame, sizes, cap insets, nine-slice mode,
// cloning and the object factory.
#include <string>
#include <vector>

#include "base/ObjectFactory.h"
#include "sprites/Sprite.h"
#include "text/Label.h"
#include "ui/Button.h"
#include "ui/Scale9Sprite.h"
#include "UITestSupport.h"

namespace ge::test {
namespace {

using ui::Button;
using ui::TextureResType;
using ui::Widget;

const RGBA kGrey{128, 128, 128, 255};
const RGBA kDark{40, 40, 40, 255};
const std::string kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// The box around the bright pixels inside the rectangle, as (left, bottom,
// right, top) columns and rows; all -1 when there are none.
struct Box {
    int left = -1, bottom = -1, right = -1, top = -1;
    int width() const { return left < 0 ? 0 : right - left + 1; }
    int height() const { return left < 0 ? 0 : top - bottom + 1; }
};

class ButtonTest : public UITest {
protected:
    void SetUp() override {
        UITest::SetUp();
        if (HasFatalFailure()) return;
        background = drawnPixel(0, 0);
        addSolidFrame("normal", 20, 20, kRed);
        addSolidFrame("pressed", 20, 20, kBlue);
        addSolidFrame("disabled", 20, 20, kGrey);
        addSolidFrame("wide", 40, 10, kRed);
    }

    // A button from frames, centred on the surface.
    Button* addButton(const std::string& normal, const std::string& pressed, const std::string& disabled) {
        Button* button = Button::create(normal, pressed, disabled, TextureResType::PLIST);
        button->setPosition(Vec2(32, 32));
        scene->addChild(button);
        return button;
    }

    Box brightBox(int x0, int y0, int x1, int y1) {
        Box box;
        for (int y = y0; y <= y1; ++y) {
            for (int x = x0; x <= x1; ++x) {
                const RGBA p = pixelAt(x, y);
                if (p[0] < 160 || p[1] < 160 || p[2] < 160) continue;
                if (box.left < 0 || x < box.left) box.left = x;
                if (box.right < 0 || x > box.right) box.right = x;
                if (box.bottom < 0 || y < box.bottom) box.bottom = y;
                if (box.top < 0 || y > box.top) box.top = y;
            }
        }
        return box;
    }

    RGBA background;
};

TEST_F(ButtonTest, ThreeLooksFollowTheTouchAndTheBrightFlag) {
    Button* button = addButton("normal", "pressed", "disabled");
    EXPECT_TRUE(button->isTouchEnabled());
    EXPECT_TRUE(button->getContentSize().equals(Size(20, 20)));
    const Vec2 centre(32, 32);
    EXPECT_EQ(drawnPixel(32, 32), kRed);
    down(centre);
    EXPECT_EQ(drawnPixel(32, 32), kBlue);
    move(Vec2(60, 60));  // off the button: the normal look again
    EXPECT_EQ(drawnPixel(32, 32), kRed);
    move(Vec2(33, 33));
    EXPECT_EQ(drawnPixel(32, 32), kBlue);
    up(Vec2(33, 33));
    EXPECT_EQ(drawnPixel(32, 32), kRed);
    // Only one image at a time: the pressed one covers no more than its size.
    EXPECT_EQ(pixelAt(20, 32), background);

    button->setBright(false);
    EXPECT_EQ(drawnPixel(32, 32), kGrey);
    // Touches still arrive, and the disabled look stays.
    down(centre);
    EXPECT_EQ(drawnPixel(32, 32), kGrey);
    up(centre);
    button->setBright(true);
    EXPECT_EQ(drawnPixel(32, 32), kRed);

    // Without a disabled image the button shows no image at all.
    Button* plain = addButton("normal", "pressed", "");
    button->removeFromParent();
    plain->setBright(false);
    EXPECT_EQ(drawnPixel(32, 32), background);
}

TEST_F(ButtonTest, WithoutAPressedImageTheNormalOneGrowsByTheZoomWhilePressed) {
    Button* button = addButton("normal", "", "");
    EXPECT_FLOAT_EQ(button->getZoomScale(), 0.1f);
    // 20 x 20 around (32, 32): x 22..41; grown by 0.1: 21..42.
    EXPECT_EQ(drawnPixel(21, 32), background);
    down(Vec2(32, 32));
    EXPECT_EQ(drawnPixel(21, 32), kRed);
    EXPECT_FLOAT_EQ(button->getNormalRenderer()->getScaleX(), 1.1f);
    up(Vec2(32, 32));
    EXPECT_EQ(drawnPixel(21, 32), background);
    EXPECT_FLOAT_EQ(button->getNormalRenderer()->getScaleX(), 1.0f);

    // Fitted to 40 x 10 the image is scaled (2, 0.5); the zoom is added.
    button->ignoreContentAdaptWithSize(false);
    button->setContentSize(Size(40, 10));
    pass();
    down(Vec2(32, 32));
    EXPECT_FLOAT_EQ(button->getNormalRenderer()->getScaleX(), 2.1f);
    EXPECT_FLOAT_EQ(button->getNormalRenderer()->getScaleY(), 0.6f);
    up(Vec2(32, 32));
    EXPECT_FLOAT_EQ(button->getNormalRenderer()->getScaleX(), 2.0f);
    EXPECT_FLOAT_EQ(button->getNormalRenderer()->getScaleY(), 0.5f);
}

TEST_F(ButtonTest, ImagesLoadByFileOrFrameAndOnlyTheNormalOneSetsTheSize) {
    // A file and a frame under one name, of different sizes.
    const std::string name = writePng("image.png", 16, 12, std::vector<RGBA>(16 * 12, kRed));
    addSolidFrame(name, 24, 8, kBlue);

    Button* button = Button::create();
    EXPECT_TRUE(button->getContentSize().equals(Size::ZERO));
    button->loadTextureNormal(name, TextureResType::LOCAL);
    EXPECT_TRUE(button->getContentSize().equals(Size(16, 12)));
    Sprite* loaded = button->getNormalRenderer()->getSprite();
    button->loadTextureNormal(name, TextureResType::LOCAL);
    EXPECT_EQ(button->getNormalRenderer()->getSprite(), loaded);  // the same name and type: nothing
    button->loadTextureNormal(name, TextureResType::PLIST);
    EXPECT_TRUE(button->getContentSize().equals(Size(24, 8)));  // another type reloads
    button->loadTextureNormal("", TextureResType::LOCAL);
    EXPECT_TRUE(button->getContentSize().equals(Size(24, 8)));

    button->loadTexturePressed("wide", TextureResType::PLIST);
    button->loadTextureDisabled(name, TextureResType::LOCAL);
    EXPECT_TRUE(button->getContentSize().equals(Size(24, 8)));

    // With ignore-size off the button keeps the size it was given.
    button->ignoreContentAdaptWithSize(false);
    button->setContentSize(Size(50, 50));
    button->loadTextureNormal("wide", TextureResType::PLIST);
    EXPECT_TRUE(button->getContentSize().equals(Size(50, 50)));

    // A missing file leaves the image and the size as they were.
    Button* missing = Button::create("normal", "", "", TextureResType::PLIST);
    missing->loadTextureNormal(name + ".missing", TextureResType::LOCAL);
    EXPECT_TRUE(missing->getContentSize().equals(Size(20, 20)));
}

TEST_F(ButtonTest, CapInsetsWiderOrTallerThanTheImageLoseThatAxis) {
    struct InsetCase {
        Rect given;
        Rect stored;
    };
    // The image is 40 x 10.
    const InsetCase cases[] = {
        {Rect(2, 2, 30, 4), Rect(2, 2, 30, 4)},
        {Rect(2, 2, 41, 4), Rect(0, 2, 0, 4)},
        {Rect(2, 2, 30, 11), Rect(2, 0, 30, 0)},
        {Rect(2, 2, 41, 11), Rect(0, 0, 0, 0)},
    };
    for (const InsetCase& c : cases) {
        Button* button = Button::create("wide", "wide", "wide", TextureResType::PLIST);
        button->setNormalCapInsets(c.given);
        button->setPressedCapInsets(c.given);
        button->setDisabledCapInsets(c.given);
        EXPECT_TRUE(button->getNormalCapInsets().equals(c.stored));
        EXPECT_TRUE(button->getPressedCapInsets().equals(c.stored));
        EXPECT_TRUE(button->getDisabledCapInsets().equals(c.stored));
    }
}

TEST_F(ButtonTest, NineSliceModeHoldsIgnoreSizeOffAndGivesItBackWhenLeft) {
    for (bool ignoreBefore : {true, false}) {
        SCOPED_TRACE(ignoreBefore ? "ignoring the size before" : "not ignoring the size before");
        Button* button = Button::create("normal", "", "", TextureResType::PLIST);
        button->ignoreContentAdaptWithSize(ignoreBefore);
        button->setScale9Enabled(true);
        EXPECT_FALSE(button->isIgnoreContentAdaptWithSize());
        button->ignoreContentAdaptWithSize(true);
        EXPECT_FALSE(button->isIgnoreContentAdaptWithSize());
        button->setScale9Enabled(false);
        EXPECT_EQ(button->isIgnoreContentAdaptWithSize(), ignoreBefore);
    }
}

TEST_F(ButtonTest, NineSliceButtonsStretchTheirImagesAndTintWhenPressedWithoutAnImage) {
    Button* button = addButton("normal", "", "");
    button->setScale9Enabled(true);
    button->setContentSize(Size(50, 30));
    EXPECT_EQ(drawnPixel(10, 20), kRed);  // x 7..56, y 17..46
    EXPECT_EQ(pixelAt(6, 20), background);
    EXPECT_TRUE(button->getNormalRenderer()->getContentSize().equals(Size(50, 30)));
    EXPECT_FLOAT_EQ(button->getNormalRenderer()->getScaleX(), 1.0f);

    down(Vec2(32, 32));
    EXPECT_EQ(button->getNormalRenderer()->getColor(), Color3B(166, 166, 166));
    EXPECT_EQ(drawnPixel(10, 20), (RGBA{166, 0, 0, 255}));
    up(Vec2(32, 32));
    EXPECT_EQ(button->getNormalRenderer()->getColor(), Color3B::WHITE);
}

TEST_F(ButtonTest, TheTitleIsDrawnOverEveryLookAndGrowsWithTheZoom) {
    addSolidFrame("dark", 56, 24, kDark);
    struct TitleCase {
        const char* name;
        const char* pressed;  // the pressed image, or "" for the zoom
        bool grows;
    };
    for (const TitleCase& c : {TitleCase{"zoomed", "", true}, TitleCase{"with a pressed image", "dark", false}}) {
        SCOPED_TRACE(c.name);
        Button* button = addButton("dark", c.pressed, "");
        button->setTitleFontName(kFont);
        button->setTitleFontSize(18);
        button->setTitleText("OK");
        EXPECT_TRUE(button->getContentSize().equals(Size(56, 24)));  // the image's size, not the title's

        pass();
        const Box idle = brightBox(4, 20, 59, 43);
        ASSERT_GT(idle.width(), 8);
        ASSERT_GT(idle.height(), 8);
        // Centred on the button.
        EXPECT_NEAR((idle.left + idle.right) / 2.0, 32, 1.5);
        EXPECT_NEAR((idle.bottom + idle.top) / 2.0, 32, 2.5);
        EXPECT_EQ(pixelAt(6, 22), kDark);

        down(Vec2(32, 32));
        pass();
        const Box pressed = brightBox(4, 20, 59, 43);
        if (c.grows) {
            // 1.1 times as large: a pixel or more wider and taller.
            EXPECT_GE(pressed.width(), idle.width() + 1);
            EXPECT_GE(pressed.height(), idle.height() + 1);
            EXPECT_FLOAT_EQ(button->getTitleRenderer()->getScaleX(), 1.1f);
        } else {
            EXPECT_EQ(pressed.width(), idle.width());
            EXPECT_EQ(pressed.height(), idle.height());
        }
        up(Vec2(32, 32));
        pass();
        EXPECT_EQ(brightBox(4, 20, 59, 43).width(), idle.width());

        // Without a disabled image the disabled look is the title alone.
        button->setBright(false);
        pass();
        EXPECT_EQ(pixelAt(6, 22), background);
        EXPECT_EQ(brightBox(4, 20, 59, 43).width(), idle.width());
        button->removeFromParent();
    }
}

TEST_F(ButtonTest, TitleFontsAndAButtonSizedByItsTitle) {
    Button* button = Button::create();
    EXPECT_EQ(button->getTitleFontName(), "Thonburi");
    EXPECT_EQ(button->getTitleFontSize(), 10);
    EXPECT_EQ(button->getTitleFontType(), Button::FontType::SYSTEM);

    // A font file makes a TrueType title; sizes are whole points.
    button->setTitleFontName(kFont);
    EXPECT_EQ(button->getTitleFontType(), Button::FontType::TTF);
    button->setTitleFontSize(20.7f);
    EXPECT_EQ(button->getTitleFontSize(), 20);
    EXPECT_EQ(button->getTitleRenderer()->getTTFConfig().fontSize, 20);
    EXPECT_EQ(button->getTitleRenderer()->getTTFConfig().fontFilePath, kFont);

    // Without a normal image the button takes the title's size.
    button->setTitleText("Play");
    const Size titleSize = button->getTitleRenderer()->getContentSize();
    EXPECT_GT(titleSize.width, 20);
    EXPECT_TRUE(button->getContentSize().equals(titleSize));
    button->setTitleFontSize(30);
    EXPECT_GT(button->getContentSize().width, titleSize.width);
    EXPECT_TRUE(button->getNormalSize().equals(button->getTitleRenderer()->getContentSize()));

    // Any other name is a system font, at the size kept.
    button->setTitleFontName("No Such Face");
    EXPECT_EQ(button->getTitleFontType(), Button::FontType::SYSTEM);
    EXPECT_EQ(button->getTitleRenderer()->getSystemFontName(), "No Such Face");
    EXPECT_FLOAT_EQ(button->getTitleRenderer()->getSystemFontSize(), 30);
    button->setTitleFontSize(14);
    EXPECT_FLOAT_EQ(button->getTitleRenderer()->getSystemFontSize(), 14);
    EXPECT_EQ(button->getTitleText(), "Play");
}

TEST_F(ButtonTest, CloneAndFactory) {
    Button* model = Button::create("normal", "pressed", "", TextureResType::PLIST);
    model->setScale9Enabled(true);
    model->setNormalCapInsets(Rect(5, 5, 10, 10));
    model->setContentSize(Size(44, 22));
    model->setTitleFontName(kFont);
    model->setTitleFontSize(15);
    model->setTitleText("Go");
    model->getTitleRenderer()->setColor(Color3B(1, 2, 3));
    auto* copy = dynamic_cast<Button*>(model->clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getDescription(), "Button");
    EXPECT_TRUE(copy->isScale9Enabled());
    EXPECT_TRUE(copy->getNormalCapInsets().equals(Rect(5, 5, 10, 10)));
    EXPECT_TRUE(copy->getContentSize().equals(Size(44, 22)));
    EXPECT_TRUE(copy->getPressedRenderer()->getContentSize().equals(Size(20, 20)));
    EXPECT_NE(copy->getNormalRenderer(), model->getNormalRenderer());
    EXPECT_EQ(copy->getTitleText(), "Go");
    EXPECT_EQ(copy->getTitleFontName(), kFont);
    EXPECT_EQ(copy->getTitleFontSize(), 15);
    EXPECT_EQ(copy->getTitleRenderer()->getColor(), Color3B(1, 2, 3));
    // Leaving nine-slice mode gives back the model's earlier ignore-size.
    copy->setScale9Enabled(false);
    EXPECT_TRUE(copy->isIgnoreContentAdaptWithSize());

    Ref* made = ObjectFactory::getInstance()->createObject("Button");
    ASSERT_NE(dynamic_cast<Button*>(made), nullptr);
    EXPECT_TRUE(static_cast<Button*>(made)->isTouchEnabled());
}

}  // namespace
}  // namespace ge::test
