// Loading bars: the percent's range, the cut of the image in plain mode in
// both directions, the stretch in nine-slice mode, and the pixels at 0, 37
// and 100 percent.
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "base/ObjectFactory.h"
#include "sprites/Sprite.h"
#include "ui/LoadingBar.h"
#include "ui/Scale9Sprite.h"
#include "UITestSupport.h"

namespace ge::test {
namespace {

using ui::LoadingBar;
using ui::TextureResType;

using LoadingBarTest = UITest;

TEST_F(LoadingBarTest, ThePercentStaysBetweenZeroAndAHundred) {
    struct PercentCase {
        float given;
        float kept;
    };
    // Values outside the range go to the nearer end, the infinities included. NaN compares false
    // with everything, so a clamp by comparisons alone could let it through; here it must become
    // 0.
    const PercentCase cases[] = {
        {37, 37}, {150, 100}, {100.5f, 100}, {-5, 0}, {std::numeric_limits<float>::quiet_NaN(), 0},
        {-std::numeric_limits<float>::infinity(), 0}, {std::numeric_limits<float>::infinity(), 100},
    };
    for (const PercentCase& c : cases) {
        SCOPED_TRACE(c.given);
        // A new bar for each row, so the starting value of 100 is checked each time and no row
        // inherits the percent of the one before.
        LoadingBar* bar = LoadingBar::create();
        EXPECT_FLOAT_EQ(bar->getPercent(), 100);
        bar->setPercent(c.given);
        EXPECT_FLOAT_EQ(bar->getPercent(), c.kept);
    }
}

// Both setters run before there is an image to cut or mirror, so they must work without one.
TEST_F(LoadingBarTest, WithoutAnImageThePercentIsOnlyStored) {
    LoadingBar* bar = LoadingBar::create();
    bar->setPercent(40);
    bar->setDirection(LoadingBar::Direction::RIGHT);
    EXPECT_FLOAT_EQ(bar->getPercent(), 40);
    EXPECT_EQ(bar->getDescription(), "LoadingBar");
    EXPECT_TRUE(bar->getContentSize().equals(Size::ZERO));
    bar->loadTexture("", TextureResType::PLIST);
    EXPECT_TRUE(bar->getContentSize().equals(Size::ZERO));
}

TEST_F(LoadingBarTest, PlainModeCutsTheImageFromTheLeftAndMirrorsItForTheRight) {
    // The frame has to be registered first, since loadTexture() looks it up by name.
    addSolidFrame("bar", 200, 20, RGBA{255, 255, 255, 255});
    struct DirectionCase {
        LoadingBar::Direction direction;
        bool mirrored;
        Vec2 anchor;
        float x;  // where the image is placed in the bar
    };
    for (const DirectionCase& c : {DirectionCase{LoadingBar::Direction::LEFT, false, Vec2(0, 0.5f), 0},
                                   DirectionCase{LoadingBar::Direction::RIGHT, true, Vec2(1, 0.5f), 200}}) {
        SCOPED_TRACE(c.mirrored ? "right" : "left");
        LoadingBar* bar = LoadingBar::create();
        bar->loadTexture("bar", TextureResType::PLIST);
        bar->setDirection(c.direction);
        EXPECT_TRUE(bar->getContentSize().equals(Size(200, 20)));
        bar->setPercent(25);
        scene->addChild(bar);
        pass();  // the renderer is placed before drawing
        Sprite* image = static_cast<ui::Scale9Sprite*>(bar->getVirtualRenderer())->getSprite();
        ASSERT_NE(image, nullptr);
        // 25 percent of 200 is 50. The rectangle is the same in both directions: for the right,
        // the same left part of the image is flipped and hung by its right edge at x = 200, so the
        // bar grows towards the left.
        EXPECT_TRUE(image->getTextureRect().equals(Rect(0, 0, 50, 20)));
        EXPECT_EQ(image->isFlippedX(), c.mirrored);
        EXPECT_TRUE(bar->getVirtualRenderer()->getAnchorPoint().equals(c.anchor));
        EXPECT_FLOAT_EQ(bar->getVirtualRenderer()->getPosition().x, c.x);
        // Centred vertically, half of the height of 20.
        EXPECT_FLOAT_EQ(bar->getVirtualRenderer()->getPosition().y, 10);
        bar->removeFromParent();
    }
}

TEST_F(LoadingBarTest, NineSliceModeStretchesTheImageToTheFraction) {
    addSolidFrame("bar", 30, 10, RGBA{255, 255, 255, 255});
    LoadingBar* bar = LoadingBar::create();
    bar->loadTexture("bar", TextureResType::PLIST);
    // Must come before setContentSize(): this mode stops the bar from taking the image's own size,
    // so the 300 x 16 can hold.
    bar->setScale9Enabled(true);
    EXPECT_FALSE(bar->isIgnoreContentAdaptWithSize());
    bar->setContentSize(Size(300, 16));
    scene->addChild(bar);
    pass();  // the renderer follows the new size before drawing
    bar->setPercent(40);
    // 40 percent of 300 is 120, with the height left whole. No pass() follows setPercent(), so the
    // stretch must be applied by the setter.
    EXPECT_TRUE(static_cast<ui::Scale9Sprite*>(bar->getVirtualRenderer())->getPreferredSize().equals(Size(120, 16)));
    // Ignoring the size cannot be turned on; leaving the mode gives it back.
    bar->ignoreContentAdaptWithSize(true);
    EXPECT_FALSE(bar->isIgnoreContentAdaptWithSize());
    bar->setScale9Enabled(false);
    EXPECT_TRUE(bar->isIgnoreContentAdaptWithSize());

    Ref* made = ObjectFactory::getInstance()->createObject("LoadingBar");
    EXPECT_NE(dynamic_cast<LoadingBar*>(made), nullptr);
}

// Column x of the bar image: a red that names the column.
RGBA barTexel(int x) { return RGBA{static_cast<uint8_t>(5 * x + 2), 120, 200, 255}; }

TEST_F(LoadingBarTest, PixelsAtZeroThirtySevenAndAHundredPercentInBothDirections) {
    // The rows are alike, so only the column matters. The largest red is 5 * 49 + 2 = 247, which
    // still fits in eight bits, so no two columns share a colour.
    std::vector<RGBA> pixels;
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 50; ++x) pixels.push_back(barTexel(x));
    addFrame("gradient", makeTexture2D("gradient", 50, 6, pixels));
    // Taken while the scene holds no bar, as the colour expected wherever a bar does not reach.
    const RGBA background = drawnPixel(0, 0);

    struct BarCase {
        float percent;
        LoadingBar::Direction direction;
    };
    const BarCase cases[] = {
        {0, LoadingBar::Direction::LEFT},   {37, LoadingBar::Direction::LEFT},
        {100, LoadingBar::Direction::LEFT}, {0, LoadingBar::Direction::RIGHT},
        {37, LoadingBar::Direction::RIGHT}, {100, LoadingBar::Direction::RIGHT},
    };
    for (const BarCase& c : cases) {
        const bool right = c.direction == LoadingBar::Direction::RIGHT;
        SCOPED_TRACE(std::to_string(int(c.percent)) + (right ? "% from the right" : "% from the left"));
        LoadingBar* bar = LoadingBar::create();
        bar->loadTexture("gradient", TextureResType::PLIST);
        bar->setDirection(c.direction);
        bar->setPercent(c.percent);
        // With the anchor at the lower left corner, column c of the bar lies at surface x = 7 + c,
        // and its six rows are 20 to 25.
        bar->setAnchorPoint(Vec2::ZERO);
        bar->setPosition(Vec2(7, 20));
        scene->addChild(bar);
        pass();

        // 37 percent of 50 pixels is 18.5: the half-covered column is skipped.
        const float shown = 50 * c.percent / 100;
        // Starts one column before the bar and ends one after it, so that drawing past either end
        // is caught.
        for (int column = -1; column <= 50; ++column) {
            // The shown span in bar columns. At 37 percent it is 0 to 18.5 from the left and 31.5
            // to 50 from the right.
            const float from = right ? 50 - shown : 0;
            const float to = right ? 50.0f : shown;
            const float middle = column + 0.5f;
            // True for the column that a fractional edge runs through: 18 for 18.5 and 31 for
            // 31.5. A whole edge, as at 0 and 100 percent, splits no column, so nothing is skipped
            // there.
            auto straddles = [column](float edge) {
                return edge != std::floor(edge) && static_cast<int>(std::floor(edge)) == column;
            };
            if (straddles(from) || straddles(to)) continue;
            RGBA expected = background;
            // A column counts as shown when its middle is inside the span: 17.5 is below 18.5,
            // 19.5 is not. At 0 percent the span is empty, so every column expects the background.
            if (column >= 0 && column < 50 && middle > from && middle < to) {
                // Mirrored, the image's first column is at the right end: column 49 shows texel 0.
                expected = barTexel(right ? 49 - column : column);
            }
            // The lowest and the highest row of the bar; the checks after the loop take the rows
            // just outside.
            for (int row : {20, 25}) {
                EXPECT_EQ(pixelAt(7 + column, row), expected) << "column " << column << ", row " << row;
            }
        }
        EXPECT_EQ(pixelAt(20, 19), background);
        EXPECT_EQ(pixelAt(20, 26), background);
        bar->removeFromParent();
    }
}

}  // namespace
}  // namespace ge::test
