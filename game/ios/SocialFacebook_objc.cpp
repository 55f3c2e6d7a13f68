/*
 * Runs the player's Facebook session: it opens one from a stored token or through a sign-in page,
 * and closes it again. The sign-in page's answer comes in through handleOpenURL, its code is
 * exchanged for a token, and onToken stores that token. These paths report to sessionStateChanged,
 * which reads the state and the error and then either asks for the profile or reports a log-out to
 * SocialFacebook. The state has to be set before that call, because it chooses the branch.
 */
#include "ios/SocialFacebook_objc.h"

#include <mutex>

#include "base/Log.h"
#include "ios/CredentialStore.h"
#include "ios/WebRequest.h"
#include "model/JsonConverter.h"
#include "platform/MessageBox.h"
#include "services/OnlineSettings.h"
#include "services/SocialFacebook.h"

namespace {

const char* const kReadPermission = "public_profile";
// The network's code for an access token that is no longer valid.
const int kInvalidTokenCode = 190;

// A missing key gives an empty string, so callers test for empty() instead of looking the key up
// twice.
std::string member(const ge::ValueMap& map, const char* name) {
    auto found = map.find(name);
    return found == map.end() ? std::string() : found->second.asString();
}

}  // namespace

// Created on the first call, under the lock so that two threads can't make two, and kept until the
// process ends.
SocialFacebook_objc* SocialFacebook_objc::sharedFacebook() {
    static std::mutex lock;
    static SocialFacebook_objc* shared = nullptr;
    std::lock_guard<std::mutex> guard(lock);
    if (!shared) shared = new SocialFacebook_objc();
    return shared;
}

// ---- the session ---------------------------------------------------------------

bool SocialFacebook_objc::autoLogin() {
    bool found = false;
    _token = CredentialStore::getInstance()->lookup(TOKEN_NAME, &found);
    // An empty stored token counts as none. The log-out is reported here too, so the caller's side
    // hears of a result either way.
    if (!found || _token.empty()) {
        _token.clear();
        userLoggedOut();
        return false;
    }
    _state = SessionState::CREATED_TOKEN_LOADED;
    ge::log("Found a cached session");
    // Opening a cached session needs no sign-in page.
    _state = SessionState::OPEN;
    sessionStateChanged(_state, nullptr);
    return true;
}

// Works as a switch: an open session is closed, and in any other state a sign-in starts. After
// closeSession the state is CLOSED, which makes sessionStateChanged report the log-out.
void SocialFacebook_objc::log() {
    if (_state == SessionState::OPEN || _state == SessionState::OPEN_TOKEN_EXTENDED) {
        closeSession();
        sessionStateChanged(_state, nullptr);
    } else {
        openWithSignIn();
    }
}

void SocialFacebook_objc::openWithSignIn() {
    const OnlineSettings& settings = OnlineSettings::get();
    const OAuthSignIn::Provider provider =
        OAuthSignIn::fromSettings("Facebook", settings.facebookAuthorizeUrl, settings.facebookTokenUrl,
                                  settings.facebookAppId, settings.facebookAppSecret, kReadPermission);
    // Set before the sign-in begins, because onToken drops a reply that arrives in any other
    // state.
    _state = SessionState::CREATED_OPENING;
    std::string problem;
    const bool started = _signIn.begin(
        provider,
        [this] {
            // The player never came back from the sign-in page.
            SessionError error;
            error.userCancelled = true;
            // With the state still CREATED_OPENING this reaches the error part of
            // sessionStateChanged, which logs the cancel without a message box, closes the session
            // and reports the log-out.
            sessionStateChanged(_state, &error);
        },
        &problem);
    if (!started) {
        SessionError error;
        error.replyMessage = problem;
        // In this state the problem is only written to the log; the player sees no message box.
        _state = SessionState::CLOSED_LOGIN_FAILED;
        sessionStateChanged(_state, &error);
    }
}

// Forgets the session in memory only. Unlike closeSession it leaves the stored token in place and
// reports nothing, so a later autoLogin can open the session again.
void SocialFacebook_objc::discardSession() {
    _signIn.cancel();
    _token.clear();
    _state = SessionState::CREATED;
}

void SocialFacebook_objc::closeSession() {
    _signIn.cancel();
    _token.clear();
    CredentialStore::getInstance()->remove(TOKEN_NAME);
    _state = SessionState::CLOSED;
}

bool SocialFacebook_objc::handleOpenURL(const std::string& url, const std::string&) {
    OAuthSignIn::Answer answer;
    // False means the address was not taken as an answer to this sign-in, so the caller may offer
    // it elsewhere.
    if (!_signIn.takeAnswer(url, &answer)) return false;
    SessionError error;
    switch (answer.kind) {
        case OAuthSignIn::Answer::Kind::CODE:
            // The session is not open yet: the state stays CREATED_OPENING until the reply reaches
            // onToken.
            _signIn.exchangeCode(answer.code, [this](bool ok, const ge::ValueMap& reply, const std::string& problem) {
                onToken(ok, reply, problem);
            });
            return true;
        case OAuthSignIn::Answer::Kind::DENIED:
            error.userCancelled = true;
            break;
        case OAuthSignIn::Answer::Kind::FAILED:
            error.userMustBeTold = true;
            error.userMessage = answer.error;
            break;
    }
    sessionStateChanged(_state, &error);
    return true;
}

void SocialFacebook_objc::onToken(bool ok, const ge::ValueMap& reply, const std::string& problem) {
    if (_state != SessionState::CREATED_OPENING) return;  // closed meanwhile
    if (!ok) {
        SessionError error;
        auto details = reply.find("error");
        // The tests run in this order so that at() is reached only when the reply has an error
        // with a code in it.
        error.sessionMustReopen = details != reply.end() &&
                                  details->second.asValueMap().count("code") > 0 &&
                                  details->second.asValueMap().at("code").asInt() == kInvalidTokenCode;
        error.replyMessage = problem;
        sessionStateChanged(_state, &error);
        return;
    }
    _token = member(reply, "access_token");
    CredentialStore::getInstance()->store(TOKEN_NAME, _token);
    _state = SessionState::OPEN;
    sessionStateChanged(_state, nullptr);
}

// Without an error, an open state starts the profile request and other states that aren't closed
// do nothing. With an error, the first matching flag picks the message: userMustBeTold wins over
// userCancelled, and that over sessionMustReopen. Each of these errors ends in closeSession, which
// also removes the stored token, so the next autoLogin finds none.
void SocialFacebook_objc::sessionStateChanged(SessionState state, const SessionError* error) {
    if (!error && (state == SessionState::OPEN || state == SessionState::OPEN_TOKEN_EXTENDED)) {
        ge::log("Session opened");
        userLoggedIn();
        return;
    }
    if (state == SessionState::CLOSED || state == SessionState::CLOSED_LOGIN_FAILED) {
        ge::log("Session closed");
        if (error && !error->replyMessage.empty()) ge::log("Facebook: %s", error->replyMessage.c_str());
        userLoggedOut();
        return;
    }
    if (!error) return;
    ge::log("Error");
    if (error->userMustBeTold) {
        showMessage(error->userMessage, "Something went wrong");
    } else if (error->userCancelled) {
        ge::log("User cancelled login");
    } else if (error->sessionMustReopen) {
        showMessage("Your current session is no longer valid. Please log in again.", "Session Error");
    } else {
        showMessage("Please retry. \n\n If the problem persists contact us and mention this error code: " +
                        error->replyMessage,
                    "Something went wrong");
    }
    closeSession();
    userLoggedOut();
}

// ---- profile and results ------------------------------------------------------

std::string SocialFacebook_objc::pictureAddress(const std::string& id) {
    return OnlineSettings::get().facebookGraphUrl + "/" + web::percentEncode(id) + "/picture?width=256&height=256";
}

void SocialFacebook_objc::userLoggedIn() {
    // The call-back captures nothing, so it doesn't depend on this object when the reply comes in.
    web::get(OnlineSettings::get().facebookGraphUrl + "/me", {{"fields", "id,name,gender"}},
             {"Authorization: Bearer " + _token}, [](const web::Result& result) {
                 ge::ValueMap user;
                 JsonConverter::getInstance()->parseValueMap(result.body.data(), result.body.size(), user);
                 const std::string id = member(user, "id");
                 // A failed request and a reply without an id are treated alike. The session stays
                 // open and four empty strings are passed on in place of a profile.
                 if (!result.ok || id.empty()) {
                     ge::log("Facebook: the profile request failed: %s",
                             result.ok ? "no id in the reply" : result.error.c_str());
                     SocialFacebook::getInstance()->onLoggedIn("", "", "", "");
                     return;
                 }
                 SocialFacebook::getInstance()->onLoggedIn(id, member(user, "name"), member(user, "gender"),
                                                           pictureAddress(id));
             });
}

void SocialFacebook_objc::userLoggedOut() { SocialFacebook::getInstance()->onLoggedOut(); }

void SocialFacebook_objc::requestSharePermission() {
    ge::log("Facebook: the picture is not shared: the network no longer lets apps publish to a player's feed "
            "(the \"publish_actions\" permission was withdrawn)");
}

void SocialFacebook_objc::showMessage(const std::string& message, const std::string& title) {
    ge::MessageBox(message.c_str(), title.c_str());
}
