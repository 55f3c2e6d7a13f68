#pragma once
// The platform side of Facebook. The network's session is kept here: it opens
// with a desktop sign-in through the browser (OAuth 2, see OAuthSignIn) and
// its access token stays in the credential store under
// "quorvel_varn_facebook_token", so that the next start finds a cached
// session. The profile comes from the network's web interface ("/me"); the
// results go to the bridge (SocialFacebook). The token is never logged.
//
// A share checks the session's permissions ("/me/permissions"); without the
// publish permission it asks for it through the sign-in page, whose new
// token then replaces the session's. With it, the picture is staged, an Open
// Graph object made of it and an action posted with the object. A share that
// fails or is refused is logged and told to the player in an alert; a closed
// session ends the share under way. A token that the network no longer takes
// ends the session as at a sign-in.
#include <functional>
#include <string>

#include "desktop/OAuthSignIn.h"

class SocialFacebook_objc {
public:
    // The session's states as the network's client library names them.
    enum class SessionState {
        CREATED,
        CREATED_TOKEN_LOADED,
        CREATED_OPENING,
        OPEN,
        OPEN_TOKEN_EXTENDED,
        CLOSED_LOGIN_FAILED,
        CLOSED,
    };

    // How the network classified a sign-in error.
    struct SessionError {
        bool userMustBeTold = false;    // with userMessage
        std::string userMessage;
        bool userCancelled = false;
        bool sessionMustReopen = false;  // the stored token is no longer valid
        std::string replyMessage;        // the message of the network's reply
    };

    // A step of a share that failed: the network's or the transport's words,
    // and whether the network refused the session's token.
    struct StepError {
        std::string message;
        bool invalidToken = false;
    };

    static constexpr const char* TOKEN_NAME = "quorvel_varn_facebook_token";

    // The shared instance, created on first use.
    static SocialFacebook_objc* sharedFacebook();

    // With a stored token: opens the session without the sign-in page and
    // returns true; otherwise reports logged out and returns false.
    bool autoLogin();
    // Closes an open session, or opens one with the sign-in page.
    void log();
    void sessionStateChanged(SessionState state, const SessionError* error);
    // Asks for the profile and reports logged in (four empty strings when
    // the request fails).
    void userLoggedIn();
    void userLoggedOut();
    void requestSharePermission();
    // Stages the picture at the bridge's share path and posts it.
    void share();
    // An alert with one button "OK!".
    void showMessage(const std::string& message, const std::string& title);
    // True when the address was the answer of this network's sign-in.
    bool handleOpenURL(const std::string& url, const std::string& sourceApplication);

    SessionState getSessionState() const { return _state; }
    // Forgets the session held in memory and any sign-in under way, as at
    // the start of a run; the stored token stays.
    void discardSession();

private:
    SocialFacebook_objc() = default;

    void openWithSignIn();
    void closeSession();
    void onToken(bool ok, const ge::ValueMap& reply, const std::string& error);
    static std::string pictureAddress(const std::string& id);

    // The share chain. Each step goes on only while the share it belongs to
    // is the current one.
    using PermissionHandler = std::function<void(bool ok, bool granted, const StepError& error)>;
    void checkPublishPermission(PermissionHandler done);
    void requestPublishPermission();
    void onPublishAnswer(const OAuthSignIn::Answer& answer);
    void onPublishToken(bool ok, const ge::ValueMap& reply, const std::string& error);
    void postObject(const std::string& stagedUri);
    void postAction(const std::string& objectId);
    // Posts the fields to the Graph path of this share; `then` gets the
    // reply's "id" and body, a failure or a missing id ends the share.
    void postGraphForId(const std::string& path, const web::FormFields& fields,
                        std::function<void(const std::string&, const std::string&)> then);
    void permissionNotGranted();
    // Logs `what` followed by the error, and tells the player; a refused
    // token closes the session.
    void shareFailed(const char* what, const StepError& error);
    std::string authorization() const { return "Authorization: Bearer " + _token; }

    SessionState _state = SessionState::CREATED;
    std::string _token;
    OAuthSignIn _signIn;
    OAuthSignIn _publishSignIn;
    unsigned _shareSerial = 0;  // the current share; a closed session moves it on
};
