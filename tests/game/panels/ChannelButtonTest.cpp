// The television's channel knob: numbers on a circle from the top running
// clockwise, the selected one white when highlighted, the pointer turned to
// it, a redraw that replaces the numbers, and a knob without channels.
#include <gtest/gtest.h>

#include "ScreenTestSupport.h"
#include "panels/ChannelButton.h"
#include "sprites/Sprite.h"
#include "sprites/SpriteFrameCache.h"
#include "text/Label.h"

namespace {

// Checks the knob by building it on its own, without a screen, and reading its number labels and
// pointer. The fixture loads the one sheet the knob needs, and setChannel, which takes an index
// from 0, has to run before there are numbers to read. Repeated calls on one knob show that a
// redraw starts afresh.
class ChannelButtonTest : public game_test::ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        if (HasFatalFailure()) return;
        loadSheets({"lb_tv_banner_2"});
    }
};

const ge::Color3B kWhite(255, 255, 255);
const ge::Color3B kGreen(94, 163, 2);

TEST_F(ChannelButtonTest, NumbersStandOnACircleAndThePointerTurnsToTheChannel) {
    ChannelButton* knob = ChannelButton::create(4);
    ASSERT_NE(knob, nullptr);
    EXPECT_EQ(knob->getNumbers()->getChildrenCount(), 0);  // nothing before the first setChannel
    const struct {
        bool highlight;
    } cases[] = {{true}, {false}};
    for (const auto& c : cases) {
        knob->setChannel(1, c.highlight);
        const auto& numbers = knob->getNumbers()->getChildren();
        ASSERT_EQ(numbers.size(), 4);  // replaced, not added
        const struct {
            const char* text;
            float x, y;
        } expected[] = {{"1", 58, 120}, {"2", 102, 76}, {"3", 58, 32}, {"4", 14, 76}};
        // The places lie 44 from the centre (58, 76), a step of 360 / 4 = 90 degrees apart. Index
        // 1 is the label "2", to the right at (58 + 44, 76), and the pointer turns 1 x 90 to it.
        for (int i = 0; i < 4; ++i) {
            auto* label = dynamic_cast<ge::Label*>(numbers.at(i));
            ASSERT_NE(label, nullptr);
            EXPECT_EQ(label->getString(), expected[i].text);
            EXPECT_NEAR(label->getPositionX(), expected[i].x, 1e-3);
            EXPECT_NEAR(label->getPositionY(), expected[i].y, 1e-3);
            EXPECT_EQ(label->getColor(), c.highlight && i == 1 ? kWhite : kGreen) << i;
        }
        EXPECT_NEAR(knob->getPointer()->getRotation(), 90, 1e-3);
        EXPECT_TRUE(knob->getPointer()->isVisible());
    }
    knob->setChannel(2, true);
    EXPECT_NEAR(knob->getPointer()->getRotation(), 180, 1e-3);
}

TEST_F(ChannelButtonTest, WithoutChannelsOnlyTheFaceIsDrawn) {
    ChannelButton* knob = ChannelButton::create(0);
    ASSERT_NE(knob, nullptr);
    // With a count of 0 there is no angle per channel, so the call must leave the pointer hidden
    // and unturned.
    knob->setChannel(0, true);
    EXPECT_EQ(knob->getNumbers()->getChildrenCount(), 0);
    EXPECT_FALSE(knob->getPointer()->isVisible());
    EXPECT_EQ(knob->getPointer()->getRotation(), 0);
}

TEST_F(ChannelButtonTest, WithoutItsPicturesThereIsNoKnob) {
    // Undoes the fixture's loading, so create() has to fail with null rather than return a
    // half-built knob.
    ge::SpriteFrameCache::getInstance()->removeSpriteFramesFromFile("lb_tv_banner_2.plist");
    EXPECT_EQ(ChannelButton::create(3), nullptr);
}

}  // namespace
