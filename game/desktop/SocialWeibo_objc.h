#pragma once
// The platform side of Weibo. The player authorises the game on the network's
// sign-in page in the browser (OAuth 2, see OAuthSignIn); the answer's user id
// and access token are kept in the credential store under
// "quorvel_varn_weibo_id" and "quorvel_varn_weibo_token", so that a stored id
// means a logged-in player at the next start. Profile, logout and shares go
// through the network's web interface; the results go to the bridge
// (SocialWeibo). The token is never logged.
#include <string>

#include "desktop/OAuthSignIn.h"
#include "services/WebForm.h"

class SocialWeibo_objc {
public:
    // An authorisation answer as the network's client library gives it.
    struct AuthorizeResponse {
        // The status codes of such answers.
        enum Status : int {
            SUCCESS = 0,
            USER_CANCEL = -1,
            SENT_FAIL = -2,
            AUTH_DENY = -3,
            USER_CANCEL_INSTALL = -4,
            UNSUPPORTED = -99,
            UNKNOWN = -100,
        };
        int statusCode = UNKNOWN;
        std::string userId;
        std::string accessToken;
        std::string description;  // what went wrong, for the log
    };

    static constexpr const char* ID_NAME = "quorvel_varn_weibo_id";
    static constexpr const char* TOKEN_NAME = "quorvel_varn_weibo_token";
    // The request tags.
    static constexpr const char* TAG_USER_INFO = "request_user_info";
    static constexpr const char* TAG_LOGOUT = "logout";
    static constexpr const char* TAG_SHARE = "share";

    // The shared instance, created on first use; it reads the stored login.
    static SocialWeibo_objc* sharedWeibo();

    // The stored login: read, save (both at once) and remove.
    void read();
    void save();
    void remove();

    // With a stored user id: asks for the profile and returns true;
    // otherwise reports logged out and returns false.
    bool autoLogin();
    // Opens the network's sign-in page with the scope "all".
    void login();
    // Revokes the stored token on the network.
    void logout();
    void userLoggedIn();
    void userLoggedOut();
    // Posts the picture file with the game's sharing text.
    void share(const std::string& imagePath);
    // True when the address was the answer of this network's sign-in.
    bool handleOpenURL(const std::string& url, const std::string& sourceApplication);

    // As the network's client library's delegate.
    void didReceiveWeiboResponse(const AuthorizeResponse& response);
    void requestDidFinishLoadingWithResult(const std::string& tag, const std::string& result);
    void requestDidFailWithError(const std::string& tag, const std::string& error);

    std::string getUserId() const { return _userId; }
    // Forgets any sign-in under way and reads the stored login again, as at
    // the start of a run.
    void discardSession();
    // The sharing text: the game's words followed by its store page address.
    static std::string shareText();

private:
    SocialWeibo_objc();

    // Sends a web request whose answer comes back with its tag.
    void request(const std::string& tag, const std::string& url, const web::FormFields& fields, bool post);
    void onToken(bool ok, const ge::ValueMap& reply, const std::string& error);

    std::string _userId;
    std::string _accessToken;
    OAuthSignIn _signIn;
};
