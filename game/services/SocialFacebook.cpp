/*
 * Relays between the game and the Facebook glue: requests go straight to the glue's shared object,
 * and results come back to whichever callbacks were set last.
 */
#include "services/SocialFacebook.h"

#include "desktop/SocialFacebook_objc.h"

// The initializer runs once, on the first call, and the bridge is never deleted, so the pointer
// stays valid.
SocialFacebook* SocialFacebook::getInstance() {
    static SocialFacebook* instance = [] {
        SocialFacebook_objc::sharedFacebook();
        return new SocialFacebook();
    }();
    return instance;
}

void SocialFacebook::setCallbacks(LoggedInCallback loggedIn, Callback loggedOut, Callback failed) {
    _loggedIn = std::move(loggedIn);
    _loggedOut = std::move(loggedOut);
    _failed = std::move(failed);
}

void SocialFacebook::autoLogin() { SocialFacebook_objc::sharedFacebook()->autoLogin(); }

void SocialFacebook::login() { SocialFacebook_objc::sharedFacebook()->log(); }

void SocialFacebook::logout() { SocialFacebook_objc::sharedFacebook()->log(); }

void SocialFacebook::share(const std::string& imagePath) {
    // Stored before the request, so that getSharePath already returns this picture if the glue
    // asks during the call.
    _sharePath = imagePath;
    SocialFacebook_objc::sharedFacebook()->requestSharePermission();
}

void SocialFacebook::onLoggedIn(const std::string& id, const std::string& name, const std::string& gender,
                                const std::string& profile) {
    if (_loggedIn) _loggedIn(id, name, gender, profile);
}

void SocialFacebook::onLoggedOut() {
    if (_loggedOut) _loggedOut();
}
