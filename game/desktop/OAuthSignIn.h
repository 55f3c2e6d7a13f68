#pragma once
// One desktop sign-in with a network's OAuth 2 authorisation page
// (authorisation code with PKCE, RFC 7636): the page opens in the browser
// through the native service's opener, with a redirect to the game's loopback
// listener; the answer comes back as an address the platform opened for the
// game, is recognised by its "state", and its code is traded for an access
// token at the network's token address. Main thread only.
#include <functional>
#include <string>

#include "base/Value.h"
#include "desktop/LoopbackRedirect.h"
#include "services/WebForm.h"

class OAuthSignIn {
public:
    struct Provider {
        std::string name;  // for log lines: "Facebook", "Weibo"
        std::string authorizeUrl;
        std::string tokenUrl;
        std::string clientId;
        std::string clientSecret;  // sent only when set
        std::string scope;
        web::FormFields extraQuery;  // more parameters of the page's address
        int redirectPort = 0;
        int timeoutSeconds = 300;
    };

    // A provider with the redirect port and time limit of the settings.
    static Provider fromSettings(const std::string& name, const std::string& authorizeUrl,
                                 const std::string& tokenUrl, const std::string& clientId,
                                 const std::string& clientSecret, const std::string& scope);

    // What the authorisation page answered.
    struct Answer {
        enum class Kind { CODE, DENIED, FAILED } kind = Kind::FAILED;
        std::string code;
        std::string error;  // the page's "error_description" or "error"
    };

    // The token address's reply: ok with a JSON object holding a non-empty
    // "access_token"; otherwise `error` says why in the reply's own words or
    // the transport's (never the token). `reply` is the parsed body, also
    // after a failure (empty when it is no JSON object).
    using TokenHandler = std::function<void(bool ok, const ge::ValueMap& reply, const std::string& error)>;

    OAuthSignIn() = default;
    OAuthSignIn(const OAuthSignIn&) = delete;
    OAuthSignIn& operator=(const OAuthSignIn&) = delete;

    // Starts listening and opens the page in the browser; false (logged,
    // `error` set to the reason in plain words) when that cannot be done: no
    // application id, no listener, no browser. onTimeout runs when no answer
    // came in time.
    bool begin(const Provider& provider, std::function<void()> onTimeout, std::string* error);
    // Tells the player that the page of the last begin() cannot open and why
    // (begin's `error`), in an alert titled with the provider's name.
    void alertCannotOpen(const std::string& reason) const;
    // For an address the platform opened: true when it is this sign-in's
    // answer, which then ends the sign-in.
    bool takeAnswer(const std::string& url, Answer* answer);
    bool isWaiting() const { return _waiting; }
    void cancel();

    // Where the listener hands the browser's answer: the application's
    // handler of the addresses the platform opens for it (the game sets its
    // AppController::openURL at start-up). Without one an answer is logged
    // and dropped.
    using OpenURLHandler = bool (*)(const std::string& url, const std::string& sourceApplication);
    static void setOpenURLHandler(OpenURLHandler handler);

    // Trades the code of the last answer for the token reply.
    void exchangeCode(const std::string& code, TokenHandler done);

    // The page's address for these settings (for the log: no secret in it).
    std::string authorizeAddress() const;

    // The PKCE challenge of a verifier: base64url (no padding) of its SHA-256.
    static std::string codeChallenge(const std::string& verifier);
    // Random text of unreserved characters, from the system's random source.
    static std::string randomText(size_t length);

private:
    Provider _provider;
    LoopbackRedirect _listener;
    std::string _redirectUri;
    std::string _state;
    std::string _verifier;
    bool _waiting = false;
};
