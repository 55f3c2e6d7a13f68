/*
 * Shows the animations while it counts signals from the login and the server against a minimum
 * time. Login events go through onLoginEvent, which sends the server requests, and server events
 * add one signal each. The signals and the one-second tick both end in check, the single place
 * that leaves the screen.
 */
#include "scenes/LoadingScene.h"

#include <limits>
#include <new>

#include "armature/Armature.h"
#include "base/Scheduler.h"
#include "common/SceneNodes.h"
#include "model/GameContext.h"
#include "model/User.h"
#include "scene/Layer.h"
#include "services/Server.h"
#include "services/Social.h"
#include "sprites/Sprite.h"
#include "ui/Autoreleased.h"

LoadingScene* LoadingScene::create() {
    auto* scene = new (std::nothrow) LoadingScene();
    return ge::ui::autoreleasedOrNull(scene, scene && scene->init());
}

// Listed by hand, unlike armatures(), which follows the table below: a new animation there needs
// its sheet added here.
const std::vector<std::string>& LoadingScene::pictures() {
    static const std::vector<std::string> names = {"load_flower0.plist", "load_wave0.plist", "load_circle_w0.plist",
                                                   BACKGROUND};
    return names;
}

namespace {

// The animations it shows, where, and whether they play.
const struct {
    const char* name;
    bool play;
    ge::Vec2 position;
    int z;
} kArmatures[] = {
    {"load_flower", true, {493, 389}, 3},
    {"load_wave", false, {511, 681}, 2},
    {"load_circle_w", true, {511, 122}, 2},
};

}  // namespace

const std::vector<std::string>& LoadingScene::armatures() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> list;
        for (const auto& a : kArmatures) list.push_back(a.name);
        return list;
    }();
    return names;
}

bool LoadingScene::init() {
    if (!BaseScene::init()) return false;
    if (ge::Sprite* background = fileSprite(BACKGROUND)) {
        background->setPosition(ge::Vec2(511, 681));
        _contentLayer->addChild(background, 1);
    }
    // Depths 2 and 3 from the table put the animations above the background at 1, the flower on
    // top.
    for (const auto& a : kArmatures) {
        if (armature::Armature* node = sceneArmature(a.name, a.play)) {
            node->setPosition(a.position);
            _contentLayer->addChild(node, a.z);
        }
    }
    return true;
}

void LoadingScene::onEnter() {
    BaseScene::onEnter();
    // The listeners are in place before autoLogin is called at the end, so an event sent during
    // that call is counted too.
    _listeners.addCustom(Social::EVENT_LOGGED_IN_OR_OUT, [this] { onLoginEvent(); });
    for (const char* event :
         {Server::EVENT_USER_UPDATED, Server::EVENT_REALTIME_LEADERBOARD_LOADED, Server::EVENT_USER_DATA}) {
        _listeners.addCustom(event, [this] { addSignals(1); });
    }
    // The tick is needed besides the events: if all signals come within the first second, no later
    // event would call check again. Time grows in steps of about a second, so the minimum is
    // reached around the second tick.
    getScheduler()->schedule(
        [this](float dt) {
            _elapsed += dt;
            check();
        },
        this, 1.0f, false, TICK_KEY);
    GameContext* context = GameContext::getInstance();
    if (context && context->getSocial()) context->getSocial()->autoLogin();
}

void LoadingScene::onLoginEvent() {
    GameContext* context = GameContext::getInstance();
    Server* server = context ? context->getServer() : nullptr;
    if (!server || !context->getSocial()) return;
    switch (context->getSocial()->getState()) {
        case SocialState::NONE:
            // No user update or user data is requested here, so this branch counts 2 + 1 = 3
            // itself and leaves two to the server events. The logged-in branch counts 1 and leaves
            // four.
            _signals += 2;
            server->requestRealtimeLeaderboard();
            addSignals(1);
            break;
        case SocialState::LOGGED_IN:
            addSignals(1);
            server->updateUser();
            server->requestUserData();
            server->requestRealtimeLeaderboard();
            break;
        // Any other state counts nothing; the scene waits for a further login event.
        default:
            break;
    }
}

void LoadingScene::addSignals(int count) {
    _signals += count;
    check();
}

void LoadingScene::check() {
    // Both conditions must hold: five signals at 1.0 seconds still wait, and so do four at 10. The
    // flag stops signals that arrive after leaving has begun from changing the screen twice.
    if (_done || _signals < SIGNALS_NEEDED || _elapsed < SECONDS_NEEDED) return;
    _done = true;
    getScheduler()->unschedule(TICK_KEY, this);
    GameContext* context = GameContext::getInstance();
    // The next screens find the shared sheet loaded and every armature and
    // program ready (it is done by now, unless this thread was starved).
    if (context) context->loadPendingSheets(std::numeric_limits<double>::infinity());
    if (context && context->getUser() && context->getUser()->isFirstVideo()) {
        goGuide();
    } else {
        goMenu();
    }
}
