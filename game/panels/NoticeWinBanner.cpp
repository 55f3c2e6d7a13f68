/*
 * Builds the card that announces stars won and runs its short life on the screen. The card is laid
 * out at scale 0, so nothing shows until show() puts a mask on the running screen and scales the
 * card up. It leaves in one of two ways: close(), reached from the OK button, shrinks it and then
 * runs the callback, while dismiss() cuts everything short. _holdsMask tells both exits whether
 * this notice still has a mask to pop.
 */
#include "panels/NoticeWinBanner.h"

#include "actions/ActionEase.h"
#include "actions/ActionInstant.h"
#include "actions/CallFunc.h"
#include "actions/ScaleTo.h"
#include "actions/Sequence.h"
#include "director/Director.h"
#include "base/StringUtils.h"
#include "common/FrameNodes.h"
#include "common/GameSound.h"
#include "common/Localization.h"
#include "panels/ArenaNodes.h"
#include "panels/IncreaseLabel.h"
#include "scenes/BaseScene.h"
#include "sprites/Sprite.h"
#include "text/Label.h"
#include "ui/Autoreleased.h"
#include "ui/Button.h"

NoticeWinBanner* NoticeWinBanner::create(int stars, Callback closeCallback) {
    if (!hasFrame("arena_data_banner_1.png")) return nullptr;
    auto* notice = new NoticeWinBanner();
    return ge::ui::autoreleasedOrNull(notice, notice->initWithStars(stars, std::move(closeCallback)));
}

NoticeWinBanner::~NoticeWinBanner() = default;

bool NoticeWinBanner::initWithStars(int stars, Callback closeCallback) {
    if (!initWithSpriteFrameName("arena_data_banner_1.png")) return false;
    _closeCallback = std::move(closeCallback);
    setContentSize(ge::Size(615, 525));
    const ge::Size window = ge::Director::getInstance()->getWinSize();
    setPosition(window.width / 2, window.height / 2);
    setScale(0);

    ge::Localization* texts = ge::Localization::getInstance();
    placeChild(this, frameSprite("arena_banner_star.png"), 307, 518);
    placeChild(this, localizedLabel(texts->getString("notification_win_star_0"), 50), 307, 375);
    ge::Label* number = numberLabel(addThousandsSeparators(ge::StringUtils::format("%d", stars)), 50);
    if (number) number->setColor(kArenaTextColor);
    placeChild(this, pairRow(number, frameSprite("arena_banner_star_0.png"), 10), 307, 298);
    placeChild(this, localizedLabel(texts->getString("notification_win_star_1"), 50), 307, 236);
    addFrameButton(this, "btn_ok_0.png", "btn_ok_1.png", ge::Vec2(307, 23), 0, OK_TAG,
                   [this](ge::Ref* sender, ge::ui::Widget::TouchEventType type) { onOkButton(sender, type); });
    return true;
}

void NoticeWinBanner::show() {
    if (BaseScene* scene = runningBaseScene()) {
        // The count is read before the push: a screen with 0 masks passes -1, one with 1 or more
        // passes 0.
        scene->pushBannerMask(scene->getBannerCount() < 1 ? -1 : 0);
        _holdsMask = true;
    }
    runAction(ge::EaseBackOut::create(ge::ScaleTo::create(0.3f, 1.0f)));
    playGameEffect("banner.mp3");
}

void NoticeWinBanner::close() {
    // The button can still be tapped during the 0.3 second shrink; a second close must not start
    // the sequence again.
    if (_closing) return;
    _closing = true;
    BaseScene* scene = runningBaseScene();
    // The count includes this notice's own mask. With 2, the pop leaves 1 for what lies
    // underneath; with 1, the mask stays and _holdsMask remains true for leftMask().
    if (_holdsMask && scene && scene->getBannerCount() > 1) {
        scene->popBannerMask();
        _holdsMask = false;
    }
    stopAllActions();
    // The callback runs before the removal, while the notice still exists and can answer
    // leftMask().
    runAction(ge::Sequence::create(ge::EaseBackIn::create(ge::ScaleTo::create(0.3f, 0.0f)), ge::CallFunc::create([this] {
                                       if (_closeCallback) _closeCallback();
                                       // The mask, if left, is the callback's panel's now.
                                       _holdsMask = false;
                                   }),
                                   ge::RemoveSelf::create(true)));
}

void NoticeWinBanner::dismiss() {
    if (_holdsMask) {
        if (BaseScene* scene = runningBaseScene()) scene->popBannerMask();
        _holdsMask = false;
    }
    // Stopping the actions also cancels a close() under way, so its pending callback never runs.
    stopAllActions();
    removeFromParentAndCleanup(true);
}

void NoticeWinBanner::onOkButton(ge::Ref*, ge::ui::Widget::TouchEventType type) {
    if (buttonTouchEnded(type)) {
        close();
    }
}
