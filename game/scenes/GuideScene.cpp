/*
 * Shows one video and leaves when it completes. The player is made in init, started in
 * onTransitionFinished and removed in onVideoEvent, which picks the next screen. From then on the
 * pointer is null, which the other methods check before using it.
 */
#include "scenes/GuideScene.h"

#include <new>

#include "director/Director.h"
#include "base/EventListenerTouchOneByOne.h"
#include "model/GameContext.h"
#include "model/User.h"
#include "scene/Layer.h"
#include "ui/Autoreleased.h"

using ge::experimental::ui::VideoPlayer;

GuideScene* GuideScene::create() {
    auto* scene = new (std::nothrow) GuideScene();
    return ge::ui::autoreleasedOrNull(scene, scene && scene->init());
}

bool GuideScene::init() {
    if (!BaseScene::init()) return false;
    _videoPlayer = VideoPlayer::create();
    if (!_videoPlayer) return true;
    // The player is laid out as 640 x 1136 and scaled to the visible width: a width of 1280 gives
    // a scale of 2 and a height of 2272.
    _videoPlayer->setScale(ge::Director::getInstance()->getVisibleSize().width / 640.0f);
    _videoPlayer->setKeepAspectRatioEnabled(true);
    const ge::Size& size = getContentSize();
    _videoPlayer->setPosition(ge::Vec2(size.width * 0.5f, size.height * 0.5f));
    _videoPlayer->setAnchorPoint(ge::Vec2(0.5f, 0.5f));
    _videoPlayer->setContentSize(ge::Size(640, 1136));
    _contentLayer->addChild(_videoPlayer, 15);
    _videoPlayer->addEventListener([this](ge::Ref* sender, VideoPlayer::EventType event) { onVideoEvent(sender, event); });
    _videoPlayer->setFileName(VIDEO_FILE);
    return true;
}

void GuideScene::onEnter() {
    BaseScene::onEnter();
    auto* swallow = ge::EventListenerTouchOneByOne::create();
    swallow->setSwallowTouches(true);
    // Returning true claims the touch; swallowing needs that to keep it from listeners further
    // down.
    swallow->onTouchBegan = [](ge::Touch*, ge::Event*) { return true; };
    _listeners.addWithSceneGraphPriority(swallow, this);
}

void GuideScene::onTransitionFinished() {
    if (_videoPlayer) _videoPlayer->play();
}

void GuideScene::resumeVideo() {
    if (_videoPlayer) _videoPlayer->resume();
}

void GuideScene::onVideoEvent(ge::Ref*, VideoPlayer::EventType event) {
    // Other events, such as playing or paused, change nothing, and a second completion finds the
    // pointer null.
    if (event != VideoPlayer::EventType::COMPLETED || !_videoPlayer) return;
    _videoPlayer->removeFromParentAndCleanup(true);
    _videoPlayer = nullptr;
    GameContext* context = GameContext::getInstance();
    User* user = context ? context->getUser() : nullptr;
    // The setting is read before it is cleared, as it decides the way out. Without a user the
    // credits follow.
    if (user && user->isFirstVideo()) {
        user->setFirstVideo(false);
        goMenu();
    } else {
        goCredit();
    }
}
