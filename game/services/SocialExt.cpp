/*
 * Completes logins in two stages. A network's profile, whichever bridge delivers it, takes one
 * shared path to the player record; an automatic login counts as logged in right there, while a
 * manual one with a profile stays pending until the server login event arrives and the server's
 * login state settles it. The constructor subscribes to that event and the destructor
 * unsubscribes.
 */
#include "services/SocialExt.h"

#include "director/Director.h"
#include "scene/EventDispatcher.h"
#include "base/EventListenerCustom.h"
#include "model/GameContext.h"
#include "services/Server.h"

SocialExt::SocialExt() : _dispatcher(ge::Director::getInstance()->getEventDispatcher()) {
    _serverLoginListener = _dispatcher->addCustomEventListener(Server::EVENT_LOGIN_USER,
                                                               [this](ge::EventCustom*) { onServerLoginUser(); });
}

// The listener's callback holds a bare this, so it must be removed before the object is gone.
SocialExt::~SocialExt() { _dispatcher->removeEventListener(_serverLoginListener.get()); }

void SocialExt::onFacebookLoggedIn(const std::string& id, const std::string& name, const std::string& gender,
                                   const std::string& profile) {
    onNetworkLoggedIn(loginMap(id, name, gender, profile));
}

void SocialExt::onWeiboLoggedIn(const std::string& id, const std::string& name, const std::string& gender,
                                const std::string& profile) {
    onNetworkLoggedIn(loginMap(id, name, gender, profile));
}

void SocialExt::onNetworkLoggedIn(const ge::ValueMap& user) {
    // Hands the profile on: the record sends a user update (automatic login)
    // or a server login (manual login).
    setPlatformUser(user);
    if (_autoLogin) {
        // The stored profile stays when the network delivered none.
        _state = SocialState::LOGGED_IN;
        postLoggedInOrOutEvent();
    } else if (user.empty()) {
        onLoginFailed();
    }
}

void SocialExt::onServerLoginUser() {
    GameContext* context = GameContext::getInstance();
    if (!context || !context->getServer()) return;
    switch (context->getServer()->getLoginState()) {
        case RequestState::SUCCEEDED:
            _state = SocialState::LOGGED_IN;
            _platform = _pendingPlatform;
            _pendingPlatform.clear();
            break;
        case RequestState::FAILED:
            _state = SocialState::NONE;
            _platform.clear();
            _pendingPlatform.clear();
            resetUser();
            break;
        default:
            return;
    }
    // State and platform fields are settled before this point, so the event's listeners find the
    // new outcome; a server state that is neither success nor failure has already returned and
    // changes nothing.
    savePlatform();
    postLoggedInOrOutEvent();
}
