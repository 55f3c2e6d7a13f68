// Nine-slice sprites: how a region is cut and laid out (plain, trimmed,
// degenerate insets), flips, modes, colour, and the pixels of a panel
// stretched to several sizes.
#include <cmath>
#include <string>
#include <vector>

#include "sprites/Sprite.h"
#include "sprites/SpriteFrame.h"
#include "ui/Scale9Sprite.h"
#include "UITestSupport.h"

namespace ge::test {
namespace {

using ui::Scale9Sprite;

// Opens up the slices and lays them out on demand.
class Probe : public Scale9Sprite {
public:
    // Row by row from the top left, so index % 3 is the column and index / 3 the row from the top.
    // The values index _slices directly, and the loops below depend on this order.
    enum Slice { TOP_LEFT, TOP, TOP_RIGHT, LEFT, CENTRE, RIGHT, BOTTOM_LEFT, BOTTOM, BOTTOM_RIGHT };

    // Gives null for a slice that was not made, as with an inset that leaves a column without
    // width, so callers check the pointer before using it where slices may be absent.
    Sprite* slice(int which) const { return *_slices[which]; }
    // Sorting the protected children is what places and scales the slices. The tests call it after
    // setting the size and before reading positions or scales, since they draw no frame there.
    void layOut() { sortAllProtectedChildren(); }
    const Vec2& centreOffset() const { return _centreOffset; }
    // Counts the protected children, which stand for the slices: 9 for a full cut, fewer when some
    // are empty, and 0 in plain mode.
    std::ptrdiff_t sliceCount() const { return _protectedChildren.size(); }
};

// Indexed by Probe::Slice, so the order must match the enum or a failure is reported under the
// wrong slice.
const char* const kSliceNames[] = {"top-left", "top",         "top-right", "left",        "centre",
                                   "right",    "bottom-left", "bottom",    "bottom-right"};

using Scale9SpriteTest = UITest;

TEST_F(Scale9SpriteTest, ZeroInsetsCutThirdsAndOnlyTheMiddleStretches) {
    Texture2D* texture = makeTexture2D("thirty", 30, 30, std::vector<RGBA>(900, RGBA{255, 255, 255, 255}));
    struct SizeCase {
        Size size;
        float sx, sy;  // the centre's scale
    };
    // 100 x 40: (100 - 20) / 10 and (40 - 20) / 10; smaller than the two
    // borders: negative.
    for (const SizeCase& c : {SizeCase{Size(100, 40), 8, 2}, SizeCase{Size(10, 14), -1, -0.6f}}) {
        SCOPED_TRACE(c.size.width);
        Probe* sprite = make<Probe>();
        // Both rectangles are zero: the first takes the whole texture, which the 30 x 30 content
        // size confirms, and the second cuts it into thirds of 10.
        sprite->init(Sprite::createWithTexture(texture), Rect::ZERO, Rect::ZERO);
        ASSERT_EQ(sprite->sliceCount(), 9);
        EXPECT_TRUE(sprite->getContentSize().equals(Size(30, 30)));
        sprite->setPreferredSize(c.size);
        sprite->layOut();
        // Corners keep scale 1, top and bottom stretch only in x, left and right only in y, the
        // centre in both. At 10 x 14 the centre gets (10 - 20) / 10 = -1 and (14 - 20) / 10 =
        // -0.6.
        const float expectedScale[9][2] = {{1, 1},    {c.sx, 1}, {1, 1},    {1, c.sy}, {c.sx, c.sy},
                                           {1, c.sy}, {1, 1},    {c.sx, 1}, {1, 1}};
        for (int i = 0; i < 9; ++i) {
            SCOPED_TRACE(kSliceNames[i]);
            Sprite* slice = sprite->slice(i);
            ASSERT_NE(slice, nullptr);
            // Texture rows count down from the top, as the enum does. RIGHT is 5, so column 2 and
            // row 1 give Rect(20, 10, 10, 10).
            EXPECT_TRUE(slice->getTextureRect().equals(Rect(10.0f * (i % 3), 10.0f * (i / 3), 10, 10)));
            EXPECT_FLOAT_EQ(slice->getScaleX(), expectedScale[i][0]);
            EXPECT_FLOAT_EQ(slice->getScaleY(), expectedScale[i][1]);
        }
        // The corners sit on the content's corners.
        EXPECT_TRUE(sprite->slice(Probe::BOTTOM_LEFT)->getPosition().equals(Vec2(10, 10)));
        // A corner slice is positioned by its inner corner, the one facing the centre. At 100 x 40
        // the top-right slice stands at (90, 30) and reaches (100, 40) with its 10 x 10.
        EXPECT_TRUE(sprite->slice(Probe::TOP_RIGHT)->getPosition().equals(Vec2(c.size.width - 10, c.size.height - 10)));
    }
}

TEST_F(Scale9SpriteTest, DegenerateInsetsNeverDivideByZeroOrGiveNegativeSlices) {
    Texture2D* texture = makeTexture2D("thirty", 30, 30, std::vector<RGBA>(900, RGBA{255, 255, 255, 255}));
    struct InsetCase {
        const char* name;
        Rect insets;
        std::vector<int> made;  // the slices that exist
        float sx, sy;           // the stretch at 40 x 30
    };
    // The stretch is the size less the borders, over the centre. Insets from 20 are cut to a
    // centre of 10 with no right or bottom border, so (40 - 20) / 10 = 2 across. With x -5 raised
    // to 0 the centre stays 10 wide and the right border is 20, which gives 2 again.
    const InsetCase cases[] = {
        {"a centre of no width", Rect(15, 10, 0, 10),
         {Probe::TOP_LEFT, Probe::TOP_RIGHT, Probe::LEFT, Probe::RIGHT, Probe::BOTTOM_LEFT, Probe::BOTTOM_RIGHT}, 0, 1},
        {"insets past the image, clamped to it", Rect(20, 20, 40, 40),
         {Probe::TOP_LEFT, Probe::TOP, Probe::LEFT, Probe::CENTRE}, 2, 1},
        {"a negative inset, clamped to 0", Rect(-5, 10, 10, 10),
         {Probe::TOP, Probe::TOP_RIGHT, Probe::CENTRE, Probe::RIGHT, Probe::BOTTOM, Probe::BOTTOM_RIGHT}, 2, 1},
    };
    for (const InsetCase& c : cases) {
        SCOPED_TRACE(c.name);
        Probe* sprite = make<Probe>();
        sprite->init(Sprite::createWithTexture(texture), Rect::ZERO, c.insets);
        sprite->setPreferredSize(Size(40, 30));
        sprite->layOut();
        EXPECT_EQ(sprite->sliceCount(), static_cast<std::ptrdiff_t>(c.made.size()));
        for (int i = 0; i < 9; ++i) {
            SCOPED_TRACE(kSliceNames[i]);
            Sprite* slice = sprite->slice(i);
            const bool made = std::find(c.made.begin(), c.made.end(), i) != c.made.end();
            // Existence is checked both ways: a missing slice and an unexpected empty one both end
            // the test here.
            ASSERT_EQ(slice != nullptr, made);
            if (!slice) continue;
            EXPECT_GT(slice->getTextureRect().size.width, 0);
            EXPECT_GT(slice->getTextureRect().size.height, 0);
            // A float division by zero does not stop the program but leaves an infinity or NaN, so
            // the results themselves have to be tested.
            EXPECT_TRUE(std::isfinite(slice->getPosition().x) && std::isfinite(slice->getPosition().y));
            EXPECT_TRUE(std::isfinite(slice->getScaleX()) && std::isfinite(slice->getScaleY()));
        }
        // The stretch is read only from slices that exist. The first case has no top slice, so its
        // sx of 0 is never compared.
        if (Sprite* left = sprite->slice(Probe::LEFT)) {
            EXPECT_FLOAT_EQ(left->getScaleY(), c.sy);
        }
        if (Sprite* top = sprite->slice(Probe::TOP)) {
            EXPECT_FLOAT_EQ(top->getScaleX(), c.sx);
        }
    }
}

TEST_F(Scale9SpriteTest, ATrimmedFrameClipsItsSlicesAndShiftsTheCentre) {
    // An untrimmed frame of 30 x 30 whose pixels are 8 wide at x 6..14 (trim
    // offset -5), stored at the texture's left edge.
    Texture2D* texture = makeTexture2D("trimmed", 8, 30, std::vector<RGBA>(240, RGBA{255, 255, 255, 255}));
    // The offset runs from the middle of the untrimmed frame to the middle of the kept pixels: x
    // 6..14 has its middle at 10, and 10 - 15 = -5.
    SpriteFrame* frame = SpriteFrame::createWithTexture(texture, Rect(0, 0, 8, 30), false, Vec2(-5, 0), Size(30, 30));
    Probe* sprite = make<Probe>();
    ASSERT_TRUE(sprite->initWithSpriteFrame(frame));
    EXPECT_TRUE(sprite->getContentSize().equals(Size(30, 30)));

    // The left third keeps x 6..10 of the frame, the centre 10..14; the
    // right third holds no pixel and gets no slice.
    const Rect expected[9] = {Rect(0, 0, 4, 10),  Rect(4, 0, 4, 10),  Rect(), Rect(0, 10, 4, 10), Rect(4, 10, 4, 10),
                              Rect(),             Rect(0, 20, 4, 10), Rect(4, 20, 4, 10), Rect()};
    // An empty expected rectangle also says that the slice must be absent. Cuts at 10 and 20 of
    // the untrimmed frame become 4 and beyond the end in the 8 pixel texture.
    for (int i = 0; i < 9; ++i) {
        SCOPED_TRACE(kSliceNames[i]);
        Sprite* slice = sprite->slice(i);
        ASSERT_EQ(slice != nullptr, expected[i].size.width > 0);
        if (slice) {
            EXPECT_TRUE(slice->getTextureRect().equals(expected[i]));
        }
    }
    // The centre third spans 10..20 with its middle at 15, but its pixels cover only 10..14 with
    // their middle at 12, hence -3.
    EXPECT_TRUE(sprite->centreOffset().equals(Vec2(-3, 0)));

    // Laid out at the untrimmed size the pixels keep their place: the centre
    // covers x 10..14 and the left slice 6..10.
    sprite->layOut();
    EXPECT_FLOAT_EQ(sprite->slice(Probe::CENTRE)->getPosition().x, 12);
    // The left slice is positioned by its right edge, so 10 with a width of 4 means it covers
    // 6..10.
    EXPECT_FLOAT_EQ(sprite->slice(Probe::LEFT)->getPosition().x, 10);
    EXPECT_FLOAT_EQ(sprite->slice(Probe::CENTRE)->getPosition().y, 15);
}

TEST_F(Scale9SpriteTest, FlipsMirrorAndTheScaleReadsUnflipped) {
    Scale9Sprite* sprite = Scale9Sprite::create();
    sprite->setFlippedX(true);
    sprite->setScaleX(2);
    EXPECT_FLOAT_EQ(sprite->getScaleX(), 2);
    EXPECT_FLOAT_EQ(sprite->getScale(), 2);
    // Subtracting the transformed origin removes the translation, leaving only the scale and its
    // sign. The flip shows here as -2 while getScaleX still reads 2.
    const Vec2 unitX = sprite->convertToWorldSpace(Vec2(1, 0)) - sprite->convertToWorldSpace(Vec2::ZERO);
    EXPECT_FLOAT_EQ(unitX.x, -2);
    sprite->setFlippedY(true);
    // Setting the scale replaces the size of both axes but must leave both flips in force.
    sprite->setScale(3);
    const Vec2 unitY = sprite->convertToWorldSpace(Vec2(0, 1)) - sprite->convertToWorldSpace(Vec2::ZERO);
    EXPECT_FLOAT_EQ(unitY.y, -3);
    EXPECT_FLOAT_EQ(sprite->getScaleY(), 3);
    // Clearing the flip brings back +3, the scale that was set while the sprite was flipped.
    sprite->setFlippedX(false);
    EXPECT_FLOAT_EQ((sprite->convertToWorldSpace(Vec2(1, 0)) - sprite->convertToWorldSpace(Vec2::ZERO)).x, 3);
}

TEST_F(Scale9SpriteTest, CreationFromFramesAndInsetChanges) {
    EXPECT_EQ(Scale9Sprite::createWithSpriteFrameName("no such frame"), nullptr);

    addSolidFrame("panel", 12, 9, RGBA{0, 0, 255, 255});
    Scale9Sprite* sprite = Scale9Sprite::createWithSpriteFrameName("panel");
    ASSERT_NE(sprite, nullptr);
    EXPECT_TRUE(sprite->getContentSize().equals(Size(12, 9)));
    EXPECT_TRUE(sprite->getOriginalSize().equals(Size(12, 9)));

    // New insets rebuild the slices but keep the size; a new frame does not.
    sprite->setPreferredSize(Size(50, 20));
    // The rectangle is the centre, not the border widths: 2 + 8 leaves 2 of the 12 on the right,
    // and 2 + 5 leaves 2 of the 9 at the other end.
    sprite->setCapInsets(Rect(2, 2, 8, 5));
    EXPECT_TRUE(sprite->getContentSize().equals(Size(50, 20)));
    EXPECT_TRUE(sprite->getCapInsets().equals(Rect(2, 2, 8, 5)));
    sprite->setSpriteFrame(SpriteFrameCache::getInstance()->getSpriteFrameByName("panel"));
    EXPECT_TRUE(sprite->getContentSize().equals(Size(12, 9)));

    // Colour reaches every slice, and the source drawn alone in plain mode.
    Probe* probe = make<Probe>();
    probe->initWithSpriteFrameName("panel");
    probe->setColor(Color3B(100, 150, 200));
    probe->setOpacity(128);
    // Slices are used without a null check because the default cut of a 12 x 9 frame, 4 x 3 each,
    // makes all nine.
    for (int i = 0; i < 9; ++i) {
        SCOPED_TRACE(kSliceNames[i]);
        EXPECT_EQ(probe->slice(i)->getDisplayedColor(), Color3B(100, 150, 200));
        EXPECT_EQ(probe->slice(i)->getDisplayedOpacity(), 128);
    }
    probe->setScale9Enabled(false);
    EXPECT_EQ(probe->sliceCount(), 0);
    EXPECT_EQ(probe->getSprite()->getDisplayedColor(), Color3B(100, 150, 200));
    // Colour survives a rebuild of the slices.
    probe->setScale9Enabled(true);
    // Stops the test before the centre slice is used if the rebuild did not make it.
    ASSERT_EQ(probe->sliceCount(), 9);
    EXPECT_EQ(probe->slice(Probe::CENTRE)->getDisplayedColor(), Color3B(100, 150, 200));
}

TEST_F(Scale9SpriteTest, EmptyAndPlainModesDraw) {
    addSolidFrame("square", 10, 10, RGBA{0, 255, 0, 255});
    // Read before any sprite joins the scene, so it is the colour expected wherever a case draws
    // nothing.
    const RGBA background = drawnPixel(32, 32);
    const RGBA green{0, 255, 0, 255};
    struct ModeCase {
        const char* name;
        const char* frame;  // null: no image at all
        bool nineSlice;
        bool coversContent;  // the 40 x 40 content: x and y 12..52
        bool coversMiddle;   // the middle 10 x 10: 27..37
    };
    const ModeCase cases[] = {
        {"empty", nullptr, true, false, false},
        {"nine-slice: stretched to the content", "square", true, true, true},
        // The source alone at its own 10 x 10, placed by the anchor.
        {"plain: the image at its own size", "square", false, false, true},
    };
    for (const ModeCase& c : cases) {
        SCOPED_TRACE(c.name);
        Scale9Sprite* sprite = c.frame ? Scale9Sprite::createWithSpriteFrameName(c.frame) : Scale9Sprite::create();
        ASSERT_NE(sprite, nullptr);
        sprite->setScale9Enabled(c.nineSlice);
        sprite->setPreferredSize(Size(40, 40));
        sprite->setPosition(Vec2(32, 32));
        scene->addChild(sprite);
        // This point lies in the 40 x 40 content but outside the middle 10 x 10, so only a
        // stretched image reaches it. The points at x 26 and 28 lie on either side of the plain
        // image's left edge at 27.
        EXPECT_EQ(drawnPixel(14, 14), c.coversContent ? green : background);
        EXPECT_EQ(pixelAt(26, 32), c.coversContent ? green : background);
        EXPECT_EQ(pixelAt(28, 32), c.coversMiddle ? green : background);
        EXPECT_EQ(pixelAt(36, 36), c.coversMiddle ? green : background);
        // Removed so that its pixels cannot show through in the next case.
        sprite->removeFromParent();
    }
}

// A 9 x 9 panel image cut at 3: corner pixels all differ, each edge varies
// only across its length, the centre is one colour.
RGBA panelTexel(int x, int yFromTop) {
    const bool midX = x >= 3 && x < 6, midY = yFromTop >= 3 && yFromTop < 6;
    if (midX && midY) return RGBA{90, 90, 90, 255};
    if (midX) return RGBA{200, static_cast<uint8_t>(20 * yFromTop + 10), 0, 255};
    if (midY) return RGBA{static_cast<uint8_t>(20 * x + 10), 200, 0, 255};
    // The largest value is 25 * 8 + 10 = 210, which fits a byte. Blue at 255 sets the corners
    // apart from the edges and the centre.
    return RGBA{static_cast<uint8_t>(25 * x + 10), static_cast<uint8_t>(25 * yFromTop + 10), 255, 255};
}

TEST_F(Scale9SpriteTest, APanelStretchedToThreeSizesKeepsItsCornersPixelExact) {
    std::vector<RGBA> pixels;
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 9; ++x) pixels.push_back(panelTexel(x, y));
    addFrame("panel", makeTexture2D("panel", 9, 9, pixels));
    const RGBA background = drawnPixel(0, 0);

    const Vec2 origin(4, 3);
    // The first size is unstretched. The last stretches the centre by 44 / 3 and 34 / 3, which are
    // not whole, yet single pixels stay predictable because colours do not vary along the stretch.
    for (const Size& size : {Size(9, 9), Size(24, 15), Size(50, 40)}) {
        SCOPED_TRACE(std::to_string(int(size.width)) + " x " + std::to_string(int(size.height)));
        Scale9Sprite* panel = Scale9Sprite::createWithSpriteFrameName("panel", Rect(3, 3, 3, 3));
        ASSERT_NE(panel, nullptr);
        // With the anchor at zero and a whole-numbered origin, texels fall exactly on screen
        // pixels, and the ring around the panel starts at (3, 2), still on screen.
        panel->setAnchorPoint(Vec2::ZERO);
        panel->setPosition(origin);
        panel->setPreferredSize(size);
        scene->addChild(panel);
        pass();
        const int w = int(size.width), h = int(size.height);
        int wrong = 0;
        // Every pixel of the panel and a ring of one pixel around it.
        for (int py = -1; py <= h; ++py) {
            for (int px = -1; px <= w; ++px) {
                RGBA expected = background;
                if (px >= 0 && px < w && py >= 0 && py < h) {
                    // The outer three pixels on each side map to their own texels and all others
                    // to the middle one. At width 24, px 22 gives 22 - 15 = 7 and px 10 gives 4.
                    const int tx = px < 3 ? px : px >= w - 3 ? px - (w - 9) : 4;
                    const int tyFromBottom = py < 3 ? py : py >= h - 3 ? py - (h - 9) : 4;
                    // Screen rows count from the bottom and image rows from the top, so the bottom
                    // row 0 reads image row 8.
                    expected = panelTexel(tx, 8 - tyFromBottom);
                }
                const RGBA actual = pixelAt(int(origin.x) + px, int(origin.y) + py);
                // Every mismatch raises the count, but only the first five are printed; the check
                // after the loops reports the total.
                if (actual != expected && ++wrong <= 5) {
                    ADD_FAILURE() << "at (" << px << ", " << py << ") expected " << ::testing::PrintToString(expected)
                                  << " got " << ::testing::PrintToString(actual);
                }
            }
        }
        EXPECT_EQ(wrong, 0);
        panel->removeFromParent();
    }
}

}  // namespace
}  // namespace ge::test
