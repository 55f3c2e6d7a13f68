/*
 * Holds one social login over two networks. A player's request is accepted only in the state it
 * needs; it sets a state for the work in progress and calls the network's shared object. The
 * answer comes back through the callbacks bound in the constructor and ends in completeLogin,
 * onLoggedOut or onLoginFailed, which settle the state and post the common event. The saved
 * platform name links one run to the next: completeLogin writes it, onLoggedOut removes it and
 * autoLogin acts on it.
 */
#include "services/Social.h"

#include "director/Director.h"
#include "scene/EventDispatcher.h"
#include "model/GameContext.h"
#include "model/LocalDataPort.h"
#include "model/SaveFiles.h"
#include "model/User.h"
#include "files/FileUtils.h"
#include "services/SocialFacebook.h"
#include "services/SocialWeibo.h"

using ge::Value;
using ge::ValueMap;

Social::Social() {
    loadPlatform();
    // Bound to the virtual operations, so that a subclass's versions run.
    std::weak_ptr<bool> alive = _alive;
    // The networks' shared objects keep these callbacks and can outlive this object, hence the
    // check before each use of this. Both networks share the two handlers, which need not know who
    // called.
    auto loggedOut = [this, alive] {
        if (!alive.expired()) onLoggedOut();
    };
    auto failed = [this, alive] {
        if (!alive.expired()) onLoginFailed();
    };
    SocialFacebook::getInstance()->setCallbacks(
        [this, alive](const std::string& id, const std::string& name, const std::string& gender,
                      const std::string& profile) {
            if (!alive.expired()) onFacebookLoggedIn(id, name, gender, profile);
        },
        loggedOut, failed);
    SocialWeibo::getInstance()->setCallbacks(
        [this, alive](const std::string& id, const std::string& name, const std::string& gender,
                      const std::string& profile) {
            if (!alive.expired()) onWeiboLoggedIn(id, name, gender, profile);
        },
        loggedOut, failed);
}

Social::~Social() = default;

std::string Social::platformPath() {
    ge::FileUtils* files = ge::FileUtils::getInstance();
    return files ? files->getWritablePath() + SaveFiles::PLATFORM_FILE : std::string();
}

void Social::loadPlatform() {
    const ValueMap saved = LocalDataPort::getInstance()->readScrambledFile(platformPath(), SaveFiles::PLATFORM_KEY);
    auto found = saved.find("platform");
    // With nothing saved the platform stays empty, and autoLogin then takes its logged-out branch.
    if (found != saved.end()) _platform = found->second.asString();
}

void Social::savePlatform() {
    LocalDataPort::getInstance()->writeScrambledFile(ValueMap{{"platform", Value(_platform)}}, platformPath(),
                                                     SaveFiles::PLATFORM_KEY);
}

// ---- what the player asks ------------------------------------------------------

void Social::autoLogin() {
    if (_state != SocialState::NONE) return;
    // If the automatic login fails, onLoginFailed returns to this state. The platform name is kept
    // in that case, so a later autoLogin can try the same network again.
    _previousState = SocialState::NONE;
    if (_platform == FACEBOOK) {
        _autoLogin = 1;
        _state = SocialState::LOGGING_IN_FACEBOOK;
        SocialFacebook::getInstance()->autoLogin();
    } else if (_platform == WEIBO) {
        _autoLogin = 1;
        _state = SocialState::LOGGING_IN_WEIBO;
        SocialWeibo::getInstance()->autoLogin();
    } else {
        // Also reached when the saved name is neither network: the file is removed and the player
        // record reset.
        onLoggedOut();
    }
}

void Social::loginFacebook() { startLogin(SocialState::LOGGING_IN_FACEBOOK, FACEBOOK); }

void Social::loginWeibo() { startLogin(SocialState::LOGGING_IN_WEIBO, WEIBO); }

void Social::startLogin(int state, const char* platform) {
    if (_state != SocialState::NONE) return;
    _autoLogin = 0;
    // Set before the network is called: an answer that arrives during that call would otherwise be
    // overwritten by the in-progress state.
    _state = state;
    postLoggedInOrOutEvent();
    _pendingPlatform = platform;
    if (_pendingPlatform == FACEBOOK) {
        SocialFacebook::getInstance()->login();
    } else {
        SocialWeibo::getInstance()->login();
    }
}

void Social::logout() {
    if (_state != SocialState::LOGGED_IN) return;
    _state = SocialState::LOGGING_OUT;
    // Remembered so that a failure reported during the logout puts the player back to LOGGED_IN.
    _previousState = SocialState::LOGGED_IN;
    postLoggedInOrOutEvent();
    // The platform name must survive until onLoggedOut, since it decides which network is asked.
    if (_platform == FACEBOOK) {
        SocialFacebook::getInstance()->logout();
    } else if (_platform == WEIBO) {
        SocialWeibo::getInstance()->logout();
    } else {
        // No network holds the login: nothing to wait for.
        onLoggedOut();
    }
}

// Goes by the platform name alone, not by the login state; without a platform nothing happens.
void Social::share(const std::string& imagePath) {
    if (_platform == FACEBOOK) {
        SocialFacebook::getInstance()->share(imagePath);
    } else if (_platform == WEIBO) {
        SocialWeibo::getInstance()->share(imagePath);
    }
}

// ---- what the networks answer --------------------------------------------------

ValueMap Social::loginMap(const std::string& id, const std::string& name, const std::string& gender,
                          const std::string& profile) {
    if (id.empty()) return ValueMap();
    return ValueMap{{"id", Value(id)}, {"name", Value(name)}, {"gender", Value(gender)}, {"profile", Value(profile)}};
}

void Social::onFacebookLoggedIn(const std::string& id, const std::string& name, const std::string& gender,
                                const std::string& profile) {
    completeLogin(FACEBOOK, loginMap(id, name, gender, profile));
}

void Social::onWeiboLoggedIn(const std::string& id, const std::string& name, const std::string& gender,
                             const std::string& profile) {
    completeLogin(WEIBO, loginMap(id, name, gender, profile));
}

// The order matters: savePlatform writes the member set here, and the player record must be filled
// before listeners of the event read it.
void Social::completeLogin(const char* platform, const ValueMap& user) {
    _state = SocialState::LOGGED_IN;
    _platform = platform;
    _pendingPlatform.clear();
    setPlatformUser(user);
    savePlatform();
    postLoggedInOrOutEvent();
}

void Social::onLoggedOut() {
    _autoLogin = 0;
    _state = SocialState::NONE;
    _platform.clear();
    _pendingPlatform.clear();
    // The file is removed, not rewritten with an empty name, so the next start finds no platform
    // to log in to.
    LocalDataPort::getInstance()->removeFile(platformPath());
    resetUser();
    postLoggedInOrOutEvent();
}

void Social::onLoginFailed() {
    // With a platform set, the failure belongs to an automatic login or a logout, or to a new
    // login after a failed automatic one, and the remembered state returns: LOGGING_OUT goes back
    // to LOGGED_IN. Without one it was a first login, which falls back to NONE.
    if (!_platform.empty()) {
        _state = _previousState;
        _previousState = SocialState::NONE;
    } else {
        _state = SocialState::NONE;
    }
    postLoggedInOrOutEvent();
}

// One event serves every change, including the start of a login or logout, so listeners must read
// the state to learn what happened.
void Social::postLoggedInOrOutEvent() {
    ge::Director::getInstance()->getEventDispatcher()->dispatchCustomEvent(EVENT_LOGGED_IN_OR_OUT);
}

void Social::resetUser() {
    GameContext* context = GameContext::getInstance();
    // Without a context or user the reset is skipped, and the rest of the logout still completes.
    if (context && context->getUser()) context->getUser()->reset();
}

void Social::setPlatformUser(const ValueMap& user) {
    GameContext* context = GameContext::getInstance();
    if (context && context->getUser()) context->getUser()->setPlatformUser(user);
}
