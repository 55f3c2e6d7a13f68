/*
 * Builds the online arena on BaseScene's layers and keeps the part that depends on the player in
 * step with login and server events. init places the fixed nodes from one Layout, then
 * updateDataButton makes the data button and the name card panel, and remakes them from nothing on
 * later login events. A star award passes from checkStarAward through the notice's callback to the
 * name card's update and ends in onNameCardUpdated; _awardRunning is held all the way, the busy
 * flag only after the notice has closed. The player record is written here in applyServerUserData
 * alone.
 */
#include "scenes/ArenaScene.h"

#include "sprites/Animate.h"
#include "actions/DelayTime.h"
#include "actions/Repeat.h"
#include "actions/Sequence.h"
#include "armature/Armature.h"
#include "audio/SimpleAudioEngine.h"
#include "director/Director.h"
#include "base/StringUtils.h"
#include "common/FrameNodes.h"
#include "common/GameSound.h"
#include "common/SceneNodes.h"
#include "common/ScreenPictures.h"
#include "model/GameContext.h"
#include "model/User.h"
#include "panels/ArenaNameCard.h"
#include "panels/ArenaNodes.h"
#include "panels/ArenaText.h"
#include "panels/CutiesBanner.h"
#include "panels/LeaderboardTVBanner.h"
#include "panels/NameCardParts.h"
#include "panels/NameCardTables.h"
#include "panels/NoticeWinBanner.h"
#include "panels/SettingBanner.h"
#include "panels/ShareNameCard.h"
#include "platform/GLView.h"
#include "scene/ClippingNode.h"
#include "scene/Layer.h"
#include "services/Server.h"
#include "services/Social.h"
#include "sprites/Animation.h"
#include "sprites/Sprite.h"
#include "ui/Autoreleased.h"
#include "ui/Button.h"

namespace {

GameContext* context() { return GameContext::getInstance(); }

// An empty map stands for a missing context or server as well as for no data, so checkStarAward
// needs one test for all three.
ge::ValueMap serverUserData() {
    return context() && context()->getServer() ? context()->getServer()->getUserData() : ge::ValueMap();
}

}  // namespace

// The values fill Layout by position, so its fields must keep their order. NARROW differs from the
// default only in the return button, (191, 1237) instead of (159, 1233); TALL moves everything
// except the start button.
ArenaScene::Layout ArenaScene::layoutFor(AspectClass shape) {
    switch (shape) {
        case AspectClass::NARROW: return {{191, 1237}, {844, 264}, {511, 780}, {511, 337}, {839, 1236}};
        case AspectClass::TALL: return {{237, 1238}, {794, 242}, {511, 758}, {511, 337}, {760, 1244}};
        default: return {{159, 1233}, {844, 264}, {511, 780}, {511, 337}, {839, 1236}};
    }
}

std::vector<std::string> ArenaScene::pictures() {
    // Joined once, on the first call. The mascot's sheet stays out of this list because the rarity
    // can change between calls; it is added to a fresh copy instead.
    static const std::vector<std::string> own = joinPictures(
        {{"arena_bg.png", "arena_bg_wave0.plist", "buttons_1.plist", "arena_scene.plist", "arena_bg_snoring.plist",
          "data_scene.plist",
          // The television.
          "lb_tv_banner.plist", "lb_tv_banner_1.plist", "lb_tv_banner_2.plist",
          // The name card, the notice of stars won.
          "buttons_4.plist", "notice_win_banner.plist", "buttons_3.plist"},
         // The name card to share, and the panels the television opens.
         ShareBanner::pictures(), SettingBanner::pictures(), CutiesBanner::pictures()});
    // The name card's mascot: of the rarity the player had (a card that
    // comes to show another holds its sheet itself).
    std::vector<std::string> names = own;
    User* player = GameContext::currentUser();
    names.push_back(NameCardTables::mascotSheet(player ? player->getRarity() : NameCardTables::MIN_RARITY));
    return names;
}

ArenaScene* ArenaScene::create() {
    auto* scene = new ArenaScene();
    return ge::ui::autoreleasedOrNull(scene, scene->init());
}

ge::ui::Button* ArenaScene::addButton(ge::Node* parent, const char* normal, const char* pressed,
                                      const ge::Vec2& position, int tag) {
    return addFrameButton(parent, normal, pressed, position, 2, tag,
                          [this](ge::Ref* sender, ge::ui::Widget::TouchEventType type) { onButton(sender, type); });
}

bool ArenaScene::init() {
    // Must come first: it creates the content and banner layers that the rest of this method
    // fills.
    if (!BaseScene::init()) return false;
    ge::Director* director = ge::Director::getInstance();
    const ge::Size size = getContentSize();
    if (ge::Sprite* background = fileSprite("arena_bg.png")) {
        background->setPosition(size.width / 2, size.height / 2);
        _contentLayer->addChild(background, 0);
    }
    // A node of its own lets updateDataButton clear the button with removeAllChildren and leave
    // the fixed nodes alone.
    _dataButtonHolder = ge::Node::create();
    _contentLayer->addChild(_dataButtonHolder, 1);

    if (armature::Armature* sea = sceneArmature("arena_bg_wave", true)) {
        const ge::Size design = director->getOpenGLView() ? director->getOpenGLView()->getDesignResolutionSize() : size;
        sea->setPosition(design.width / 2, design.height / 2);
        _contentLayer->addChild(sea, 1);
    }
    // The effect loops, so its id is kept for onExit to stop it.
    _seaSound = playGameEffect("sea_0.mp3", true);

    _layout = layoutFor(visibleAspectClass());
    addButton(_contentLayer, "btn_return_0.png", "btn_return_1.png", _layout.returnButton, RETURN_TAG);
    placeChild(_contentLayer, frameSprite("arena_banner_1.png"), _layout.bed.x, _layout.bed.y);
    if (ge::Sprite* snoring =
            placeChild(_contentLayer, frameSprite("arena_bg_snoring_0001.png"), _layout.bed.x, _layout.bed.y + 10)) {
        std::vector<std::string> frames;
        // The padding gives arena_bg_snoring_0001.png for i = 1 and arena_bg_snoring_0010.png for
        // i = 10. Each round of the loop below rests for a second before it plays them.
        for (int i = 1; i <= 10; ++i) frames.push_back(ge::StringUtils::format("arena_bg_snoring_%04d.png", i));
        snoring->runAction(ge::RepeatForever::create(ge::Sequence::create(
            ge::DelayTime::create(1.0f), ge::Animate::create(animationOfFrames(frames, 1.0f / 12)))));
    }
    placeChild(_contentLayer, LeaderboardTVBanner::create(), _layout.television.x, _layout.television.y, 3);
    addButton(_contentLayer, "btn_start_0.png", "btn_start_1.png", _layout.startButton, START_TAG);
    // Comes after the holder and _layout are set, since it uses both.
    updateDataButton();
    return true;
}

void ArenaScene::onEnter() {
    BaseScene::onEnter();
    // BaseScene listens to the same event for the busy flag; this second listener only rebuilds
    // the button and panel. Both are removed in BaseScene::onExit.
    _listeners.addCustom(Social::EVENT_LOGGED_IN_OR_OUT, [this] { updateDataButton(); });
    _listeners.addCustom(Server::EVENT_USER_DATA, [this] { checkStarAward(); });
}

void ArenaScene::onExit() {
    audio::SimpleAudioEngine::getInstance()->stopEffect(_seaSound);
    BaseScene::onExit();
}

// User data that arrived before onEnter raised no event here, so they are looked at once when the
// incoming static has ended.
void ArenaScene::onTransitionFinished() { checkStarAward(); }

void ArenaScene::onButton(ge::Ref* sender, ge::ui::Widget::TouchEventType type) {
    if (!buttonTouchEnded(type)) return;
    switch (senderTag(sender)) {
        case RETURN_TAG: goBack(); break;
        case DATA_TAG:
            if (_nameCardPanel) _nameCardPanel->show();
            break;
        case START_TAG: {
            User* user = context() ? context()->getUser() : nullptr;
            if (user && user->isFirstGuide()) {
                goGuideGame();
            } else {
                goGame();
            }
            break;
        }
        default: break;
    }
}

// Clears each pointer right after the dismissal, so no later step reaches a panel that is gone.
void ArenaScene::dropNameCardPanel() {
    if (_starNotice) {
        _starNotice->dismiss();
        _starNotice = nullptr;
    }
    if (_nameCardPanel) {
        _nameCardPanel->dismiss();
        _nameCardPanel = nullptr;
    }
    // The busy flag is lowered only when a chain was running; otherwise one raised by a login in
    // progress stays up.
    if (_awardRunning) {
        _awardRunning = false;
        setBusy(false);
    }
}

void ArenaScene::updateDataButton() {
    Social* social = context() ? context()->getSocial() : nullptr;
    const int state = social ? social->getState() : SocialState::NONE;
    // Everything is taken down before the state is looked at, so repeated events never leave two
    // buttons or panels, and the photo is read anew.
    _dataButtonHolder->removeAllChildren();
    dropNameCardPanel();
    // The button also stays while a logout is under way; in the other states the holder remains
    // empty and _nameCardPanel null.
    if (state != SocialState::LOGGING_OUT && state != SocialState::LOGGED_IN) return;

    ge::ui::Button* button = addButton(_dataButtonHolder, "btn_data_0.png", "btn_data_1.png", _layout.dataButton, DATA_TAG);
    if (button) {
        auto* photo = placeChild(button, ge::Node::create(), 75, 96);
        photo->setScale(0.74f);
        photo->setAnchorPoint(ge::Vec2(0.5f, 0.5f));
        placeChild(photo, frameSprite("arena_banner_photo_1.png"), 0, 0);
        auto* clip = placeChild(photo, ge::ClippingNode::create(), 0, 0);
        clip->setAlphaThreshold(0.05f);
        // The frame's own picture serves as the stencil, so the profile picture shows only within
        // its shape.
        clip->setStencil(frameSprite("arena_banner_photo_1.png"));
        User* user = context() ? context()->getUser() : nullptr;
        placeChild(clip, profilePicture(user ? user->getProfile() : ""), 0, 0);
    }
    // Placed a full window height up, where it waits until it is shown.
    _nameCardPanel = placeChild(_bannerLayer, ArenaNameCardBanner::create(), 0, ge::Director::getInstance()->getWinSize().height);
}

void ArenaScene::checkStarAward() {
    // One award at a time: the running one merges the newest data at its end.
    if (_awardRunning) return;
    Social* social = context() ? context()->getSocial() : nullptr;
    User* user = context() ? context()->getUser() : nullptr;
    if (!social || !social->isLoggedIn() || !user) return;
    const ge::ValueMap data = serverUserData();
    if (data.empty()) return;
    const int stars = mapValue(data, "star").asInt();
    // With 12 stars on the server and 9 in the record, the notice announces 3. Equal or fewer
    // stars, no name card panel or a notice that cannot be made all lead to the silent merge
    // below.
    if (stars > user->getStar() && _nameCardPanel) {
        _starNotice = NoticeWinBanner::create(stars - user->getStar(), [this] { onStarNoticeClosed(); });
        if (_starNotice) {
            _awardRunning = true;
            _bannerLayer->addChild(_starNotice, 1);
            _starNotice->show();
            return;
        }
    }
    applyServerUserData();
}

void ArenaScene::onStarNoticeClosed() {
    // Has to be read before the pointer is cleared. A mask that the notice left is reused: the
    // card is then told not to bring its own.
    const bool maskInPlace = _starNotice && _starNotice->leftMask();
    _starNotice = nullptr;
    // Touches are blocked while the card animates; onNameCardUpdated or dropNameCardPanel lifts
    // this.
    setBusy(true);
    if (_nameCardPanel) _nameCardPanel->showAndUpdate(!maskInPlace);
}

void ArenaScene::onNameCardUpdated() {
    // An update that ends after the chain was dropped, or that belongs to no award, must not merge
    // or celebrate anything.
    if (!_awardRunning) return;
    _awardRunning = false;
    setBusy(false);
    if (!applyServerUserData()) return;
    if (ShareNameCard* share = ShareNameCard::create()) {
        _bannerLayer->addChild(share);
        share->show();
    }
}

bool ArenaScene::applyServerUserData() {
    User* user = context() ? context()->getUser() : nullptr;
    if (!user) return false;
    ge::ValueMap data = serverUserData();
    // Erased from a local copy, so the server's own data keep their score while the record's score
    // is not overwritten by the merge.
    data.erase("score");
    const int rarity = mapValue(data, "rarity").asInt();
    // Read before the merge, which may change it: a record at 2 and a server at 3 return true, 3
    // and 3 return false.
    const int old = user->getRarity();
    user->mergeServerData(data);
    return rarity > old;
}
