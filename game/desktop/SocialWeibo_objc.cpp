/*
 * Drives one player's login on the network and their picture posts, keeping a user id and an
 * access token both in memory and in the credential store. A sign-in runs from the browser page
 * through handleOpenURL, the code exchange and onToken; it ends in didReceiveWeiboResponse however
 * it went, and that stores the login and asks for the profile. Web requests carry a tag, and their
 * answers are sorted by it into bridge calls or log lines. The user id decides whether a start
 * counts as logged in, while the token decides whether a logout or a share goes to the network.
 */
#include "desktop/SocialWeibo_objc.h"

#include <mutex>

#include "base/Data.h"
#include "base/Log.h"
#include "desktop/CredentialStore.h"
#include "desktop/WebRequest.h"
#include "files/FileUtils.h"
#include "services/OnlineSettings.h"
#include "services/SocialWeibo.h"

namespace {

const char* const kScope = "all";
const char* const kProfilePath = "/2/users/show.json";
const char* const kRevokePath = "/oauth2/revokeoauth2";
const char* const kSharePath = "/2/statuses/share.json";

// The network's "m" and "f" as the game's words; anything else as given.
std::string genderOf(const std::string& network) {
    if (network == "m") return "male";
    if (network == "f") return "female";
    return network;
}

}  // namespace

SocialWeibo_objc* SocialWeibo_objc::sharedWeibo() {
    static std::mutex lock;
    static SocialWeibo_objc* shared = nullptr;
    // The guard covers the creation only. The instance is never deleted here, which the callbacks
    // below rely on, since they capture the bare this pointer and run later.
    std::lock_guard<std::mutex> guard(lock);
    if (!shared) shared = new SocialWeibo_objc();
    return shared;
}

// The network's application key is a setting, read when a sign-in starts.
SocialWeibo_objc::SocialWeibo_objc() { read(); }

// ---- the stored login ------------------------------------------------------------

void SocialWeibo_objc::read() {
    CredentialStore* store = CredentialStore::getInstance();
    _userId = store->lookup(ID_NAME);
    _accessToken = store->lookup(TOKEN_NAME);
}

void SocialWeibo_objc::save() {
    CredentialStore* store = CredentialStore::getInstance();
    store->store(ID_NAME, _userId);
    store->store(TOKEN_NAME, _accessToken);
}

void SocialWeibo_objc::remove() {
    // Memory and store are emptied together: with an id left in the store, the next autoLogin
    // would read it back and count the player as logged in.
    _userId.clear();
    _accessToken.clear();
    CredentialStore* store = CredentialStore::getInstance();
    store->remove(ID_NAME);
    store->remove(TOKEN_NAME);
}

void SocialWeibo_objc::discardSession() {
    _signIn.cancel();
    read();
}

// ---- logins ----------------------------------------------------------------------

bool SocialWeibo_objc::autoLogin() {
    // Only the id is tested, not the token. True means that the profile request was started; its
    // result reaches the bridge later.
    read();
    if (_userId.empty()) {
        userLoggedOut();
        return false;
    }
    userLoggedIn();
    return true;
}

void SocialWeibo_objc::login() {
    const OnlineSettings& settings = OnlineSettings::get();
    const OAuthSignIn::Provider provider =
        OAuthSignIn::fromSettings("Weibo", settings.weiboAuthorizeUrl, settings.weiboTokenUrl, settings.weiboAppKey,
                                  settings.weiboAppSecret, kScope);
    std::string problem;
    const bool started = _signIn.begin(
        provider,
        [this] {
            // A page left unanswered is turned into an ordinary failed response, so the bridge
            // hears of it the same way as of a refusal.
            AuthorizeResponse response;
            response.statusCode = AuthorizeResponse::USER_CANCEL;
            response.description = "the sign-in page was not answered in time";
            didReceiveWeiboResponse(response);
        },
        &problem);
    // No page was opened, so no answer will come: besides the player's alert, the failure has to
    // be sent on from here, or the bridge would wait for a result.
    if (!started) {
        _signIn.alertCannotOpen(problem);
        AuthorizeResponse response;
        response.statusCode = AuthorizeResponse::SENT_FAIL;
        response.description = problem;
        didReceiveWeiboResponse(response);
    }
}

bool SocialWeibo_objc::handleOpenURL(const std::string& url, const std::string&) {
    OAuthSignIn::Answer answer;
    if (!_signIn.takeAnswer(url, &answer)) return false;
    if (answer.kind == OAuthSignIn::Answer::Kind::CODE) {
        // The address brings only a code, which must be exchanged for the token first. The true
        // returned below therefore says that the address was taken, not that the login succeeded.
        _signIn.exchangeCode(answer.code, [this](bool ok, const ge::ValueMap& reply, const std::string& problem) {
            onToken(ok, reply, problem);
        });
        return true;
    }
    AuthorizeResponse response;
    // The distinction serves the log only: didReceiveWeiboResponse treats each status other than
    // SUCCESS alike.
    response.statusCode = answer.kind == OAuthSignIn::Answer::Kind::DENIED ? AuthorizeResponse::AUTH_DENY
                                                                           : AuthorizeResponse::UNKNOWN;
    response.description = answer.error;
    didReceiveWeiboResponse(response);
    return true;
}

void SocialWeibo_objc::onToken(bool ok, const ge::ValueMap& reply, const std::string& problem) {
    AuthorizeResponse response;
    response.userId = web::replyMember(reply, "uid");
    // The id is required because autoLogin and the profile request depend on it. An exchange that
    // went well but has no "uid" becomes SENT_FAIL with its own text, as the exchange gives no
    // problem to report then.
    if (ok && !response.userId.empty()) {
        response.statusCode = AuthorizeResponse::SUCCESS;
        response.accessToken = web::replyMember(reply, "access_token");
    } else {
        response.statusCode = AuthorizeResponse::SENT_FAIL;
        response.description = ok ? "no user id in the token reply" : problem;
    }
    didReceiveWeiboResponse(response);
}

void SocialWeibo_objc::didReceiveWeiboResponse(const AuthorizeResponse& response) {
    // A failed sign-in returns before the members are touched, so a login stored earlier stays as
    // it was.
    if (response.statusCode != AuthorizeResponse::SUCCESS) {
        ge::log("Weibo: sign-in failed (%d): %s", response.statusCode, response.description.c_str());
        SocialWeibo::getInstance()->onLoginFailed();
        return;
    }
    ge::log("response.statusCode: %d\nresponse.userId: %s", response.statusCode, response.userId.c_str());
    // The members are set first because save() writes them to the store and userLoggedIn() sends
    // them.
    _userId = response.userId;
    _accessToken = response.accessToken;
    save();
    userLoggedIn();
}

void SocialWeibo_objc::userLoggedIn() {
    request(TAG_USER_INFO, OnlineSettings::get().weiboApiUrl + kProfilePath,
            {{"uid", _userId}, {"access_token", _accessToken}}, false);
}

void SocialWeibo_objc::logout() {
    // With a token, the local login is kept until the network has answered the revocation; only
    // then does userLoggedOut() remove it.
    if (_accessToken.empty()) {
        // Nothing to revoke on the network.
        userLoggedOut();
        return;
    }
    request(TAG_LOGOUT, OnlineSettings::get().weiboApiUrl + kRevokePath, {{"access_token", _accessToken}}, true);
}

void SocialWeibo_objc::userLoggedOut() {
    // Removed before the bridge is told, so that getUserId() is already empty during
    // onLoggedOut().
    remove();
    SocialWeibo::getInstance()->onLoggedOut();
}

// ---- shares ----------------------------------------------------------------------

std::string SocialWeibo_objc::shareText() {
    return "哦耶！我成功挑战了#Quorvel-Varn#，你也快来吧！-->IOS: " + OnlineSettings::get().storePageUrl;
}

void SocialWeibo_objc::share(const std::string& imagePath) {
    // Every outcome of a share ends in the log; the bridge is not called for it.
    if (_accessToken.empty()) {
        ge::log("Weibo: the picture is not shared: no player is logged in");
        return;
    }
    const ge::Data picture = ge::FileUtils::getInstance()->getDataFromFile(imagePath);
    if (picture.isNull()) {
        ge::log("Weibo: the picture is not shared: %s cannot be read", imagePath.c_str());
        return;
    }
    web::FilePart file;
    file.name = "pic";
    file.fileName = "picture.png";
    file.contentType = "image/png";
    // The size is given because picture data can hold zero bytes, at which a plain C string would
    // end.
    file.bytes.assign(reinterpret_cast<const char*>(picture.getBytes()), picture.getSize());
    web::postMultipart(OnlineSettings::get().weiboUploadUrl + kSharePath,
                       {{"access_token", _accessToken}, {"status", shareText()}}, file, {},
                       [this](const web::Result& result) {
                           // Here the status is looked at before the body, unlike in request(): a
                           // 400 without a transport text is logged as "status 400", and the body
                           // is not parsed.
                           if (result.ok) {
                               requestDidFinishLoadingWithResult(TAG_SHARE, result.body);
                           } else {
                               requestDidFailWithError(TAG_SHARE, result.error);
                           }
                       });
}

// ---- web request results -----------------------------------------------------------

void SocialWeibo_objc::request(const std::string& tag, const std::string& url, const web::FormFields& fields,
                               bool post) {
    // A reply with a JSON object is a result, whatever its status: the
    // network tells its errors there.
    auto done = [this, tag](const web::Result& result) {
        ge::ValueMap reply;
        if (web::parseReply(result.body, &reply)) {
            requestDidFinishLoadingWithResult(tag, result.body);
        } else {
            // A 2xx reply leaves result.error empty, so a page of HTML sent with status 200 needs
            // a text of its own here.
            requestDidFailWithError(tag, result.ok ? "the reply is not a JSON object" : result.error);
        }
    };
    if (post) {
        web::postForm(url, fields, {}, done);
    } else {
        web::get(url, fields, {}, done);
    }
}

void SocialWeibo_objc::requestDidFinishLoadingWithResult(const std::string& tag, const std::string& result) {
    const ge::ValueMap reply = web::parseReply(result);
    // The presence of an "error" member marks a refusal, whatever its value. A 400 whose body is
    // {"error":"expired"} comes this way too, through request().
    const bool failed = reply.count("error") > 0;
    if (tag == TAG_USER_INFO) {
        // A refused profile request ends the login: the stored id and token are removed, and the
        // next start reports logged out.
        if (failed) {
            ge::log("Error: %s", web::replyMember(reply, "error").c_str());
            userLoggedOut();
            return;
        }
        SocialWeibo::getInstance()->onLoggedIn(
            web::replyMember(reply, "idstr"), web::replyMember(reply, "screen_name"),
            genderOf(web::replyMember(reply, "gender")), web::replyMember(reply, "avatar_hd"));
    } else if (tag == TAG_LOGOUT) {
        // When the revocation is refused, id and token stay in place, so logout() can be called
        // again.
        if (failed) {
            ge::log("Error: %s", web::replyMember(reply, "error").c_str());
            SocialWeibo::getInstance()->onLoginFailed();
            return;
        }
        userLoggedOut();
    } else if (tag == TAG_SHARE) {
        if (failed) {
            ge::log("Weibo: the picture is not shared: %s", web::replyMember(reply, "error").c_str());
        } else {
            ge::log("Weibo: the picture is shared (post %s)", web::replyMember(reply, "idstr").c_str());
        }
    }
}

void SocialWeibo_objc::requestDidFailWithError(const std::string& tag, const std::string& error) {
    ge::log("Weibo: the %s request failed: %s", tag.c_str(), error.c_str());
    // No usable answer came, which says nothing against the token. The stored login is kept, and
    // the bridge gets a login with four empty strings instead of a logout.
    if (tag == TAG_USER_INFO) {
        SocialWeibo::getInstance()->onLoggedIn("", "", "", "");
    } else if (tag == TAG_LOGOUT) {
        SocialWeibo::getInstance()->onLoginFailed();
    }
}
