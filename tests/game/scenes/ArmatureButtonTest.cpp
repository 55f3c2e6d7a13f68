// The animated button: its armature plays in the middle, it grows while
// pressed and shrinks back on release, and it still works without its
// armature.
#include <gtest/gtest.h>

#include <algorithm>

#include "ScreenTestSupport.h"
#include "armature/Armature.h"
#include "armature/ArmatureAnimation.h"
#include "armature/ArmatureDataManager.h"
#include "scene/Layer.h"
#include "scenes/ArmatureButton.h"
#include "scenes/BaseScene.h"

namespace {

using TouchType = ge::ui::Widget::TouchEventType;

// Puts an ArmatureButton on a plain BaseScene and checks its look through pixels and its behaviour
// through scale and recorded touches. Each test adds the button with addButton, which also hooks
// up the listener that fills `touches`, then presses at the button's position and lets frames run,
// because scaling is an action that needs time.
class ArmatureButtonTest : public game_test::ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        if (HasFatalFailure()) return;
        scene = runScreen(BaseScene::create());
    }
    // Returns null if the button cannot be created, so callers check before use. The position
    // (608, 688) is also the point the tests press.
    ArmatureButton* addButton(const std::string& armature) {
        ArmatureButton* button = ArmatureButton::create(armature, ge::Size(407, 333));
        if (!button) return nullptr;
        button->setPosition(ge::Vec2(608, 688));
        button->addTouchEventListener([this](ge::Ref*, TouchType type) { touches.push_back(type); });
        scene->getContentLayer()->addChild(button, 5);
        return button;
    }
    // The surface's pixels inside the button's box.
    std::vector<ge::test::RGBA> boxPixels() {
        // A grid of 11 x 11 points, x from 450 to 760 and y from 550 to 830. It stays inside the
        // box of 407 x 333 around (608, 688), which spans about 404 to 811 and 521 to 854.
        std::vector<ge::test::RGBA> pixels;
        for (int x = 450; x <= 760; x += 31) {
            for (int y = 550; y <= 830; y += 28) pixels.push_back(pixelAtDesign(ge::Vec2(x, y)));
        }
        return pixels;
    }

    BaseScene* scene = nullptr;
    std::vector<TouchType> touches;
};

TEST_F(ArmatureButtonTest, ItsArmaturePlaysInTheMiddleAndItGrowsWhilePressed) {
    // Loaded before the button is made, since the button finds its armature by name.
    armature::ArmatureDataManager::getInstance()->addArmatureFileInfo("btn_arena.ExportJson");
    ArmatureButton* button = addButton("btn_arena");
    ASSERT_NE(button, nullptr);
    ASSERT_NE(button->getArmature(), nullptr);
    EXPECT_EQ(button->getArmature()->getPosition().x, 407 / 2.0f);
    EXPECT_EQ(button->getArmature()->getPosition().y, 333 / 2.0f);
    EXPECT_EQ(button->getArmature()->getAnimation()->getCurrentMovementID(),
              button->getArmature()->getAnimation()->getAnimationData()->movementNames.at(0));
    run(0.1f);
    const std::vector<ge::test::RGBA> before = boxPixels();
    const ge::test::RGBA clear{0, 0, 0, 255};
    // Only if all 121 samples were opaque black would the count equal the size, meaning nothing
    // was drawn.
    EXPECT_NE(std::count(before.begin(), before.end(), clear), static_cast<long>(before.size())) << "it draws";
    run(0.5f);
    EXPECT_NE(boxPixels(), before) << "it moves";

    // An action's first frame starts it; 0.05 s later it is done.
    touchDown(ge::Vec2(608, 688));
    EXPECT_EQ(button->getScale(), 1.0f);
    frame();
    run(0.05f);
    EXPECT_FLOAT_EQ(button->getScale(), 1.1f);
    touchUp(ge::Vec2(608, 688));
    frame();
    run(0.05f);
    EXPECT_FLOAT_EQ(button->getScale(), 1.0f);
    EXPECT_EQ(touches, (std::vector<TouchType>{TouchType::BEGAN, TouchType::ENDED}));

    touchDown(ge::Vec2(608, 688));
    run(0.05f);
    // The button is still pressed here, so the scale must drop to 1 without a release and without
    // another frame.
    button->setBright(false);
    EXPECT_EQ(button->getScale(), 1.0f) << "the disabled look is the normal size at once";
    touchUp(ge::Vec2(608, 688));
}

TEST_F(ArmatureButtonTest, WithoutItsArmatureTheButtonStillWorks) {
    ArmatureButton* button = addButton("no_such_armature");
    ASSERT_NE(button, nullptr);
    // An unknown name costs only the animation: the size comes from the argument of create, and
    // touches still arrive in order.
    EXPECT_EQ(button->getArmature(), nullptr);
    EXPECT_EQ(button->getContentSize().width, 407);
    tap(ge::Vec2(608, 688));
    EXPECT_EQ(touches, (std::vector<TouchType>{TouchType::BEGAN, TouchType::ENDED}));
}

}  // namespace
