/*
 * Relays between the game and the Weibo glue: requests go straight to the glue's shared object,
 * and its three kinds of result come back to the callbacks set last.
 */
#include "services/SocialWeibo.h"

#include "desktop/SocialWeibo_objc.h"

// The glue's shared object is obtained before the bridge is made, once; the bridge is never
// deleted.
SocialWeibo* SocialWeibo::getInstance() {
    static SocialWeibo* instance = [] {
        SocialWeibo_objc::sharedWeibo();
        return new SocialWeibo();
    }();
    return instance;
}

// Replaces all three at once; a result whose callback is empty is dropped.
void SocialWeibo::setCallbacks(LoggedInCallback loggedIn, Callback loggedOut, Callback failed) {
    _loggedIn = std::move(loggedIn);
    _loggedOut = std::move(loggedOut);
    _failed = std::move(failed);
}

void SocialWeibo::autoLogin() { SocialWeibo_objc::sharedWeibo()->autoLogin(); }

void SocialWeibo::login() { SocialWeibo_objc::sharedWeibo()->login(); }

void SocialWeibo::logout() { SocialWeibo_objc::sharedWeibo()->logout(); }

void SocialWeibo::share(const std::string& imagePath) { SocialWeibo_objc::sharedWeibo()->share(imagePath); }

void SocialWeibo::onLoggedIn(const std::string& id, const std::string& name, const std::string& gender,
                             const std::string& profile) {
    if (_loggedIn) _loggedIn(id, name, gender, profile);
}

void SocialWeibo::onLoggedOut() {
    if (_loggedOut) _loggedOut();
}

void SocialWeibo::onLoginFailed() {
    if (_failed) _failed();
}
