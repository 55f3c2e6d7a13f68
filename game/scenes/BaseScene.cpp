/*
 * Gives the game's screens their common parts: stacked layers, a touch block while busy, blurred
 * masks behind panels, and the passage from one screen to another. Screens and panels are
 * registered as factories in two shared maps, so this code names no concrete screen class. goTo
 * looks up the target and runs a ScreenChange that holds a snapshot, the way forward and the ways
 * back; presentScene later puts up the new screen, and playIncomingStatic uncovers it.
 * _changingScene makes goTo refuse a second change until that static has ended.
 */
#include "scenes/BaseScene.h"

#include <map>
#include <new>

#include "actions/ActionEase.h"
#include "actions/ActionInstant.h"
#include "actions/ActionManager.h"
#include "sprites/Animate.h"
#include "actions/CallFunc.h"
#include "actions/DelayTime.h"
#include "actions/FadeTo.h"
#include "actions/Sequence.h"
#include "actions/Spawn.h"
#include "director/Director.h"
#include "base/EventListenerTouchOneByOne.h"
#include "base/Log.h"
#include "base/StringUtils.h"
#include "common/FrameNodes.h"
#include "common/GameSound.h"
#include "model/GameContext.h"
#include "panels/BaseBanner.h"
#include "sprites/RenderTexture.h"
#include "scene/Layer.h"
#include "scenes/GaussianBlurMask.h"
#include "scenes/ScreenChange.h"
#include "scenes/Signal.h"
#include "services/Server.h"
#include "services/Social.h"
#include "sprites/Animation.h"
#include "sprites/Sprite.h"
#include "sprites/SpriteFrameCache.h"
#include "ui/Autoreleased.h"

namespace {

// What setScreen stores for one kind of screen. Any of the three functions may be empty, so each
// is tested before it is called.
struct ScreenEntry {
    BaseScene::ScreenFactory create;
    BaseScene::ScreenTest isA;
    BaseScene::ScreenPictureList pictures;
};

// A local static exists from the first call on, so registering works even during the start-up of
// other static objects. All scenes share the map.
std::map<GameScreen, ScreenEntry>& screens() {
    static std::map<GameScreen, ScreenEntry> registered;
    return registered;
}

std::map<GamePanel, BaseScene::PanelFactory>& panels() {
    static std::map<GamePanel, BaseScene::PanelFactory> registered;
    return registered;
}

const char* screenName(GameScreen screen) {
    switch (screen) {
        case GameScreen::MENU: return "menu";
        case GameScreen::ARENA: return "arena";
        case GameScreen::GAME: return "game";
        case GameScreen::CREDIT: return "credits";
        case GameScreen::GUIDE: return "intro video";
        case GameScreen::GUIDE_GAME: return "tutorial game";
    }
    return "?";
}

// False for a kind that is unregistered or has no test, so goBack and waysBack treat such a screen
// as unknown.
bool isScreen(const BaseScene* scene, GameScreen screen) {
    auto found = screens().find(screen);
    return found != screens().end() && found->second.isA && found->second.isA(scene);
}

// The way to a registered screen, for a change.
ScreenChange::Way wayTo(GameScreen screen) {
    // at() throws for an unregistered screen; both callers look the entry up first.
    const ScreenEntry& entry = screens().at(screen);
    return {entry.create, entry.pictures ? entry.pictures() : std::vector<std::string>(), screenName(screen)};
}

// Where a change to `coming` that cannot be made leads back to: the
// registered kind of the leaving screen (the tutorial game before the game,
// whose kind it shares), made again, then the menu; never `coming` itself.
std::vector<ScreenChange::Way> waysBack(const BaseScene* leaving, GameScreen coming) {
    std::vector<GameScreen> kinds;
    // The order decides, as the first match wins: a tutorial game also passes the game's test and
    // must be asked about before it.
    for (GameScreen kind : {GameScreen::GUIDE_GAME, GameScreen::GAME, GameScreen::GUIDE, GameScreen::CREDIT,
                            GameScreen::ARENA, GameScreen::MENU}) {
        if (isScreen(leaving, kind)) {
            kinds.push_back(kind);
            break;
        }
    }
    // Keeps the menu from being listed twice when it is the leaving screen.
    if (kinds.empty() || kinds.front() != GameScreen::MENU) kinds.push_back(GameScreen::MENU);
    std::vector<ScreenChange::Way> ways;
    for (GameScreen kind : kinds) {
        auto found = screens().find(kind);
        // From the arena to the game this yields arena, then menu; from the arena to the menu only
        // the arena is left. The list can be empty.
        if (kind != coming && found != screens().end() && found->second.create) ways.push_back(wayTo(kind));
    }
    return ways;
}

// The snow: "snow_<i mod 2>.png" for i = 1 to count, 0.1 s each, once; the
// frames the cache does not have are skipped.
ge::Animation* snowAnimation(int count) {
    ge::Vector<ge::SpriteFrame*> frames;
    ge::SpriteFrameCache* cache = ge::SpriteFrameCache::getInstance();
    int missing = 0;
    for (int i = 1; i <= count; ++i) {
        // i % 2 alternates the two pictures: a count of 4 gives 1, 0, 1, 0 and lasts 0.4 s.
        // Skipped frames shorten the duration, which the callers use for their fades and waits.
        ge::SpriteFrame* frame = cache->getSpriteFrameByName(ge::StringUtils::format("snow_%d.png", i % 2));
        if (frame) {
            frames.pushBack(frame);
        } else {
            ++missing;
        }
    }
    if (missing > 0) ge::log("BaseScene: %d of %d frames of the static are missing", missing, count);
    return ge::Animation::createWithSpriteFrames(frames, 0.1f, 1);
}

ge::Vec2 middleOf(const ge::Node* node) {
    const ge::Size& size = node->getContentSize();
    return ge::Vec2(size.width * 0.5f, size.height * 0.5f);
}

// A snow sprite at the middle of the scene on its top layer at z 2; null
// (logged) without the frame.
ge::Sprite* addSnow(BaseScene* scene, uint8_t opacity) {
    ge::Sprite* snow = frameSprite("snow_0.png");
    if (!snow) return nullptr;
    snow->setPosition(middleOf(scene));
    // The start of the caller's fade: 0 for snow that comes up, 255 for snow that clears.
    snow->setOpacity(opacity);
    scene->getTopLayer()->addChild(snow, 2);
    return snow;
}

}  // namespace

BaseScene* BaseScene::create() {
    auto* scene = new (std::nothrow) BaseScene();
    return ge::ui::autoreleasedOrNull(scene, scene && scene->init());
}

// A static list keeps the returned reference valid. Being a static method, it is hidden by a
// subclass's own pictures(), not overridden.
const std::vector<std::string>& BaseScene::pictures() {
    static const std::vector<std::string> none;
    return none;
}

BaseScene::BaseScene() = default;
BaseScene::~BaseScene() = default;

// Subclasses call this before adding anything, since it makes the layers. Panels lie over the
// content at 2 against 1, and the top layer has the largest 32-bit int as its z order, so the snow
// covers both.
bool BaseScene::init() {
    if (!Scene::init()) return false;
    _contentLayer = ge::Layer::create();
    addChild(_contentLayer, 1);
    _bannerLayer = ge::Layer::create();
    addChild(_bannerLayer, 2);
    _topLayer = ge::Layer::create();
    _topLayer->setContentSize(ge::Director::getInstance()->getVisibleSize());
    _topLayer->setTag(TOP_LAYER_TAG);
    addChild(_topLayer, 2147483647);
    return true;
}

// ---- listeners and the busy flag --------------------------------------------

void BaseScene::onEnter() {
    Scene::onEnter();
    // The negative fixed priority puts this listener ahead of those attached to nodes, so it can
    // keep a touch from every button.
    auto* blocker = ge::EventListenerTouchOneByOne::create();
    blocker->setSwallowTouches(true);
    blocker->onTouchBegan = [this](ge::Touch* touch, ge::Event* event) { return onTouchBegan(touch, event); };
    _listeners.addWithFixedPriority(blocker, -1);
    _listeners.addCustom(Social::EVENT_LOGGED_IN_OR_OUT, [this] { onSocialEvent(); });
    _listeners.addCustom(Server::EVENT_LOGIN_USER, [this] { onServerLoginEvent(); });
}

void BaseScene::onExit() {
    // The listeners capture this scene, so they go before it leaves; onEnter adds them again.
    _listeners.removeAll();
    Scene::onExit();
}

// Claiming the touch makes the listener swallow it; returning false lets it go on to the buttons.
bool BaseScene::onTouchBegan(ge::Touch*, ge::Event*) { return _busy; }

// Worked out from the arguments alone. A login raises the flag, LOGGED_IN leaves it raised, and
// the server's answer lowers it in busyAfterServerLoginEvent, so touches stay blocked between the
// two steps.
bool BaseScene::busyAfterSocialEvent(bool busy, int socialState) {
    switch (socialState) {
        case SocialState::NONE: return false;
        case SocialState::LOGGING_IN_FACEBOOK:
        case SocialState::LOGGING_IN_WEIBO:
        case SocialState::LOGGING_OUT: return true;
        default: return busy;  // logged in: the server's login follows
    }
}

// A failed login lowers the flag just as a successful one does, or the screen would stay blocked.
bool BaseScene::busyAfterServerLoginEvent(bool busy, int loginState) {
    switch (loginState) {
        case RequestState::SENDING: return true;
        case RequestState::SUCCEEDED:
        case RequestState::FAILED: return false;
        default: return busy;
    }
}

// Without a context or social service the flag keeps its value.
void BaseScene::onSocialEvent() {
    GameContext* context = GameContext::getInstance();
    if (context && context->getSocial()) _busy = busyAfterSocialEvent(_busy, context->getSocial()->getState());
}

void BaseScene::onServerLoginEvent() {
    GameContext* context = GameContext::getInstance();
    if (context && context->getServer()) {
        _busy = busyAfterServerLoginEvent(_busy, context->getServer()->getLoginState());
    }
}

// ---- panel masks --------------------------------------------------------------

void BaseScene::pushBannerMask(int zOrder) {
    // Draws the screen into a texture, blurs it across and then down, and gives the result to a
    // new mask under the panel about to open. The masks form a stack that popBannerMask takes from
    // the end.
    const ge::Size& size = _contentLayer->getContentSize();
    const int w = static_cast<int>(size.width);
    const int h = static_cast<int>(size.height);
    // Holds every texture of the chain, as each pass draws the sprite of the one before; the mask
    // receives them all with the last.
    std::vector<ge::RenderTexture*> passes;

    // The stencil buffer is needed because the layers may hold clipping nodes. The blur passes
    // draw a single sprite and go without.
    ge::RenderTexture* pass0 =
        ge::RenderTexture::create(w, h, ge::Texture2D::PixelFormat::RGBA8888, GL_DEPTH24_STENCIL8_OES);
    ge::RenderTexture* last = nullptr;
    if (pass0) {
        pass0->begin();
        _contentLayer->visit();
        // Panels already open belong in the picture too. If an earlier mask has hidden the content
        // layer, the screen still gets in through that mask, a child of this layer.
        _bannerLayer->visit();
        pass0->end();
        passes.push_back(pass0);
        last = pass0;
        // Horizontal, then vertical: each pass draws the previous one's picture
        // with the blur program into a new texture.
        const struct {
            const char* defines;
            bool horizontal;
        } blurs[] = {{"\n#define HORIZONTAL_BLUR_9\n", true}, {"\n#define VERTICAL_BLUR_9\n", false}};
        const float height = pass0->getSprite()->getContentSize().height;
        for (const auto& blur : blurs) {
            ge::Sprite* picture = last->getSprite();
            // The step is 1.5 units as a fraction of the side being blurred: 1.5 / 1000 = 0.0015
            // for a width of 1000.
            const double side = blur.horizontal ? picture->getContentSize().width : height;
            ge::GLProgramState* state = createGaussianBlurState(blur.defines, 5.0f, static_cast<float>(1.0 / side * 1.5));
            ge::RenderTexture* pass = ge::RenderTexture::create(w, h, ge::Texture2D::PixelFormat::RGBA8888, 0);
            // Half a blur is not used: clearing last drops the captured picture altogether, and
            // the mask is still added without one.
            if (!state || !pass) {
                last = nullptr;
                break;
            }
            // With its corner at the origin the picture fills the new texture exactly; anchored at
            // its centre, most of it would fall outside.
            picture->setAnchorPoint(ge::Vec2(0, 0));
            // The vertical pass draws its picture upside down, so the last
            // texture holds its rows top first, as a picture read from a file
            // would: the mask shows it as it is. The blur is the same either way up.
            if (!blur.horizontal) picture->setFlippedY(false);
            picture->setGLProgramState(state);
            pass->begin();
            picture->visit();
            pass->end();
            passes.push_back(pass);
            last = pass;
        }
    }
    if (!last) ge::log("BaseScene: the blur of the screen cannot be made; the panel opens over plain black");

    GaussianBlurMask* mask = GaussianBlurMask::create();
    if (!mask) return;
    // Numbered by the depth of the stack, so masks open together have different names:
    // banner_mask_0, then banner_mask_1. A name is used again after its mask is popped.
    const std::string name = ge::StringUtils::format("banner_mask_%ld", static_cast<long>(_bannerMasks.size()));
    _bannerLayer->addChild(mask, zOrder);
    if (last) mask->setCapturedTexture(last, name, passes);
    _bannerMasks.push_back(mask);
}

// Undoes the newest pushBannerMask and does nothing on an empty stack. The capture is cancelled
// before the mask is removed, and the content layer is shown again in case onBannerMaskReady had
// hidden it.
void BaseScene::popBannerMask() {
    if (_bannerMasks.empty()) return;
    GaussianBlurMask* mask = _bannerMasks.back();
    _bannerMasks.pop_back();
    mask->cancelCapture();
    mask->removeFromParentAndCleanup(true);
    _contentLayer->setVisible(true);
}

// Once the mask's picture covers the screen, the content beneath need not be drawn.
void BaseScene::onBannerMaskReady() { _contentLayer->setVisible(false); }

// ---- panels -------------------------------------------------------------------

void BaseScene::setPanel(GamePanel panel, PanelFactory create) { panels()[panel] = std::move(create); }

// A panel that is unregistered, has an empty factory or fails to be made ends in the same log
// line, with nothing added.
void BaseScene::showPanel(GamePanel panel) {
    auto found = panels().find(panel);
    BaseBanner* banner = found != panels().end() && found->second ? found->second() : nullptr;
    if (!banner) {
        ge::log("BaseScene: no panel to show (%d)", static_cast<int>(panel));
        return;
    }
    _bannerLayer->addChild(banner);
    banner->show();
}

void BaseScene::showSettingBanner() { showPanel(GamePanel::SETTINGS); }

void BaseScene::showCutiesBanner() { showPanel(GamePanel::CUTIES); }

// ---- scene changes ------------------------------------------------------------

void BaseScene::setScreen(GameScreen screen, ScreenFactory create, ScreenTest isA, ScreenPictureList pictures) {
    // Registering a kind again replaces its earlier entry.
    screens()[screen] = ScreenEntry{std::move(create), std::move(isA), std::move(pictures)};
}

// Wraps a fixed list in a function, so that one form of entry serves both; the list is captured by
// value and outlives the caller's.
void BaseScene::setScreen(GameScreen screen, ScreenFactory create, ScreenTest isA,
                          std::vector<std::string> pictures) {
    setScreen(screen, std::move(create), std::move(isA), ScreenPictureList([pictures] { return pictures; }));
}

// Afterwards goTo and showPanel only log, and goBack finds no kind that matches.
void BaseScene::clearRegistrations() {
    screens().clear();
    panels().clear();
}

// Each failure returns before _changingScene is set, so a change that could not be made can be
// tried again. The flag is also up during the incoming static, when requests are ignored as well.
void BaseScene::goTo(GameScreen screen) {
    if (_changingScene) {
        ge::log("BaseScene: a scene change is already under way; going to the %s screen is ignored",
                screenName(screen));
        return;
    }
    auto found = screens().find(screen);
    if (found == screens().end() || !found->second.create) {
        ge::log("BaseScene: the %s screen cannot be made", screenName(screen));
        return;
    }
    ScreenChange* change = ScreenChange::create(this, takeSnapshot(), wayTo(screen), waysBack(this, screen));
    if (!change) {
        ge::log("BaseScene: the change to the %s screen cannot be made", screenName(screen));
        return;
    }
    _changingScene = true;
    ge::Director* director = ge::Director::getInstance();
    // Only a running scene can be replaced; the first one has to be started instead.
    if (director->getRunningScene()) {
        director->replaceScene(change);
    } else {
        director->runWithScene(change);
    }
}

void BaseScene::goArena() { goTo(GameScreen::ARENA); }
void BaseScene::goMenu() { goTo(GameScreen::MENU); }
void BaseScene::goGame() { goTo(GameScreen::GAME); }
void BaseScene::goCredit() { goTo(GameScreen::CREDIT); }
void BaseScene::goGuide() { goTo(GameScreen::GUIDE); }
void BaseScene::goGuideGame() { goTo(GameScreen::GUIDE_GAME); }

// Games lead to the arena, the arena and the credits to the menu. Elsewhere, as in the menu
// itself, nothing happens.
void BaseScene::goBack() {
    if (isScreen(this, GameScreen::GAME) || isScreen(this, GameScreen::GUIDE_GAME)) {
        goArena();
    } else if (isScreen(this, GameScreen::ARENA) || isScreen(this, GameScreen::CREDIT)) {
        goMenu();
    }
}

// Leaves out the top layer, so snow never gets into the picture. Null when there is no content
// layer or no texture.
ge::RenderTexture* BaseScene::takeSnapshot() {
    if (!_contentLayer) return nullptr;
    const ge::Size& size = _contentLayer->getContentSize();
    ge::RenderTexture* snapshot =
        ge::RenderTexture::create(static_cast<int>(size.width), static_cast<int>(size.height),
                                  ge::Texture2D::PixelFormat::RGBA8888, GL_DEPTH24_STENCIL8_OES);
    if (!snapshot) return nullptr;
    snapshot->begin();
    _contentLayer->visit();
    _bannerLayer->visit();
    snapshot->end();
    return snapshot;
}

// Brings the snow up over this scene and then calls ended. Without the snow picture an equal delay
// on the top layer takes its place, so ended is called either way.
void BaseScene::playOutgoingStatic(const std::function<void()>& ended) {
    ge::Animation* animation = snowAnimation(4);
    const float duration = animation->getDuration();
    auto* end = ge::CallFunc::create(ended);
    // Its actions run from now on, whether this scene runs yet or not.
    ge::ActionManager* actions = getActionManager();
    if (ge::Sprite* snow = addSnow(this, 0)) {
        // Added through the manager as not paused; runAction would hold them back on a scene that
        // is not running, and ended would not come. The ease raises time to the power 0.75, so the
        // snow is at about 59% halfway.
        actions->addAction(
            ge::Sequence::create(ge::Spawn::create(ge::Animate::create(animation),
                                                   ge::EaseIn::create(ge::FadeIn::create(duration), 0.75f)),
                                 end),
            snow, false);
    } else {
        actions->addAction(ge::Sequence::create(ge::DelayTime::create(duration), end), _topLayer, false);
    }
    playGameEffect(TRANSITION_SOUND);
}

// The caller must own a reference to next, which is given up here. The release comes last, when
// the director holds the scene and the static has been set up on it.
void BaseScene::presentScene(BaseScene* next) {
    ge::Director* director = ge::Director::getInstance();
    if (director->getRunningScene()) {
        director->replaceScene(next);
    } else {
        director->runWithScene(next);
    }
    next->playIncomingStatic();
    next->release();
}

// Covers the new screen with full snow and fades it out over eight frames, 0.8 s. runAction is
// right here: on a scene not yet entered the actions wait, so the fade is not spent before the
// screen shows.
void BaseScene::playIncomingStatic() {
    _changingScene = true;
    ge::Animation* animation = snowAnimation(8);
    const float duration = animation->getDuration();
    auto* finished = ge::CallFunc::create([this] {
        // Lowered before the hook runs, so an onTransitionFinished override may itself call goTo.
        _changingScene = false;
        onTransitionFinished();
    });
    if (ge::Sprite* snow = addSnow(this, 255)) {
        // Squaring the time keeps the snow dense at first: halfway through, a quarter of the fade
        // is done and opacity is about 191. The sprite removes itself last, after the callback.
        snow->runAction(ge::Sequence::create(
            ge::Spawn::create(ge::Animate::create(animation), ge::EaseIn::create(ge::FadeOut::create(duration), 2.0f)),
            finished, ge::RemoveSelf::create(true)));
    } else {
        _topLayer->runAction(ge::Sequence::create(ge::DelayTime::create(duration), finished));
    }
}
