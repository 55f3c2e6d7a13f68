/*
 * Builds the main menu from layered pictures, armature animations and buttons, and turns a touch
 * on a button into the matching screen or panel. create runs initMenu, which fills the content
 * layer, has addTitle build the title as a node of its own, and starts the looping sea sound,
 * whose id is kept so that onExit can stop it. The tags given to the buttons in initMenu are what
 * onButton switches on, so the two must agree. A picture or animation that cannot be made is left
 * out and the menu still opens.
 */
#include "scenes/MenuScene.h"

#include <new>

#include "actions/FadeTo.h"
#include "actions/Repeat.h"
#include "actions/RotateBy.h"
#include "actions/Sequence.h"
#include "actions/Spawn.h"
#include "armature/Armature.h"
#include "audio/SimpleAudioEngine.h"
#include "common/FrameNodes.h"
#include "common/GameSound.h"
#include "common/SceneNodes.h"
#include "common/ScreenPictures.h"
#include "panels/CutiesBanner.h"
#include "panels/SettingBanner.h"
#include "scene/Layer.h"
#include "scenes/ArmatureButton.h"
#include "sprites/Sprite.h"
#include "ui/Autoreleased.h"

const std::vector<std::string>& MenuScene::pictures() {
    // Joined once, on the first call; later calls share the list, so the returned reference stays
    // valid.
    static const std::vector<std::string> names = joinPictures(
        {{"menu_bg.png", "menu_title0.plist", "menu_shine_0.plist", "menu_shine_1.plist", "menu_wave0.plist",
          "menu_fish0.plist", "btn_arena0.plist", "btn_setting0.plist", "btn_credit0.plist"},
         SettingBanner::pictures(), CutiesBanner::pictures()});
    return names;
}

MenuScene* MenuScene::create() {
    auto* scene = new (std::nothrow) MenuScene();
    // The && keeps initMenu from running on a null pointer when the allocation fails.
    return ge::ui::autoreleasedOrNull(scene, scene && scene->initMenu());
}

bool MenuScene::initMenu() {
    if (!BaseScene::init()) return false;
    const float r = visibleAspectRatio();
    const ge::Size& size = getContentSize();
    if (ge::Sprite* background = fileSprite("menu_bg.png")) {
        background->setPosition(ge::Vec2(size.width * 0.5f, size.height * 0.5f));
        _contentLayer->addChild(background, 0);
    }

    ge::Vec2 creditPosition(811, 196);
    // Only the credit button moves with the screen's shape: a ratio of 1.6 puts it at x 771, while
    // exactly 1.5 keeps 811. addTitle uses the same two limits, so change them together.
    if (r > 1.7) {
        creditPosition = ge::Vec2(739, 196);
    } else if (r > 1.5f) {
        creditPosition = ge::Vec2(771, 196);
    }
    const struct {
        const char* armature;
        ge::Size size;
        int tag;
        ge::Vec2 position;
    } buttons[] = {
        {"btn_arena", {407, 333}, ARENA_TAG, {608, 688}},
        {"btn_setting", {300, 275}, SETTING_TAG, {374, 375}},
        {"btn_credit", {255, 265}, CREDIT_TAG, creditPosition},
    };
    for (const auto& b : buttons) {
        ArmatureButton* button = ArmatureButton::create(b.armature, b.size);
        if (!button) continue;
        button->setPosition(b.position);
        button->setTag(b.tag);
        // The callback holds a bare pointer to the scene, so a button must not outlive it.
        button->addTouchEventListener(
            [this](ge::Ref* sender, ge::ui::Widget::TouchEventType type) { onButton(sender, type); });
        // Layer order is background 0, fish 1, sea 2, title 3, buttons 5, whatever the order of
        // the calls here.
        _contentLayer->addChild(button, 5);
    }

    if (armature::Armature* fish = sceneArmature("menu_fish", true)) {
        fish->setPosition(designCentre());
        _contentLayer->addChild(fish, 1, FISH_TAG);
    }
    addTitle(r);
    if (armature::Armature* sea = sceneArmature("menu_wave", true)) {
        sea->setPosition(designCentre());
        _contentLayer->addChild(sea, 2);
    }
    _seaSoundId = playGameEffect("sea_0.mp3", true);
    return true;
}

void MenuScene::addTitle(float r) {
    _title = ge::Node::create();
    if (r > 1.7) {
        _title->setPosition(ge::Vec2(518, 1172));
        _title->setScale(0.9f);
    } else if (r > 1.5) {
        _title->setPosition(ge::Vec2(516, 1173));
        _title->setScale(1.0f);
    } else {
        _title->setPosition(ge::Vec2(518, 1172));
        _title->setScale(1.1f);
    }
    // The parts below are placed relative to this node, so its position and scale carry them all
    // together: wave at the back, then the shines, then the animated title.
    _contentLayer->addChild(_title, 3);
    if (ge::Sprite* wave = frameSprite("menu_title_wave.png")) _title->addChild(wave, 0);
    if (ge::Sprite* shine = frameSprite("menu_shine_0.png")) {
        shine->setOpacity(216);
        shine->setPosition(ge::Vec2(-12, 17));
        shine->setScale(2.0f);
        _title->addChild(shine, 1);
        // The two turns cancel out (+40, then -40 degrees), so the shine swings for 16 seconds and
        // does not creep round over the repeats.
        shine->runAction(ge::RepeatForever::create(
            ge::Sequence::create(ge::RotateBy::create(8.0f, 40.0f), ge::RotateBy::create(8.0f, -40.0f))));
    }
    if (ge::Sprite* shine = frameSprite("menu_shine_1.png")) {
        shine->setPosition(ge::Vec2(-12, 17));
        shine->setScale(2.0f);
        _title->addChild(shine, 1);
        // Both sequences last 24 seconds, so fade and swing repeat in step. The angle goes to -30,
        // then +30, then back to 0, where the next round starts.
        shine->runAction(ge::RepeatForever::create(ge::Spawn::create(
            ge::Sequence::create(ge::FadeTo::create(12.0f, 160), ge::FadeTo::create(12.0f, 255)),
            ge::Sequence::create(ge::RotateBy::create(6.0f, -30.0f), ge::RotateBy::create(12.0f, 60.0f),
                                 ge::RotateBy::create(6.0f, -30.0f)))));
    }
    if (armature::Armature* title = sceneArmature("menu_title", true)) {
        title->setPosition(ge::Vec2(3, 1));
        _title->addChild(title, 2);
    }
}

void MenuScene::onExit() {
    audio::SimpleAudioEngine::getInstance()->stopEffect(_seaSoundId);
    BaseScene::onExit();
}

void MenuScene::onButton(ge::Ref* sender, ge::ui::Widget::TouchEventType type) {
    if (!buttonTouchEnded(type)) return;
    // A tag that belongs to no button falls through to default and does nothing.
    switch (senderTag(sender)) {
        case ARENA_TAG:
            goArena();
            break;
        case CREDIT_TAG:
            goCredit();
            break;
        case SETTING_TAG:
            showSettingBanner();
            break;
        default:
            break;
    }
}
