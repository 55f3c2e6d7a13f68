/*
 * Shows one of four views on the television, chosen by updateView from the state of the
 * leaderboard, the login and the round. Leaderboard and login events rebuild the view directly.
 * The knob and the "me" button instead change the page or segment first and then call playSnow,
 * which rebuilds in the middle of its effect. Page and segment are members, so they survive the
 * rebuilds, while the nodes of the view do not.
 */
#include "panels/LeaderboardTVBanner.h"

#include "actions/ActionEase.h"
#include "actions/ActionInstant.h"
#include "sprites/Animate.h"
#include "actions/CallFunc.h"
#include "actions/DelayTime.h"
#include "actions/FadeTo.h"
#include "actions/Repeat.h"
#include "actions/ScaleTo.h"
#include "actions/Sequence.h"
#include "actions/Spawn.h"
#include "base/StringUtils.h"
#include "common/FrameNodes.h"
#include "common/GameSound.h"
#include "common/Localization.h"
#include "common/SceneNodes.h"
#include "model/GameContext.h"
#include "panels/ArenaNodes.h"
#include "panels/ArenaTime.h"
#include "panels/ChannelButton.h"
#include "panels/LoadingLabel.h"
#include "scenes/BaseScene.h"
#include "services/Server.h"
#include "services/Social.h"
#include "sprites/Animation.h"
#include "text/Label.h"
#include "ui/Autoreleased.h"
#include "ui/Button.h"

LeaderboardTVBanner* LeaderboardTVBanner::create() {
    if (!hasFrame("arena_tv_television_0.png")) return nullptr;
    auto* tv = new LeaderboardTVBanner();
    return ge::ui::autoreleasedOrNull(tv, tv->init());
}

bool LeaderboardTVBanner::init() {
    if (!initWithSpriteFrameName("arena_tv_television_0.png")) return false;
    placeChild(this, frameSprite("arena_tv_television_1.png"), 220, 684);
    _content = ge::Node::create();
    addChild(_content);
    // Separate from the content because updateView empties that node while the snow is still
    // running. Added later, it is also drawn on top.
    _effects = ge::Node::create();
    addChild(_effects);
    updateView();
    return true;
}

void LeaderboardTVBanner::onEnter() {
    Sprite::onEnter();
    _listeners.addCustom(Server::EVENT_REALTIME_LEADERBOARD_LOADED, [this] { updateView(); });
    _listeners.addCustom(Social::EVENT_LOGGED_IN_OR_OUT, [this] { updateView(); });
}

void LeaderboardTVBanner::onExit() {
    _listeners.removeAll();
    Sprite::onExit();
}

void LeaderboardTVBanner::updateView() {
    _content->removeAllChildren();
    // The knob was a child of the content just cleared, so the old pointer must not be kept; only
    // showChannels sets it again.
    _channelButton = nullptr;
    GameContext* context = GameContext::getInstance();
    Server* s = GameContext::currentServer();
    Social* social = context ? context->getSocial() : nullptr;
    // The order decides which message wins: a missing leaderboard comes before a missing login,
    // and only with both present does the state of the round count.
    if (!s || !s->hasRealtimeLeaderboard()) {
        showNoSignal();
    } else if (!social || !social->isLoggedIn()) {
        showLoginTip();
    } else if (s->hasAthletics()) {
        showChannels();
    } else {
        showNoShow();
    }
}

// Hands back the picture so a view can attach its own nodes to it; callers have to allow for null
// when the frame is missing.
ge::Sprite* LeaderboardTVBanner::showScreenPicture(const std::string& frame, float x, float y) {
    placeChild(_content, frameSprite("arena_tv_television_2.png"), 650, 416);
    return placeChild(_content, frameSprite(frame), x, y);
}

void LeaderboardTVBanner::showNoSignal() {
    _view = View::NO_SIGNAL;
    ge::Sprite* picture = showScreenPicture("arena_tv_no_signal.png", 300, 329);
    LoadingLabel* status = LoadingLabel::create(55);
    if (!picture || !status) return;
    status->setPosition(277, 223);
    picture->addChild(status);
    Server* s = GameContext::currentServer();
    // A request under way reads as searching; in any other state the text says that there is no
    // signal.
    const bool searching = s && s->getRealtimeLeaderboardState() == RequestState::SENDING;
    ge::Localization* texts = ge::Localization::getInstance();
    status->setText(texts->getString(searching ? "lb_tv_searching_signal" : "lb_tv_no_signal"), searching);
}

ge::ui::Button* LeaderboardTVBanner::addButton(const char* normal, const char* pressed, float x, float y, int tag) {
    return addFrameButton(_content, normal, pressed, ge::Vec2(x, y), 0, tag,
                          [this](ge::Ref* sender, ge::ui::Widget::TouchEventType type) { onButton(sender, type); });
}

void LeaderboardTVBanner::showLoginTip() {
    _view = View::LOGIN_TIP;
    showScreenPicture("arena_banner_connect.png", 300, 329);
    placeChild(_content, localizedLabel(ge::Localization::getInstance()->getString("log_in_tip"), 48), 300, 360);
    if (ge::ui::Button* connect = addButton("btn_connect_0.png", "btn_connect_1.png", 300, 239, CONNECT_TAG)) {
        // One round takes 2.2 s: a rest of 1.4 s, then two pulses of 0.4 s each.
        connect->runAction(ge::RepeatForever::create(
            ge::Sequence::create(ge::DelayTime::create(1.4f), ge::ScaleTo::create(0.2f, 1.1f), ge::ScaleTo::create(0.2f, 1.0f),
                                 ge::ScaleTo::create(0.2f, 1.1f), ge::ScaleTo::create(0.2f, 1.0f))));
    }
}

void LeaderboardTVBanner::showNoShow() {
    _view = View::NO_SHOW;
    if (ge::Sprite* picture = showScreenPicture("arena_tv_no_show.png", 299, 332)) {
        // While this countdown stands at zero it asks the server for a new leaderboard, and the
        // loaded event then replaces this view.
        placeChild(picture, ArenaTime::create(50), 239, 160);
    }
}

void LeaderboardTVBanner::showChannels() {
    _view = View::CHANNELS;
    placeChild(_content, ArenaTimeBanner::create(), 476, 685);
    addButton("btn_tv_me_0.png", "btn_tv_me_1.png", 650, 320, ME_TAG);
    Server* s = GameContext::currentServer();
    const int count = s ? s->getRewardListCount() : 0;
    _channelButton = ChannelButton::create(count);
    if (_channelButton) {
        _channelButton->setPosition(652, 458);
        _channelButton->addTouchEventListener(
            [this](ge::Ref* sender, ge::ui::Widget::TouchEventType type) { onButton(sender, type); });
        _content->addChild(_channelButton, 0, CHANNEL_TAG);
    }
    // Brings the index back into range, as the number of lists may have changed since it was set.
    // With 5 lists, 7 becomes 2; the added count turns -1 into 4 instead of leaving it negative.
    if (count > 0) _segmentIndex = ((_segmentIndex % count) + count) % count;
    // Without reward lists the player's own page stands in, but _page is left as it is, so the
    // chosen segment page returns once lists arrive.
    const bool own = _page == OWN_PAGE || count == 0;
    // On the own page the pointer keeps the remembered segment, with its number not highlighted.
    if (_channelButton) _channelButton->setChannel(_segmentIndex, !own);
    if (own) {
        showMe();
    } else {
        showReward(_segmentIndex);
    }
}

void LeaderboardTVBanner::onButton(ge::Ref* sender, ge::ui::Widget::TouchEventType type) {
    if (!buttonTouchEnded(type)) return;
    switch (senderTag(sender)) {
        case CHANNEL_TAG: changeChannel(); break;
        case ME_TAG:
            // Pressing the button while the own page is already selected does nothing, so no snow
            // plays without a change.
            if (_page != OWN_PAGE) {
                _page = OWN_PAGE;
                playSnow();
            }
            break;
        case CONNECT_TAG:
            // Opens the settings panel rather than logging in from here; this view changes when
            // the login event arrives.
            if (BaseScene* scene = runningBaseScene()) scene->showSettingBanner();
            break;
        default: break;
    }
}

// From the own page the first press only returns to the remembered segment; further presses
// advance it. With 3 lists, index 2 goes on to 0. With none the index simply grows, and
// showChannels folds it into range later.
void LeaderboardTVBanner::changeChannel() {
    if (_page == OWN_PAGE) {
        _page = SEGMENT_PAGE;
    } else {
        Server* s = GameContext::currentServer();
        const int count = s ? s->getRewardListCount() : 0;
        _segmentIndex = count > 0 ? (_segmentIndex + 1) % count : _segmentIndex + 1;
    }
    playSnow();
}

// Callers set the page and segment beforehand, so this only delays when the change becomes
// visible. If presses overlap, each effect rebuilds from the newest state.
void LeaderboardTVBanner::playSnow() {
    playGameEffect("TV_0.mp3");
    std::vector<std::string> names;
    // The remainder alternates between pictures 1 and 0, which makes twelve frames flicker from
    // two images.
    for (int i = 1; i <= 12; ++i) names.push_back(ge::StringUtils::format("arena_tv_snow_%d.png", i % 2));
    ge::Animation* animation = animationOfFrames(names, 0.1f);
    ge::Sprite* snow = frameSprite("snow_0.png");
    if (!snow || animation->getFrames().empty()) {
        // No snow to hide the change behind: the change shows at once.
        updateView();
        return;
    }
    placeChild(_effects, snow, 300, 329);
    snow->setOpacity(0);
    // With all twelve frames at 0.1 s the animation lasts 1.2 s, so each half is 0.6 s.
    const float half = animation->getDuration() / 2;
    // The flicker runs beside a fade in and a fade out. The view is rebuilt between the two fades,
    // when the snow is opaque and hides the switch, and the sprite removes itself at the end.
    snow->runAction(ge::Sequence::create(
        ge::Spawn::create(ge::Animate::create(animation),
                          ge::Sequence::create(ge::EaseIn::create(ge::FadeIn::create(half), 0.75f),
                                               ge::CallFunc::create([this] { updateView(); }),
                                               ge::EaseIn::create(ge::FadeOut::create(half), 2.0f))),
        ge::RemoveSelf::create(true)));
}
