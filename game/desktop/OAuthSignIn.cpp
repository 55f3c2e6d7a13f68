/*
 * Runs one browser sign-in at a time and turns its answer into an access token. begin() starts the
 * loopback listener, makes a fresh state and verifier and opens the page; the answer comes back
 * through the process-wide handler, whose owner passes it to takeAnswer(). A code found there goes
 * to exchangeCode(), which needs the redirect address and verifier of that same begin().
 * takeAnswer(), cancel() and the time-out each end the waiting and stop the listener, but leave
 * those values in place for the exchange.
 */
#include "desktop/OAuthSignIn.h"

#include <glib.h>
#include <sys/random.h>

#include "base/Log.h"
#include "desktop/AlertTexts.h"
#include "desktop/NativeIOS_objc.h"
#include "desktop/WebRequest.h"
#include "platform/MessageBox.h"
#include "services/OnlineSettings.h"

namespace {

// Where the sign-in answers come from, as the platform names it.
const char* const kBrowser = "browser";

// One handler serves every sign-in object; as a static inside a function it is ready even when it
// is set during start-up of other statics.
OAuthSignIn::OpenURLHandler& openURLHandler() {
    static OAuthSignIn::OpenURLHandler handler = nullptr;
    return handler;
}

// The reply's own words for a failure, else the status.
std::string describeFailure(const ge::ValueMap& reply, const web::Result& result) {
    // The longest explanation is tried first. A member that is not a string, such as an "error"
    // object, is passed over here and left to web::replyErrorMessage().
    for (const char* name : {"error_description", "error_msg", "error"}) {
        auto found = reply.find(name);
        if (found != reply.end() && found->second.getType() == ge::Value::Type::STRING) return found->second.asString();
    }
    const std::string message = web::replyErrorMessage(reply);
    if (!message.empty()) return message;
    return result.error.empty() ? "no access token in the reply" : result.error;
}

}  // namespace

void OAuthSignIn::setOpenURLHandler(OpenURLHandler handler) { openURLHandler() = handler; }

OAuthSignIn::Provider OAuthSignIn::fromSettings(const std::string& name, const std::string& authorizeUrl,
                                                const std::string& tokenUrl, const std::string& clientId,
                                                const std::string& clientSecret, const std::string& scope) {
    const OnlineSettings& settings = OnlineSettings::get();
    return Provider{name, authorizeUrl, tokenUrl, clientId, clientSecret, scope, {}, settings.redirectPort,
                    settings.signInTimeoutSeconds};
}

std::string OAuthSignIn::randomText(size_t length) {
    static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~";
    std::string text;
    while (text.size() < length) {
        unsigned char bytes[64];
        const ssize_t got = ::getrandom(bytes, sizeof(bytes), 0);
        if (got <= 0) continue;
        // Bytes from 198 (3 x 66) on are skipped, so that each of the 66
        // letters is equally likely.
        for (ssize_t i = 0; i < got && text.size() < length; ++i) {
            if (bytes[i] >= 198) continue;
            // Byte 70 gives index 4, "E"; byte 197, the highest one kept, gives 65, the final "~".
            text += kAlphabet[bytes[i] % 66];
        }
    }
    return text;
}

std::string OAuthSignIn::codeChallenge(const std::string& verifier) {
    GChecksum* checksum = g_checksum_new(G_CHECKSUM_SHA256);
    g_checksum_update(checksum, reinterpret_cast<const guchar*>(verifier.data()), static_cast<gssize>(verifier.size()));
    guint8 digest[32];
    gsize length = sizeof(digest);
    g_checksum_get_digest(checksum, digest, &length);
    g_checksum_free(checksum);
    // GLib allocates the encoded text, so it is copied and then freed with g_free(). The 32 digest
    // bytes encode to 44 characters ending in one "=", which leaves a challenge of 43.
    gchar* encoded = g_base64_encode(digest, length);
    std::string text = encoded;
    g_free(encoded);
    // base64url without padding.
    for (char& c : text) {
        if (c == '+') c = '-';
        if (c == '/') c = '_';
    }
    while (!text.empty() && text.back() == '=') text.pop_back();
    return text;
}

bool OAuthSignIn::begin(const Provider& provider, std::function<void()> onTimeout, std::string* error) {
    // An earlier attempt ends first, so its answer is no longer taken. The provider is stored
    // before any check because alertCannotOpen() names it after a failed begin().
    cancel();
    _provider = provider;
    if (provider.clientId.empty()) {
        *error = "no application id is set for " + provider.name;
        ge::log("Sign-in: %s", error->c_str());
        return false;
    }
    if (!_listener.start(provider.redirectPort, provider.timeoutSeconds,
                         [](const std::string& url) {
                             // The handler is looked up when the answer arrives, so one set after
                             // begin() still gets it.
                             if (OpenURLHandler open = openURLHandler()) {
                                 open(url, kBrowser);
                             } else {
                                 ge::log("Sign-in: no application takes the browser's answer");
                             }
                         },
                         [this, onTimeout = std::move(onTimeout)] {
                             // Waiting ends before the caller hears of the time-out, so an address
                             // that turns up later is not taken as an answer.
                             _waiting = false;
                             _listener.stop();
                             if (onTimeout) onTimeout();
                         })) {
        *error = "the sign-in answer cannot be received on this machine";
        return false;
    }
    // The address is read after start() because port 0 lets the system choose the port. The same
    // text goes into the page's address, the comparison in takeAnswer() and the token request; the
    // token address expects it unchanged.
    _redirectUri = _listener.redirectUri();
    // Both values are new for each attempt and must be set before authorizeAddress() reads them.
    // The state ties an answer to this attempt; the verifier's 64 characters lie within the 43 to
    // 128 that PKCE allows.
    _state = randomText(32);
    _verifier = randomText(64);
    _waiting = true;
    ge::log("Sign-in: %s opens in the browser", provider.name.c_str());
    std::string problem;
    if (!NativeIOS_objc::sharedNative()->openLink(authorizeAddress(), &problem)) {
        // Without a page no answer can come, so the listener is stopped at once instead of running
        // until its time limit.
        cancel();
        *error = problem.empty() ? "the page's address is refused" : problem;
        ge::log("Sign-in: %s", error->c_str());
        return false;
    }
    return true;
}

void OAuthSignIn::alertCannotOpen(const std::string& reason) const {
    const std::string message = "The " + _provider.name + " sign-in page cannot open: " + reason + ".";
    ge::MessageBox(message.c_str(), _provider.name.c_str(), alertOkButton().c_str());
}

// Only the hash of the verifier goes into the address; the verifier itself is first sent by
// exchangeCode(). The provider's extra parameters follow the standard ones.
std::string OAuthSignIn::authorizeAddress() const {
    web::FormFields query{{"response_type", "code"},
                          {"client_id", _provider.clientId},
                          {"redirect_uri", _redirectUri},
                          {"scope", _provider.scope},
                          {"state", _state},
                          {"code_challenge", codeChallenge(_verifier)},
                          {"code_challenge_method", "S256"}};
    query.insert(query.end(), _provider.extraQuery.begin(), _provider.extraQuery.end());
    return web::withQuery(_provider.authorizeUrl, query);
}

bool OAuthSignIn::takeAnswer(const std::string& url, Answer* answer) {
    // Nothing changes until the address and state have both matched, so an unrelated address
    // leaves the sign-in waiting for the real answer.
    if (!_waiting) return false;
    web::Address address;
    if (!web::parseAddress(url, &address)) return false;
    const std::string base = "http://" + address.host + ":" + std::to_string(address.port) + address.path;
    if (base != _redirectUri) return false;
    const web::FormFields fields = web::parseForm(address.query);
    if (web::formValue(fields, "state") != _state) return false;

    // From here the answer is used up: the same address delivered a second time returns false.
    _waiting = false;
    _listener.stop();
    const std::string error = web::formValue(fields, "error");
    const std::string description = web::formValue(fields, "error_description");
    answer->code = web::formValue(fields, "code");
    // The player's own refusal is kept apart from other errors, because callers treat it as a
    // cancellation and not as a fault to report.
    if (error == "access_denied") {
        answer->kind = Answer::Kind::DENIED;
        answer->error = description.empty() ? error : description;
    } else if (!error.empty() || answer->code.empty()) {
        // An answer with neither an error nor a code also ends here, with "no code in the answer"
        // as its reason.
        answer->kind = Answer::Kind::FAILED;
        answer->error = !description.empty() ? description : (!error.empty() ? error : "no code in the answer");
    } else {
        answer->kind = Answer::Kind::CODE;
    }
    return true;
}

void OAuthSignIn::cancel() {
    _waiting = false;
    _listener.stop();
}

// Call this before another begin(), which replaces the redirect address and the verifier that
// belong to the code.
void OAuthSignIn::exchangeCode(const std::string& code, TokenHandler done) {
    web::FormFields fields{{"grant_type", "authorization_code"},
                           {"code", code},
                           {"redirect_uri", _redirectUri},
                           {"client_id", _provider.clientId},
                           {"code_verifier", _verifier}};
    if (!_provider.clientSecret.empty()) fields.emplace_back("client_secret", _provider.clientSecret);
    // The reply handler does not use this object, and cancel() does not stop the request. A caller
    // that may have moved on has to check for that itself when `done` runs.
    web::postForm(_provider.tokenUrl, fields, {}, [done = std::move(done)](const web::Result& result) {
        const ge::ValueMap reply = web::parseReply(result.body);
        auto token = reply.find("access_token");
        // A successful transfer is not enough: the token must be a non-empty string, so a handler
        // told "ok" can read it without further checks.
        const bool ok = result.ok && token != reply.end() && token->second.getType() == ge::Value::Type::STRING &&
                        !token->second.asString().empty();
        done(ok, reply, ok ? std::string() : describeFailure(reply, result));
    });
}
