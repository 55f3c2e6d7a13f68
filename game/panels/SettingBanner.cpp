/*
 * Fills the settings panel and turns taps into calls on the user, the social service and the
 * scene. The fixed buttons are built once, while the social row is emptied and refilled from the
 * login state, first in init() and then on each login event after the panel enters the stage. The
 * buttons made here share one handler, onButton(), which tells them apart by tag alone. A button's
 * tag therefore carries its meaning, including the current state of the sound switch.
 */
#include "panels/SettingBanner.h"

#include "actions/DelayTime.h"
#include "actions/Repeat.h"
#include "actions/ScaleTo.h"
#include "actions/Sequence.h"
#include "armature/Armature.h"
#include "base/RefPtr.h"
#include "common/FrameNodes.h"
#include "common/GameSound.h"
#include "common/Localization.h"
#include "common/SceneNodes.h"
#include "common/ScreenPictures.h"
#include "model/GameContext.h"
#include "model/User.h"
#include "panels/ArenaNodes.h"
#include "scenes/BaseScene.h"
#include "services/Server.h"
#include "services/Social.h"
#include "text/Label.h"
#include "ui/Autoreleased.h"
#include "ui/Button.h"
#include "ui/Scale9Sprite.h"

namespace {

// Positions inside the social row, measured from its lower left corner; x 327 is half its width of
// 654.
const ge::Vec2 kFacebookPosition(327, 297);
const ge::Vec2 kWeiboPosition(327, 121);
const ge::Vec2 kLogoutPosition(327, 213);

// Each pair is the normal picture, then the pressed one, in the order addButton() and
// loadTextures() take them.
const char* const kSoundOn[] = {"btn_sound_0.png", "btn_sound_1.png"};
const char* const kSoundOff[] = {"btn_sound_2.png", "btn_sound_3.png"};

}  // namespace

const std::vector<std::string>& SettingBanner::pictures() {
    // Joined once, on the first call; the reference stays valid because the list is static.
    static const std::vector<std::string> names = joinPictures({BaseBanner::pictures(), {"load_circle_w0.plist"}});
    return names;
}

SettingBanner* SettingBanner::create() {
    auto* banner = new SettingBanner();
    return ge::ui::autoreleasedOrNull(banner, banner->init());
}

bool SettingBanner::init() {
    if (!BaseBanner::init()) return false;
    // The order matters: buildPanel() creates _socialRow, which updateSocialRow() uses without a
    // null check.
    buildPanel();
    updateSocialRow();
    return true;
}

void SettingBanner::onEnter() {
    BaseBanner::onEnter();
    // Subscribed on entering the stage, not in init(), so a panel that was only created does not
    // react to login events.
    _listeners.addCustom(Social::EVENT_LOGGED_IN_OR_OUT, [this] { updateSocialRow(); });
}

ge::ui::Button* SettingBanner::addButton(ge::Node* parent, const char* normal, const char* pressed, float x, float y,
                                         int tag) {
    return addFrameButton(parent, normal, pressed, ge::Vec2(x, y), 0, tag,
                          [this](ge::Ref* sender, ge::ui::Widget::TouchEventType type) { onButton(sender, type); });
}

void SettingBanner::buildPanel() {
    if (_title) _title->setString(ge::Localization::getInstance()->getString("banner_title_setting"));
    const ge::Vec2 center(360, 926);
    const ge::Size size(654, 399);
    if (ge::ui::Scale9Sprite* background = placeChild(_panel, frameScale9("setting_bg_2.png"), center.x, center.y)) {
        background->setContentSize(size);
    }
    // The row has the background's centre and size but is a node of its own, so it can be emptied
    // without touching the rest of the panel. Its lower left corner lies at (33, 726.5) in the
    // panel, which puts a button at (327, 297) in the row at (360, 1023.5).
    _socialRow = placeChild(_panel, ge::Node::create(), center.x, center.y);
    _socialRow->setContentSize(size);
    _socialRow->setAnchorPoint(ge::Vec2(0.5f, 0.5f));

    addButton(_panel, "btn_cuties_0.png", "btn_cuties_0.png", 360, 579, CUTIES_TAG);
    addButton(_panel, "btn_guide_0.png", "btn_guide_1.png", 360, 400, TUTORIAL_TAG);
    GameContext* context = GameContext::getInstance();
    // Any state other than 0 means the sound is off. Without a context or a user the switch shows
    // the sound as on.
    const bool soundOff = context && context->getUser() && context->getUser()->getSoundState() != 0;
    const char* const* images = soundOff ? kSoundOff : kSoundOn;
    addButton(_panel, images[0], images[1], 360, 221, soundOff ? SOUND_OFF_TAG : SOUND_ON_TAG);
}

void SettingBanner::addIndicators(ge::Node* button) {
    if (!button) return;
    for (int i = 0; i < 2; ++i) {
        armature::Armature* indicator = sceneArmature("load_circle_w", true);
        if (!indicator) continue;
        // The indicators are siblings of the button, not its children, so its position can be used
        // directly and emptying the row removes them too. For the button at y 121 they stand at
        // 206 and 36, the lower one turned upside down.
        indicator->setPosition(button->getPosition() + ge::Vec2(0, i == 0 ? 85.0f : -85.0f));
        if (i == 1) indicator->setRotation(180);
        _socialRow->addChild(indicator);
    }
}

void SettingBanner::updateSocialRow() {
    // Emptied before the checks below, so without a social service the row stays blank. Pulsing
    // buttons go with their actions.
    _socialRow->removeAllChildren();
    GameContext* context = GameContext::getInstance();
    Social* social = context ? context->getSocial() : nullptr;
    if (!social) return;
    // The two connect buttons, inert (both with the tag) or not (tag 0).
    auto connectButtons = [this](int tag) {
        // INERT_TAG has no case in onButton(), so a tap on an inert button starts nothing.
        ge::ui::Button* facebook = addButton(_socialRow, "btn_f_connect_0.png", "btn_f_connect_1.png",
                                             kFacebookPosition.x, kFacebookPosition.y, tag == 0 ? FACEBOOK_TAG : tag);
        ge::ui::Button* weibo = addButton(_socialRow, "btn_w_connect_0.png", "btn_w_connect_1.png", kWeiboPosition.x,
                                          kWeiboPosition.y, tag == 0 ? WEIBO_TAG : tag);
        return std::make_pair(facebook, weibo);
    };
    auto logoutButton = [this](int tag) {
        return addButton(_socialRow, "btn_logout_0.png", "btn_logout_1.png", kLogoutPosition.x, kLogoutPosition.y, tag);
    };
    switch (social->getState()) {
        case SocialState::NONE: {
            const auto buttons = connectButtons(0);
            for (ge::Node* button : {static_cast<ge::Node*>(buttons.first), static_cast<ge::Node*>(buttons.second)}) {
                if (!button) continue;
                // One cycle lasts 2.8 seconds: two beats of 0.4 seconds each, then a rest of 2.
                button->runAction(ge::RepeatForever::create(ge::Sequence::create(
                    ge::ScaleTo::create(0.2f, 1.1f), ge::ScaleTo::create(0.2f, 1.0f), ge::ScaleTo::create(0.2f, 1.1f),
                    ge::ScaleTo::create(0.2f, 1.0f), ge::DelayTime::create(2.0f))));
            }
            break;
        }
        // The pair holds Facebook first and Weibo second; the indicators frame the one whose login
        // is running.
        case SocialState::LOGGING_IN_FACEBOOK: addIndicators(connectButtons(INERT_TAG).first); break;
        case SocialState::LOGGING_IN_WEIBO: addIndicators(connectButtons(INERT_TAG).second); break;
        case SocialState::LOGGING_OUT: addIndicators(logoutButton(INERT_TAG)); break;
        case SocialState::LOGGED_IN:
            logoutButton(LOGOUT_TAG);
            // This runs on every rebuild in the logged-in state, the one from init() included, so
            // a request can go out each time the panel is created. The context needs no check
            // here, since the social service was obtained from it.
            if (!social->isAutoLogin() && context->getServer()) context->getServer()->requestRealtimeLeaderboard();
            break;
        default: break;
    }
}

void SettingBanner::onButton(ge::Ref* sender, ge::ui::Widget::TouchEventType type) {
    if (!buttonTouchEnded(type)) return;
    auto* button = dynamic_cast<ge::ui::Button*>(sender);
    if (!button) return;
    // The row, or this panel, may go while the button acts.
    const ge::RefPtr<SettingBanner> keepPanel(this);
    const ge::RefPtr<ge::ui::Button> keepButton(button);
    GameContext* context = GameContext::getInstance();
    User* user = context ? context->getUser() : nullptr;
    Social* social = context ? context->getSocial() : nullptr;
    switch (button->getTag()) {
        case TUTORIAL_TAG:
            if (BaseScene* scene = runningBaseScene()) scene->goGuideGame();
            break;
        case SOUND_ON_TAG:
        case SOUND_OFF_TAG: {
            // The tag holds the state before the tap. From SOUND_ON_TAG the button gets
            // SOUND_OFF_TAG and the "off" pictures, and the user stores 1, the nonzero value
            // buildPanel() reads as off. The button is changed in place, so the next tap reverses
            // it.
            const bool turnOff = button->getTag() == SOUND_ON_TAG;
            const char* const* images = turnOff ? kSoundOff : kSoundOn;
            button->setTag(turnOff ? SOUND_OFF_TAG : SOUND_ON_TAG);
            button->loadTextures(images[0], images[1], "", ge::ui::TextureResType::PLIST);
            if (user) user->setSoundState(turnOff ? 1 : 0);
            if (context) context->applySoundSetting();
            break;
        }
        case FACEBOOK_TAG:
            if (social) social->loginFacebook();
            break;
        case WEIBO_TAG:
            if (social) social->loginWeibo();
            break;
        case LOGOUT_TAG:
            if (social) social->logout();
            break;
        case CUTIES_TAG: {
            // The scene is fetched before hide(), so opening the collection does not depend on
            // what hiding does to this panel.
            BaseScene* scene = runningBaseScene();
            hide(false);
            if (scene) scene->showCutiesBanner();
            break;
        }
        default: break;
    }
}
