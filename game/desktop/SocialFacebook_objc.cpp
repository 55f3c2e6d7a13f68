/*
 * Keeps one Facebook session and shares a picture through it. A token comes from the credential
 * store or from a browser sign-in, and changes of the session go through sessionStateChanged(),
 * which tells SocialFacebook of a log-in or log-out. Sharing is a chain of web requests: check the
 * permission, ask for it if needed, upload the picture, create an object, post the action. The
 * requests cannot be called back, so the sharing steps compare a serial number when a reply
 * arrives and drop it if the session was closed or a newer share began.
 */
#include "desktop/SocialFacebook_objc.h"

#include <cstdlib>
#include <mutex>

#include "base/Data.h"
#include "base/Log.h"
#include "common/JsonConverter.h"
#include "desktop/AlertTexts.h"
#include "desktop/CredentialStore.h"
#include "desktop/WebRequest.h"
#include "files/FileUtils.h"
#include "platform/MessageBox.h"
#include "services/OnlineSettings.h"
#include "services/SocialFacebook.h"

namespace {

// The first sign-in asks for the read permission alone; the publish permission is requested when
// the player shares and lacks it.
const char* const kReadPermission = "public_profile";
const char* const kPublishPermission = "publish_actions";
const char* const kAudience = "friends";
const char* const kObjectType = "zudedurazidur:varn_achievement";
const char* const kActionPath = "/me/zudedurazidur:share";
// The network's code for an access token that is no longer valid.
const int kInvalidTokenCode = 190;

bool isInvalidToken(const ge::ValueMap& reply) { return web::replyErrorCode(reply) == kInvalidTokenCode; }

// The error of a web interface reply in the network's words ("error" with
// its "message"), else the transport's, else what the reply lacks.
SocialFacebook_objc::StepError replyError(const web::Result& result, const ge::ValueMap& reply, const char* wanted) {
    SocialFacebook_objc::StepError error;
    // The token flag is set apart from the message, so shareFailed() can end the session whatever
    // the wording is.
    error.invalidToken = isInvalidToken(reply);
    error.message = web::replyErrorMessage(reply);
    if (error.message.empty()) {
        error.message = !result.ok ? result.error : std::string("no \"") + wanted + "\" in the reply";
    }
    return error;
}

// The text is searched and not used as a format, so a "%" inside the error does no harm. Only the
// first "%s" is replaced; a translation without one is shown unchanged, with no error code.
std::string retryMessage(const std::string& error) {
    std::string text = localizedAlertText(
        "alert_retry_message",
        "Please retry. \n\n If the problem persists contact us and mention this error code: %s");
    const size_t mark = text.find("%s");
    if (mark != std::string::npos) text.replace(mark, 2, error);
    return text;
}

}  // namespace

SocialFacebook_objc* SocialFacebook_objc::sharedFacebook() {
    static std::mutex lock;
    static SocialFacebook_objc* shared = nullptr;
    // The lock makes first calls from several threads share one instance, which is never deleted.
    std::lock_guard<std::mutex> guard(lock);
    if (!shared) shared = new SocialFacebook_objc();
    return shared;
}

// ---- the session ---------------------------------------------------------------

bool SocialFacebook_objc::autoLogin() {
    bool found = false;
    // The token must be in place before the session is reported open, because userLoggedIn() sends
    // it with the profile request. A missing or empty entry counts as logged out and leaves the
    // state unchanged.
    _token = CredentialStore::getInstance()->lookup(TOKEN_NAME, &found);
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

// Works as a switch: an open session is closed, and in any other state a sign-in starts. During a
// sign-in that is still waiting, this starts a new one, and begin() cancels the old.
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
    // onToken() accepts a token in this state alone, so it is set before the page opens.
    _state = SessionState::CREATED_OPENING;
    std::string problem;
    const bool started = _signIn.begin(
        provider,
        [this] {
            // The player never came back from the sign-in page.
            SessionError error;
            // A time-out is treated like a cancellation: it is logged without an alert, then the
            // session is closed and the log-out reported.
            error.userCancelled = true;
            sessionStateChanged(_state, &error);
        },
        &problem);
    if (!started) {
        // The player is told here, and the state set below leads sessionStateChanged() into its
        // closed branch, which logs the reason and reports the log-out without a second alert.
        _signIn.alertCannotOpen(problem);
        SessionError error;
        error.replyMessage = problem;
        _state = SessionState::CLOSED_LOGIN_FAILED;
        sessionStateChanged(_state, &error);
    }
}

// Forgets the session in memory only: the stored token stays for a later autoLogin(), and no
// log-out is reported. closeSession() is the one that also removes the stored token.
void SocialFacebook_objc::discardSession() {
    _signIn.cancel();
    _publishSignIn.cancel();
    // Replies to sharing requests still under way carry the old number and are dropped when they
    // arrive.
    ++_shareSerial;
    _token.clear();
    _state = SessionState::CREATED;
}

// Does not report the log-out itself; callers follow it with sessionStateChanged() or
// userLoggedOut().
void SocialFacebook_objc::closeSession() {
    _signIn.cancel();
    _publishSignIn.cancel();
    ++_shareSerial;
    _token.clear();
    CredentialStore::getInstance()->remove(TOKEN_NAME);
    _state = SessionState::CLOSED;
}

bool SocialFacebook_objc::handleOpenURL(const std::string& url, const std::string&) {
    OAuthSignIn::Answer answer;
    // Two sign-ins may be waiting at once. Each accepts only an answer with its own state, so the
    // one that did not ask leaves the address to the other; an address neither knows returns
    // false.
    if (_publishSignIn.takeAnswer(url, &answer)) {
        onPublishAnswer(answer);
        return true;
    }
    if (!_signIn.takeAnswer(url, &answer)) return false;
    SessionError error;
    switch (answer.kind) {
        case OAuthSignIn::Answer::Kind::CODE:
            // The address counts as handled although the token is still to come. The state stays
            // CREATED_OPENING until onToken() runs.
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
    // Reached for a denied or failed answer only; both end in closeSession(), the failed one after
    // an alert with the page's reason.
    sessionStateChanged(_state, &error);
    return true;
}

void SocialFacebook_objc::onToken(bool ok, const ge::ValueMap& reply, const std::string& problem) {
    if (_state != SessionState::CREATED_OPENING) return;  // closed meanwhile
    if (!ok) {
        SessionError error;
        // This picks the alert: a token the network calls invalid asks the player to log in again,
        // and other failures show the retry text with the reason.
        error.sessionMustReopen = isInvalidToken(reply);
        error.replyMessage = problem;
        sessionStateChanged(_state, &error);
        return;
    }
    _token = web::replyMember(reply, "access_token");
    // Stored so that autoLogin() can open the session at a later start without the sign-in page.
    CredentialStore::getInstance()->store(TOKEN_NAME, _token);
    _state = SessionState::OPEN;
    sessionStateChanged(_state, nullptr);
}

// The order of the tests matters. An open state without an error is a log-in; a closed state is a
// log-out whether or not there is an error; an error in any remaining state, an open one included,
// is told or logged and then closes the session. The last case is how shareFailed() ends a session
// that was open.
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
    // States on the way to a session need no action while nothing has failed.
    if (!error) return;
    ge::log("Error");
    const std::string wrong = localizedAlertText("alert_error_title", "Something went wrong");
    // The first flag that is set decides, so at most one message is shown; with none set, the
    // retry text carries the reply's words.
    if (error->userMustBeTold) {
        showMessage(error->userMessage, wrong);
    } else if (error->userCancelled) {
        ge::log("User cancelled login");
    } else if (error->sessionMustReopen) {
        showMessage(localizedAlertText("alert_session_message",
                                       "Your current session is no longer valid. Please log in again."),
                    localizedAlertText("alert_session_title", "Session Error"));
    } else {
        showMessage(retryMessage(error->replyMessage), wrong);
    }
    // closeSession() sets the state to CLOSED without a notice, so the log-out is reported
    // directly afterwards.
    closeSession();
    userLoggedOut();
}

// ---- profile and results ------------------------------------------------------

std::string SocialFacebook_objc::pictureAddress(const std::string& id) {
    // Only builds the address, with the identifier encoded so that it stays one path segment;
    // nothing is fetched here.
    return OnlineSettings::get().facebookGraphUrl + "/" + web::percentEncode(id) + "/picture?width=256&height=256";
}

void SocialFacebook_objc::userLoggedIn() {
    web::get(OnlineSettings::get().facebookGraphUrl + "/me", {{"fields", "id,name,gender"}},
             {"Authorization: Bearer " + _token}, [](const web::Result& result) {
                 const ge::ValueMap user = web::parseReply(result.body);
                 const std::string id = web::replyMember(user, "id");
                 if (!result.ok || id.empty()) {
                     ge::log("Facebook: the profile request failed: %s",
                             result.ok ? "no id in the reply" : result.error.c_str());
                     // The session stays open when the profile cannot be read: the game hears of a
                     // log-in with empty details, not of a log-out.
                     SocialFacebook::getInstance()->onLoggedIn("", "", "", "");
                     return;
                 }
                 SocialFacebook::getInstance()->onLoggedIn(id, web::replyMember(user, "name"),
                                                           web::replyMember(user, "gender"), pictureAddress(id));
             });
}

void SocialFacebook_objc::userLoggedOut() { SocialFacebook::getInstance()->onLoggedOut(); }

void SocialFacebook_objc::showMessage(const std::string& message, const std::string& title) {
    ge::MessageBox(message.c_str(), title.c_str(), alertOkButton().c_str());
}

// ---- sharing ------------------------------------------------------------------

void SocialFacebook_objc::requestSharePermission() {
    // Each share takes a new number, which also ends the one before it. If this call gets 5, a
    // reply that belongs to share 4 no longer matches and is ignored.
    const unsigned serial = ++_shareSerial;
    checkPublishPermission([this, serial](bool ok, bool granted, const StepError& error) {
        if (serial != _shareSerial) return;
        if (!ok) {
            shareFailed("Encountered an error checking permissions: ", error);
        } else if (granted) {
            share();
        } else {
            // Asking opens the browser, so it happens only after the check has shown that the
            // permission is missing.
            requestPublishPermission();
        }
    });
}

void SocialFacebook_objc::checkPublishPermission(PermissionHandler done) {
    web::get(OnlineSettings::get().facebookGraphUrl + "/me/permissions", {}, {authorization()},
             [done = std::move(done)](const web::Result& result) {
                 const ge::ValueMap reply = web::parseReply(result.body);
                 auto data = reply.find("data");
                 // A failed check is reported as not ok, apart from a check that worked and found
                 // no permission: the first shows an error, the second leads to a request or a
                 // refusal message.
                 if (!result.ok || data == reply.end() || data->second.getType() != ge::Value::Type::VECTOR) {
                     done(false, false, replyError(result, reply, "data"));
                     return;
                 }
                 bool granted = false;
                 for (const ge::Value& entry : data->second.asValueVector()) {
                     if (entry.getType() != ge::Value::Type::MAP) continue;
                     const ge::ValueMap& permission = entry.asValueMap();
                     // The name and the status must match in the same entry, so a publish
                     // permission listed with a status other than "granted" does not count. Once
                     // found, later entries cannot undo it.
                     granted = granted || (web::replyMember(permission, "permission") == kPublishPermission &&
                                           web::replyMember(permission, "status") == "granted");
                 }
                 done(true, granted, StepError());
             });
}

// The publish permission is asked for on the sign-in page, for the audience
// of the player's friends.
void SocialFacebook_objc::requestPublishPermission() {
    const OnlineSettings& settings = OnlineSettings::get();
    OAuthSignIn::Provider provider =
        OAuthSignIn::fromSettings("Facebook", settings.facebookAuthorizeUrl, settings.facebookTokenUrl,
                                  settings.facebookAppId, settings.facebookAppSecret, kPublishPermission);
    provider.extraQuery = {{"default_audience", kAudience}};
    // The number is kept and not raised, because the request belongs to the share that is already
    // running.
    const unsigned serial = _shareSerial;
    std::string problem;
    const bool started = _publishSignIn.begin(
        provider,
        [this, serial] {
            // The player never came back from the page.
            if (serial == _shareSerial) permissionNotGranted();
        },
        &problem);
    if (!started) {
        // The open session is left alone: only this share stops, and the player can try again with
        // the same token.
        ge::log("Encountered an error requesting permissions: %s", problem.c_str());
        _publishSignIn.alertCannotOpen(problem);
    }
}

void SocialFacebook_objc::onPublishAnswer(const OAuthSignIn::Answer& answer) {
    switch (answer.kind) {
        case OAuthSignIn::Answer::Kind::CODE: {
            // Cancelling the sign-in does not stop a code exchange, so the number is checked
            // before the new token may replace the session's.
            const unsigned serial = _shareSerial;
            _publishSignIn.exchangeCode(
                answer.code, [this, serial](bool ok, const ge::ValueMap& reply, const std::string& problem) {
                    if (serial == _shareSerial) onPublishToken(ok, reply, problem);
                });
            break;
        }
        case OAuthSignIn::Answer::Kind::DENIED:
            permissionNotGranted();
            break;
        case OAuthSignIn::Answer::Kind::FAILED:
            // The page's answer says nothing about the session's token, so the flag is false and
            // the session stays open.
            shareFailed("Encountered an error requesting permissions: ", StepError{answer.error, false});
            break;
    }
}

// The new token stands for the session from now on; it holds the publish
// permission when the player granted it.
void SocialFacebook_objc::onPublishToken(bool ok, const ge::ValueMap& reply, const std::string& error) {
    if (!ok) {
        shareFailed("Encountered an error requesting permissions: ", StepError{error, isInvalidToken(reply)});
        return;
    }
    _token = web::replyMember(reply, "access_token");
    // The stored token is replaced as well, so that a later autoLogin() opens the session with the
    // new one.
    CredentialStore::getInstance()->store(TOKEN_NAME, _token);
    const unsigned serial = _shareSerial;
    // A token alone does not prove that the player agreed to publishing, so the permissions are
    // read again. If it is still missing, the share ends with a message instead of opening the
    // page once more, which keeps this from going round in circles.
    checkPublishPermission([this, serial](bool checked, bool granted, const StepError& problem) {
        if (serial != _shareSerial) return;
        if (!checked) {
            shareFailed("Encountered an error requesting permissions: ", problem);
        } else if (granted) {
            share();
        } else {
            permissionNotGranted();
        }
    });
}

// First of three requests, each needing the result of the one before: the upload gives an address,
// postObject() turns it into an object identifier, and postAction() posts that. A failure at any
// step ends the share through shareFailed().
void SocialFacebook_objc::share() {
    const std::string path = SocialFacebook::getInstance()->getSharePath();
    const ge::Data picture = ge::FileUtils::getInstance()->getDataFromFile(path);
    if (picture.isNull()) {
        shareFailed("Error staging an image: ", StepError{path + " cannot be read", false});
        return;
    }
    web::FilePart file;
    file.name = "file";
    file.fileName = "picture.png";
    file.contentType = "image/png";
    // The size is given because picture data contains zero bytes, at which a plain C string would
    // end.
    file.bytes.assign(reinterpret_cast<const char*>(picture.getBytes()), picture.getSize());
    const unsigned serial = _shareSerial;
    web::postMultipart(OnlineSettings::get().facebookGraphUrl + "/me/staging_resources", {}, file, {authorization()},
                       [this, serial](const web::Result& result) {
                           if (serial != _shareSerial) return;
                           const ge::ValueMap reply = web::parseReply(result.body);
                           const std::string uri = web::replyMember(reply, "uri");
                           // A reply without the address is a failure even when the transfer
                           // succeeded, since the object could not name its picture.
                           if (!result.ok || uri.empty()) {
                               shareFailed("Error staging an image: ", replyError(result, reply, "uri"));
                               return;
                           }
                           ge::log("Successfuly staged image with staged URI: %s", uri.c_str());
                           postObject(uri);
                       });
}

void SocialFacebook_objc::postObject(const std::string& stagedUri) {
    const ge::ValueMap image{{"url", ge::Value(stagedUri)}, {"user_generated", ge::Value("false")}};
    const ge::ValueMap object{{"title", ge::Value("Awesome")},
                              {"type", ge::Value(kObjectType)},
                              {"description", ge::Value("You successfully challenge #Quorvel - Varn! Keep going!!")},
                              {"url", ge::Value(OnlineSettings::get().storePageUrl)},
                              {"image", ge::Value(ge::ValueVector{ge::Value(image)})}};
    // The converter's text is copied and then released with free(), which accepts null; a null
    // result is sent as "{}".
    char* text = JsonConverter::getInstance()->valueMapToJson(object);
    const std::string json = text ? text : "{}";
    std::free(text);
    // The whole object travels as JSON text in one form field, while its type is also part of the
    // path: "/me/objects/zudedurazidur:varn_achievement".
    postGraphForId("/me/objects/" + std::string(kObjectType), {{"object", json}},
                   [this](const std::string& id, const std::string& body) {
                       ge::log("%s", body.c_str());
                       ge::log("object id: %s", id.c_str());
                       postAction(id);
                   });
}

void SocialFacebook_objc::postAction(const std::string& objectId) {
    // The field that holds the object identifier has the name that follows the colon in
    // kObjectType, so the two must be changed together.
    postGraphForId(kActionPath, {{"varn_achievement", objectId}, {"fb:explicitly_shared", "true"}},
                   [](const std::string& id, const std::string&) {
                       ge::log("OG story posted, story id: %s", id.c_str());
                   });
}

void SocialFacebook_objc::postGraphForId(const std::string& path, const web::FormFields& fields,
                                         std::function<void(const std::string&, const std::string&)> then) {
    // Taken when the request is sent. `then` runs only if the number still matches and the reply
    // holds an identifier, so a following step can rely on both.
    const unsigned serial = _shareSerial;
    web::postForm(OnlineSettings::get().facebookGraphUrl + path, fields, {authorization()},
                  [this, serial, then](const web::Result& result) {
                      if (serial != _shareSerial) return;
                      const ge::ValueMap reply = web::parseReply(result.body);
                      const std::string id = web::replyMember(reply, "id");
                      if (!result.ok || id.empty()) {
                          shareFailed("Encountered an error posting to Open Graph: ", replyError(result, reply, "id"));
                          return;
                      }
                      then(id, result.body);
                  });
}

// Ends the share but not the session: the token and the state stay as they are.
void SocialFacebook_objc::permissionNotGranted() {
    ge::log("Permission not granted, we will not share to Facebook.");
    showMessage(localizedAlertText("alert_share_refused", "Permission not granted, we will not share to Facebook."),
                "Facebook");
}

// A refused token ends the session as it does at a sign-in: the player is
// asked to log in again.
void SocialFacebook_objc::shareFailed(const char* what, const StepError& error) {
    ge::log("%s%s", what, error.message.c_str());
    if (error.invalidToken) {
        SessionError sessionError;
        sessionError.sessionMustReopen = true;
        sessionError.replyMessage = error.message;
        // The state is normally still open here, and the error makes sessionStateChanged() ask for
        // a new log-in and close the session. closeSession() then raises the serial number, so no
        // other reply of this share is acted on.
        sessionStateChanged(_state, &sessionError);
        return;
    }
    // Any other failure leaves the session open, and the player can share again without signing
    // in.
    showMessage(retryMessage(error.message), localizedAlertText("alert_error_title", "Something went wrong"));
}
